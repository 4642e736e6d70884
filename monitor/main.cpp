// Process entry of the monitor: chooses the language of its texts, keeps to one instance and runs the
// hidden tray window until the monitor ends.
#include <windows.h>

#include "engine.h"
#include "tray.h"
#include "versions_request.h"

namespace {

constexpr WORD kPrimaryLanguageMask = 0x3ff;  // the low 10 bits of a locale identifier
constexpr int kEnglishOffset = 1000;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  AppInstance = instance;
  TnaWnd trayWindow;  // the one window of the run
  // Every German variant (Germany, Austria, Switzerland, Liechtenstein, Luxembourg) reads German.
  LanguageOffset = (GetUserDefaultLCID() & kPrimaryLanguageMask) == LANG_GERMAN ? 0 : kEnglishOffset;
  VersionsRequestOf(commandLine, StartupVersionsPath);
  // Another monitor runs: leave it alone and end without a word, handing it a versions request.
  if (HWND running = FindWindowA(trayWindow.ClassName(), nullptr)) {
    if (!StartupVersionsPath.empty()) HandOverVersionsRequest(running, StartupVersionsPath);
    return 0;
  }
  trayWindow.Run(nullptr, "");
  return 0;
}
