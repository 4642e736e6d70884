#include "status_words.h"

#include <cstdio>
#include <cstring>

#include "engine.h"
#include "local_time.h"
#include "number_text.h"
#include "resource_ids.h"
#include "unicode_text.h"
#include "window.h"

namespace {

constexpr int kTextChars = 512;

// A table text with its holes filled; the table's texts hold only %s, %c, %d and %lu.
template <typename... Args>
std::string Fill(UINT id, Args... args) {
  const std::string pattern = ShellText(id);
  char out[1024];
  std::snprintf(out, sizeof out, pattern.c_str(), args...);
  return out;
}

std::string TimeWords(const SYSTEMTIME& when) {
  char text[64] = "";
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &when, nullptr, text, sizeof text);
  return text;
}

std::string DateWords(const SYSTEMTIME& when) {
  char text[64] = "";
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, text, sizeof text);
  return text;
}

// Days since 1601 of a local date.
int64_t DayNumber(const SYSTEMTIME& t) {
  SYSTEMTIME day{};
  day.wYear = t.wYear;
  day.wMonth = t.wMonth;
  day.wDay = t.wDay;
  FILETIME f;
  if (!SystemTimeToFileTime(&day, &f)) return 0;
  const uint64_t ticks = (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
  return static_cast<int64_t>(ticks / (86400ULL * 10000000ULL));
}

bool IsZero(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }

std::string LastBackup(const StatusFacts& facts) {
  SYSTEMTIME when;
  if (IsZero(facts.lastCopy) || !LocalTimeOf(facts.lastCopy, &when)) return std::string();
  return Fill(IDS_TIP_LAST_BACKUP, MomentWords(when, facts.today).c_str());
}

std::string Failure(const StatusFacts& facts) {
  if (!facts.failure) return std::string();
  if (facts.unreachable) return Fill(IDS_TIP_FOLDER_UNREACHABLE, facts.folder.c_str());
  if (facts.failure == ERROR_DISK_FULL || facts.failure == ERROR_HANDLE_DISK_FULL) return ShellText(IDS_TIP_DISK_FULL);
  return Fill(IDS_TIP_COPIES_FAIL, static_cast<unsigned long>(facts.failure));
}

std::string Running(const StatusFacts& facts) {
  if (facts.scanning) return Fill(IDS_STATE_CHECKING, facts.scanning, LocaleCount(facts.scanned).c_str());
  if (facts.drainTotal > 0)
    return Fill(IDS_STATE_COPYING, LocaleCount(static_cast<uint64_t>(facts.drainDone)).c_str(),
                LocaleCount(static_cast<uint64_t>(facts.drainTotal)).c_str());
  if (facts.countingAll) return Fill(IDS_BACKUP_ALL_COUNTING, LocaleCount(facts.countedAll).c_str());
  if (facts.archiving) return ShellText(IDS_STATE_ARCHIVING);
  return std::string();
}

std::string Waiting(const StatusFacts& facts) {
  if (facts.pending == 1) return ShellText(IDS_TIP_ONE_WAITING);
  if (facts.pending > 1) return Fill(IDS_TIP_FILES_WAITING, LocaleCount(static_cast<uint64_t>(facts.pending)).c_str());
  return std::string();
}

std::string ModeName(int mode) {
  return ShellText(IDS_MODE_ACTIVE + static_cast<UINT>(mode >= 0 && mode <= 2 ? mode : 0));
}

}  // namespace

std::string ShellText(UINT id) { return LanguageText(id, LanguageOffset); }

std::string MomentWords(const SYSTEMTIME& when, const SYSTEMTIME& today) {
  const int64_t days = DayNumber(today) - DayNumber(when);
  if (days == 0) return TimeWords(when);
  if (days == 1) return Fill(IDS_MOMENT_YESTERDAY, TimeWords(when).c_str());
  return Fill(IDS_MOMENT_DAY, DateWords(when).c_str(), TimeWords(when).c_str());
}

std::string StatusLine(const StatusFacts& facts) {
  const std::string separator = ShellText(IDS_STATE_SEPARATOR);
  std::string line = ModeName(facts.mode);
  std::string last = LastBackup(facts);
  if (last.empty()) last = ShellText(IDS_STATE_NO_BACKUP);
  for (const std::string& part : {last, Waiting(facts), Running(facts), Failure(facts)})
    if (!part.empty()) line += separator + part;
  return line;
}

std::string TipLine(const StatusFacts& facts) {
  std::string detail = Failure(facts);
  // A look has a tip of its own, without the mode.
  if (detail.empty() && facts.scanning)
    return Fill(IDS_TIP_SCANNING, facts.scanning, LocaleCount(facts.scanned).c_str());
  if (detail.empty()) detail = Running(facts);
  if (detail.empty()) detail = Waiting(facts);
  if (detail.empty()) detail = LastBackup(facts);
  const std::string mode = ModeName(facts.mode);
  if (detail.empty()) return Fill(IDS_TIP_MODE, mode.c_str());
  return Fill(IDS_TIP_MODE_DETAIL, mode.c_str(), detail.c_str());
}

std::string ReasonText(DWORD code) {
  char reason[kTextChars] = "";
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                      sizeof reason, nullptr))
    std::snprintf(reason, sizeof reason, "%lu", static_cast<unsigned long>(code));
  for (char* p = reason; *p; ++p)
    if (*p == '\r' || *p == '\n') *p = ' ';
  for (size_t n = std::strlen(reason); n && reason[n - 1] == ' '; --n) reason[n - 1] = '\0';
  return reason;
}

std::string HistoryRow(const HistoryEvent& event, const SYSTEMTIME& today) {
  SYSTEMTIME when{};
  LocalTimeOf(event.when, &when);
  std::string what;
  std::string shown;  // the window's texts are ANSI: '?' stands for what the code page lacks
  AnsiFromWide(WideFromUtf8(event.path), &shown);
  const char* path = shown.c_str();
  switch (event.kind) {
    case HistoryKind::kCopy:
      what = Fill(IDS_HISTORY_COPY, path);
      break;
    case HistoryKind::kFailure:
      what = Fill(event.value == kFolderFailure ? IDS_HISTORY_FOLDER_FAILURE : IDS_HISTORY_FAILURE, path,
                  ReasonText(event.code).c_str());
      break;
    case HistoryKind::kArchive:
      what = Fill(IDS_HISTORY_ARCHIVE, path, LocaleCount(event.value).c_str());
      break;
    case HistoryKind::kLook:
      what = Fill(IDS_HISTORY_LOOK, path, LocaleCount(event.value).c_str(), LocaleCount(event.code).c_str());
      break;
    case HistoryKind::kRestore:
      what = event.code ? Fill(IDS_HISTORY_RESTORE_FAILED, path, ReasonText(event.code).c_str())
                        : Fill(IDS_HISTORY_RESTORE, path);
      break;
  }
  return MomentWords(when, today) + "\t" + what;
}

NoticeWords NoticeText(NoticeCause cause, const StatusFacts& facts, const NoticeDetail& detail) {
  NoticeWords words;
  words.title = ShellText(IDS_NOTICE_TITLE);
  words.warning = true;
  switch (cause) {
    case NoticeCause::kFolderUnreachable:
      words.text = Fill(IDS_NOTICE_UNREACHABLE, facts.folder.c_str());
      break;
    case NoticeCause::kDiskFull:
      words.text = Fill(IDS_NOTICE_DISK_FULL, facts.folder.c_str());
      break;
    case NoticeCause::kCopiesFailing:
      words.text = Fill(IDS_NOTICE_FAILING, detail.failingFile.c_str(), ReasonText(facts.failure).c_str());
      break;
    case NoticeCause::kNothingBackedUp:
      words.text = Fill(IDS_NOTICE_NOTHING, static_cast<int>(kIdleNoticeDays),
                        LocaleCount(static_cast<uint64_t>(facts.pending)).c_str());
      break;
    case NoticeCause::kManyMissed:
      words.text = Fill(IDS_NOTICE_MANY_MISSED, detail.lookDrive.c_str(), LocaleCount(detail.lookFound).c_str());
      words.title = ShellText(IDS_NOTICE_TITLE_WELL);
      words.warning = false;
      break;
    case NoticeCause::kHealthy:
      words.title = ShellText(IDS_NOTICE_TITLE_WELL);
      words.text = ShellText(IDS_NOTICE_HEALTHY);
      words.warning = false;
      break;
    case NoticeCause::kNone:
      break;
  }
  return words;
}
