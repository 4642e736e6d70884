#include "look_notes.h"

#include <windows.h>

#include "engine.h"
#include "file_time.h"
#include "local_time.h"
#include "text_ids.h"
#include "unicode_text.h"

namespace {

constexpr int kLongestText = 1024;

std::wstring TextOf(UINT id) {
  wchar_t text[kLongestText];
  const int length = LoadStringW(GetModuleHandleW(nullptr), id + static_cast<UINT>(LanguageOffset), text, kLongestText);
  return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

// The pattern with %1, %2 and %3 replaced by the inserts; no other sequence of the text is touched.
std::wstring Fill(const std::wstring& pattern, const std::vector<std::wstring>& inserts) {
  std::wstring line;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] >= L'1' &&
        static_cast<size_t>(pattern[i + 1] - L'1') < inserts.size()) {
      line += inserts[pattern[i + 1] - L'1'];
      ++i;
    } else {
      line += pattern[i];
    }
  }
  return line;
}

std::wstring Number(uint64_t n) { return std::to_wstring(n); }

}  // namespace

std::wstring LookNoteLine(const LookNote& note) {
  const std::wstring error = Number(note.error);
  switch (note.kind) {
    case LookNoteKind::kFirstLook:
      return Fill(TextOf(IDS_LOOK_FIRST), {note.path, Number(note.count)});
    case LookNoteKind::kRecordDamaged:
      return Fill(TextOf(IDS_LOOK_RECORD_DAMAGED), {note.path, Number(note.count)});
    case LookNoteKind::kRecordPartlyLost:
      return Fill(TextOf(IDS_LOOK_RECORD_PART_LOST), {note.path, Number(note.count), Number(note.detail)});
    case LookNoteKind::kRecordFromFuture:
      return Fill(TextOf(IDS_LOOK_RECORD_FUTURE),
                  {note.path, Number(note.count), WideFromAnsi(LocalDateTimeText(FileTimeOf(note.detail)))});
    case LookNoteKind::kRecordUnreadable:
      return Fill(TextOf(IDS_LOOK_RECORD_UNREADABLE), {note.path, Number(note.count), error});
    case LookNoteKind::kFolderUnreadable:
      return Fill(TextOf(IDS_LOOK_FOLDER_UNREADABLE), {note.path, error});
    case LookNoteKind::kRootUnreadable:
      return Fill(TextOf(IDS_LOOK_ROOT_UNREADABLE), {note.path, error});
    case LookNoteKind::kRecordNotSaved:
      return Fill(TextOf(IDS_LOOK_RECORD_NOT_SAVED), {note.path, error});
  }
  return std::wstring();
}

std::vector<std::wstring> LookNoteLines(const std::vector<LookNote>& notes) {
  std::vector<std::wstring> lines;
  for (const LookNote& note : notes) lines.push_back(LookNoteLine(note));
  return lines;
}
