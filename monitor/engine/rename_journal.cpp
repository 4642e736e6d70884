#include "rename_journal.h"

#include "writer_platform.h"

DWORD RenameJournal::Move(const std::wstring& from, const std::wstring& to) {
  if (!Platform().Move(from, to, false)) return LastErrorOr(ERROR_ACCESS_DENIED);
  Record(from, to);
  return 0;
}

void RenameJournal::Record(const std::wstring& from, const std::wstring& to) { renames_.push_back(Rename{from, to}); }

void RenameJournal::RollBack() {
  for (auto it = renames_.rbegin(); it != renames_.rend(); ++it) Platform().Move(it->to, it->from, false);
  renames_.clear();
}
