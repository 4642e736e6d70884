// `corvand.exe /restore "W:\Docs" [/at "2027-01-03 12:00"] [/to "E:\Restored"] [/yes]`: a folder restore
// from the command line, for scripts and for a machine being set up again. It never takes the
// single-instance path: it runs beside a monitor that runs, and ends when the restore has.
#pragma once

#include <windows.h>

#include <string>

#include "restore_report.h"

constexpr int kRestoreExitAllRestored = 0;
constexpr int kRestoreExitSomeFailed = 1;
constexpr int kRestoreExitNothing = 2;  // nothing to restore, or arguments that do not say what

struct RestoreRequest {
  std::wstring folder;  // full path of a folder or a drive ("W:\")
  bool atMoment = false;
  FILETIME at{};        // UTC
  std::wstring target;  // empty: the original place
  bool yes = false;     // run without asking
};

// True when the command line (program name first, as GetCommandLineW gives it) asks for a restore.
bool IsRestoreCommandLine(const wchar_t* commandLine);

// The request of such a command line; false when its arguments are missing, repeated or unknown, or a
// path or moment cannot be read.
bool ParseRestoreRequest(const wchar_t* commandLine, RestoreRequest* request);

// "YYYY-MM-DD", "YYYY-MM-DD hh:mm" or "YYYY-MM-DD hh:mm:ss" in local time (a date alone means its
// end); false for anything else.
bool ParseRestoreMoment(const std::wstring& text, FILETIME* utc);

// 0 when everything planned was restored or already so, 1 when something was not, 2 when nothing
// was there to restore.
int RestoreExitCode(const RestoreReport& report);

// Reads the configuration and serves the command line: with /yes it restores and writes its report
// beside files.log ("restore-YYYYMMDD-hhmmss.log"), else it opens the restore window. The exit code.
int RunRestoreCommandLine(const wchar_t* commandLine);
