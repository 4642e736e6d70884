#include "restore_words.h"

#include "dialog_ids.h"
#include "engine.h"
#include "handles.h"
#include "local_time.h"
#include "number_text.h"
#include "restore_ids.h"
#include "stored_text.h"
#include "unicode_text.h"
#include "wide_path.h"
#include "window.h"

namespace {

constexpr int kDateChars = 128;

UINT OutcomeId(RestoreOutcome outcome) {
  switch (outcome) {
    case RestoreOutcome::kRestored:
      return IDS_RESTORE_RESTORED;
    case RestoreOutcome::kSame:
      return IDS_RESTORE_SAME;
    case RestoreOutcome::kKeptNewer:
      return IDS_RESTORE_KEPT_NEWER;
    case RestoreOutcome::kFailed:
      return IDS_RESTORE_FAILED;
    case RestoreOutcome::kRefused:
      return IDS_RESTORE_REFUSED;
    case RestoreOutcome::kUnreadable:
      return IDS_RESTORE_UNREADABLE;
    case RestoreOutcome::kNotBackedUp:
      return IDS_RESTORE_NOT_BACKED_UP;
  }
  return IDS_RESTORE_FAILED;
}

std::wstring SystemText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring out = n && text ? std::wstring(text, n) : std::to_wstring(error);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r' || out.back() == L' ')) out.pop_back();
  return out;
}

}  // namespace

std::wstring RestoreText(UINT id, std::initializer_list<std::wstring> values) {
  const wchar_t* text = nullptr;
  const int n = LoadStringW(Module(), id + static_cast<UINT>(LanguageOffset), reinterpret_cast<wchar_t*>(&text), 0);
  std::wstring pattern = n > 0 && text ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
  std::wstring out;
  auto value = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] == L's') {
      if (value != values.end()) out += *value++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::wstring RestoreMomentText(const FILETIME& utc) {
  SYSTEMTIME local;
  if (!LocalTimeOf(utc, &local)) return L"-";
  wchar_t date[kDateChars], time[kDateChars];
  if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, kDateChars) ||
      !GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &local, nullptr, time, kDateChars))
    return L"-";
  return std::wstring(date) + L" " + time;
}

std::wstring RestoreCountText(uint64_t value) { return WideFromAnsi(LocaleCount(value)); }

std::wstring RestoreSourceText(const RestoreSource& source) {
  std::wstring where;
  switch (source.place) {
    case RestorePlace::kCurrent:
    case RestorePlace::kNumbered:
      where = RestoreText(IDS_VERSION_CURRENT);
      break;
    case RestorePlace::kDated:
      where = RestoreText(IDS_VERSION_DATED, {source.dated});
      break;
    case RestorePlace::kArchived:
      where = RestoreText(IDS_VERSION_ARCHIVED, {source.file.substr(source.file.rfind(L'\\') + 1)});
      break;
  }
  if (source.number < 0) return where;
  std::wstring numbered = RestoreText(IDS_VERSION_NUMBERED, {where});
  const size_t at = numbered.find(L"%02d");
  wchar_t digits[16];
  swprintf(digits, sizeof digits / sizeof digits[0], L"%02d", source.number);
  if (at != std::wstring::npos) numbered.replace(at, 4, digits);
  return numbered;
}

std::wstring PlannedFileText(const PlannedFile& file) {
  return file.relative + L"\t" + RestoreMomentText(file.source.written) + L"  " + RestoreSourceText(file.source);
}

std::wstring RestoreReasonText(const RestoreLine& line) {
  switch (line.outcome) {
    case RestoreOutcome::kRefused:
      if (line.refusal == NameRefusal::kNone) return L"";
      return RestoreText(IDS_RESTORE_WHY_PARENT + static_cast<UINT>(line.refusal) -
                         static_cast<UINT>(NameRefusal::kParent)) +
             L" " + line.where;
    case RestoreOutcome::kFailed:
      if (line.zipStatus) return RestoreText(IDS_RESTORE_ZIP_STATUS, {std::to_wstring(line.zipStatus)});
      return SystemText(line.error);
    case RestoreOutcome::kUnreadable:
      return line.where;
    default:
      return L"";
  }
}

std::wstring RestoreLineText(const RestoreLine& line) {
  std::wstring text = RestoreText(OutcomeId(line.outcome)) + L"\t" + line.path;
  const std::wstring reason = RestoreReasonText(line);
  if (!reason.empty()) text += L"\t" + reason;
  if (line.outcome != RestoreOutcome::kRefused && line.outcome != RestoreOutcome::kUnreadable && !line.where.empty())
    text += L"\t" + RestoreText(IDS_RESTORE_FROM, {line.where});
  return text;
}

std::wstring RestoreReportText(const RestoreReport& report) {
  const std::wstring moment = report.atMoment ? RestoreMomentText(report.at) : RestoreText(IDS_RESTORE_NEWEST);
  std::wstring text = RestoreText(IDS_RESTORE_HEADING, {report.folder, report.target, moment}) + L"\r\n";
  const size_t skipped = report.Count(RestoreOutcome::kSame) + report.Count(RestoreOutcome::kKeptNewer);
  text += RestoreText(IDS_RESTORE_SUMMARY,
                      {RestoreCountText(report.Count(RestoreOutcome::kRestored)), RestoreCountText(skipped),
                       RestoreCountText(report.Problems()), RestoreCountText(report.planned)}) +
          L"\r\n";
  if (report.cancelled) text += RestoreText(IDS_RESTORE_CANCELLED) + L"\r\n";
  text += L"\r\n";
  // What needs the reader's eye first.
  for (int pass = 0; pass < 2; ++pass)
    for (const RestoreLine& line : report.lines) {
      const bool plain = line.outcome == RestoreOutcome::kRestored;
      if (plain == (pass == 1)) text += RestoreLineText(line) + L"\r\n";
    }
  return text;
}

bool SaveRestoreReport(const RestoreReport& report, const std::wstring& path) {
  const std::string bytes = StoredTextBytes(RestoreReportText(report));
  UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}
