#include "rename_journal.h"

#include "unicode_text.h"
#include "writer_platform.h"

namespace {

// The writer's platform still moves ANSI paths; a name it cannot take fails as the platform would.
bool MoveBetween(const std::wstring& from, const std::wstring& to) {
  std::string ansiFrom, ansiTo;
  if (!AnsiFromWide(from, &ansiFrom) || !AnsiFromWide(to, &ansiTo)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return Platform().Move(ansiFrom.c_str(), ansiTo.c_str(), false);  // merge: wide
}

}  // namespace

DWORD RenameJournal::Move(const std::wstring& from, const std::wstring& to) {
  if (!MoveBetween(from, to)) return LastErrorOr(ERROR_ACCESS_DENIED);
  Record(from, to);
  return 0;
}

void RenameJournal::Record(const std::wstring& from, const std::wstring& to) { renames_.push_back(Rename{from, to}); }

DWORD RenameJournal::Move(const char* from, const char* to) { return Move(WideFromAnsi(from), WideFromAnsi(to)); }

void RenameJournal::Record(const char* from, const char* to) { Record(WideFromAnsi(from), WideFromAnsi(to)); }

void RenameJournal::RollBack() {
  for (auto it = renames_.rbegin(); it != renames_.rend(); ++it) MoveBetween(it->to, it->from);
  renames_.clear();
}
