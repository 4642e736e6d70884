#include "restore_command.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "config_reader.h"
#include "engine.h"
#include "file_list_log.h"
#include "restore_dialog.h"
#include "restore_ids.h"
#include "restore_library.h"
#include "restore_plan.h"
#include "restore_run.h"
#include "restore_words.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

// The arguments after the program's name. Quotes group and are dropped; a backslash is a character
// like any other, so that "W:\" (a drive as Explorer passes it) stays a path and no quote can be escaped
// into one.
std::vector<std::wstring> Arguments(const wchar_t* commandLine) {
  std::vector<std::wstring> out;
  std::wstring current;
  bool quoted = false, inArgument = false;
  for (const wchar_t* p = commandLine; *p; ++p) {
    if (*p == L'"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((*p == L' ' || *p == L'\t') && !quoted) {
      if (inArgument) out.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += *p;
      inArgument = true;
    }
  }
  if (inArgument) out.push_back(current);
  if (!out.empty()) out.erase(out.begin());  // the program
  return out;
}

int DaysOfMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsSwitch(const std::wstring& argument, const wchar_t* name) {
  return CompareStringOrdinal(argument.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL;
}

// The full form of a folder path on a drive; false for anything else.
bool FullFolder(const std::wstring& text, std::wstring* out) {
  if (text.size() < 2 || !IsCharAlphaW(text[0]) || text[1] != L':') return false;
  std::wstring path = text.size() == 2 ? text + L"\\" : text;
  if (path[2] != L'\\' && path[2] != L'/') return false;
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
  if (got == 0 || got >= n) return false;
  full.resize(got);
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  *out = full;
  return true;
}

bool ReadNumber(const std::wstring& text, size_t at, size_t digits, int* value) {
  if (at + digits > text.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + digits; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    v = v * 10 + (text[i] - L'0');
  }
  *value = v;
  return true;
}

// Beside files.log (the configuration folder is found in the code page, as every program finds it).
std::wstring ReportPath() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Two restores within a second each keep their own report.
  for (int n = 1; n < 100; ++n) {
    char name[64];
    snprintf(name, sizeof name,
             n == 1 ? "restore-%04u%02u%02u-%02u%02u%02u.log" : "restore-%04u%02u%02u-%02u%02u%02u-%d.log", now.wYear,
             now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, n);
    char path[kPathBytes];
    if (!ConfigFolderFile(name, path)) return L"";
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return WideFromAnsi(path);
  }
  return L"";
}

void LoadRestoreConfiguration() {
  FindConfigFile();
  Settings settings = ReadSettings();
  settings.refusedFolder.clear();  // no notice box from a command line; an empty root ends it below
  ApplySettings(settings);
  // No worker runs in this process: a hold of the pending list need not wait for one.
  if (!WorkerIdle) WorkerIdle = CreateEventW(nullptr, TRUE, TRUE, nullptr);
}

}  // namespace

bool IsRestoreCommandLine(const wchar_t* commandLine) {
  const std::vector<std::wstring> args = Arguments(commandLine);
  return !args.empty() && IsSwitch(args[0], L"/restore");
}

bool ParseRestoreMoment(const std::wstring& text, FILETIME* utc) {
  SYSTEMTIME local{};
  int year, month, day, hour = 23, minute = 59, second = 59;
  if (!ReadNumber(text, 0, 4, &year) || text.size() < 10 || text[4] != L'-' || !ReadNumber(text, 5, 2, &month) ||
      text[7] != L'-' || !ReadNumber(text, 8, 2, &day))
    return false;
  if (text.size() > 10) {
    if (text[10] != L' ' || !ReadNumber(text, 11, 2, &hour) || text.size() < 16 || text[13] != L':' ||
        !ReadNumber(text, 14, 2, &minute))
      return false;
    second = 0;
    if (text.size() > 16 && (text[16] != L':' || text.size() != 19 || !ReadNumber(text, 17, 2, &second))) return false;
  }
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = static_cast<WORD>(hour);
  local.wMinute = static_cast<WORD>(minute);
  local.wSecond = static_cast<WORD>(second);
  local.wMilliseconds = 999;
  SYSTEMTIME universal;
  FILETIME check;
  if (month < 1 || month > 12 || day < 1 || day > DaysOfMonth(year, month) || hour > 23 || minute > 59 || second > 59 ||
      !SystemTimeToFileTime(&local, &check))
    return false;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal)) return false;
  return SystemTimeToFileTime(&universal, utc) != FALSE;
}

bool ParseRestoreRequest(const wchar_t* commandLine, RestoreRequest* request) {
  const std::vector<std::wstring> args = Arguments(commandLine);
  if (args.size() < 2 || !IsSwitch(args[0], L"/restore")) return false;
  RestoreRequest r;
  if (!FullFolder(args[1], &r.folder)) return false;
  bool at = false, to = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (IsSwitch(args[i], L"/yes") && !r.yes) {
      r.yes = true;
    } else if (IsSwitch(args[i], L"/at") && !at && i + 1 < args.size()) {
      at = true;
      if (!ParseRestoreMoment(args[++i], &r.at)) return false;
      r.atMoment = true;
    } else if (IsSwitch(args[i], L"/to") && !to && i + 1 < args.size()) {
      to = true;
      if (!FullFolder(args[++i], &r.target)) return false;
    } else {
      return false;
    }
  }
  *request = r;
  return true;
}

int RestoreExitCode(const RestoreReport& report) {
  if (report.Problems() > 0 || report.cancelled) return kRestoreExitSomeFailed;
  if (report.planned == 0) return kRestoreExitNothing;
  return kRestoreExitAllRestored;
}

int RunRestoreCommandLine(const wchar_t* commandLine) {
  RestoreRequest request;
  const bool understood = ParseRestoreRequest(commandLine, &request);
  const bool yes = understood ? request.yes : std::wcsstr(commandLine, L"/yes") || std::wcsstr(commandLine, L"/YES");
  if (!understood) {
    if (!yes) MessageBoxW(nullptr, RestoreText(IDS_RESTORE_USAGE).c_str(), L"Corvana", MB_OK | MB_ICONWARNING);
    return kRestoreExitNothing;
  }
  LoadRestoreConfiguration();
  const std::wstring root = BackupRootPath;
  if (!request.yes) return RunRestoreWindow(request);
  if (root.empty()) return kRestoreExitNothing;
  if (InsideBackupTree(root, request.target.empty() ? request.folder : request.target)) return kRestoreExitNothing;
  LibraryRestoreArchives archives;
  RestoreCatalog catalog;
  if (!BuildRestoreCatalog(root, request.folder, RestoreVersionsLooked(HistoryCount), archives, &catalog))
    return kRestoreExitNothing;
  const RestorePlan plan = PlanRestore(catalog, request.atMoment ? &request.at : nullptr);
  RestoreOptions options;
  options.target = request.target;
  options.backUpFirst = BackUpBeforeRestoring;
  RestoreReport report;
  report.atMoment = request.atMoment;
  report.at = request.at;
  RunRestore(catalog, plan, options, archives, &report);
  const std::wstring reportPath = ReportPath();
  if (!reportPath.empty()) SaveRestoreReport(report, reportPath);
  return RestoreExitCode(report);
}
