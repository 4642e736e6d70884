// Process entry of the monitor: chooses the language of its texts, keeps to one instance and runs the
// hidden tray window until the monitor ends.
#include <windows.h>

#include "backup_words.h"
#include "engine.h"
#include "handles.h"
#include "restore_command.h"
#include "tray.h"
#include "versions_request.h"
#include "worker.h"

namespace {

constexpr WORD kPrimaryLanguageMask = 0x3ff;  // the low 10 bits of a locale identifier
constexpr int kEnglishOffset = 1000;
const char kInstanceMutex[] = "_corvmonlock";

constexpr int kWindowWaitTries = 50;
constexpr DWORD kWindowWaitStepMs = 100;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // A restore from the command line runs beside a monitor that runs: it never touches the instance lock.
  if (IsRestoreCommandLine(GetCommandLineW())) {
    AppInstance = instance;
    LanguageOffset = (GetUserDefaultLCID() & kPrimaryLanguageMask) == LANG_GERMAN ? 0 : kEnglishOffset;
    GiveEngineItsWords();
    return RunRestoreCommandLine(GetCommandLineW());
  }
  // Before anything else: two monitors started at the same moment would both miss the other's window.
  // The mutex is held for the whole run and goes with the process.
  SetLastError(ERROR_SUCCESS);
  UniqueHandle instanceLock(CreateMutexA(nullptr, FALSE, kInstanceMutex));
  const bool anotherRuns = !instanceLock || GetLastError() == ERROR_ALREADY_EXISTS;
  AppInstance = instance;
  TnaWnd trayWindow;  // the one window of the run
  // Every German variant (Germany, Austria, Switzerland, Liechtenstein, Luxembourg) reads German.
  LanguageOffset = (GetUserDefaultLCID() & kPrimaryLanguageMask) == LANG_GERMAN ? 0 : kEnglishOffset;
  GiveEngineItsWords();
  VersionsRequestOfThisStart(StartupVersionsPath);
  // Another monitor runs: leave it alone and end without a word, handing it a versions request. One
  // that is just starting gets a few seconds to make its window.
  if (anotherRuns) {
    if (StartupVersionsPath.empty()) return 0;
    for (int tries = 0; tries < kWindowWaitTries; ++tries) {
      if (HWND running = FindWindowA(trayWindow.ClassName(), nullptr)) {
        HandOverVersionsRequest(running, StartupVersionsPath);
        break;
      }
      Sleep(kWindowWaitStepMs);
    }
    return 0;
  }
  trayWindow.Run(nullptr, "");
  // A watcher or a compression that did not end in time must not meet the destruction of what it
  // uses: end the process here, which stops every thread before anything static is destroyed.
  if (WatcherCount != 0 || WorkerJobPending()) ExitProcess(0);
  return 0;
}
