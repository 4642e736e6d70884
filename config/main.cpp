// The configuration program: one copy at a time, one main window; with /uninstall, it takes back what it
// registered for the current user and ends.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include "autostart.h"
#include "cfgform.h"
#include "explorer_entries.h"
#include "handles.h"
#include "language.h"

namespace {

bool AskedToUninstall() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return false;
  bool uninstall = false;
  for (int i = 1; i < count; ++i) uninstall = uninstall || lstrcmpiW(args[i], L"/uninstall") == 0;
  LocalFree(args);
  return uninstall;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Explorer's entries and the autostart entry go; the backup and the configuration file stay. A running
  // copy of the program is no reason to keep them.
  if (AskedToUninstall()) return RemoveExplorerEntries() && RemoveAutostart() ? 0 : 1;
  if (UniqueHandle other{OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "_corvlock")}) return 0;  // another copy runs
  UniqueHandle lock(CreateMutexA(nullptr, FALSE, "_corvlock"));                        // held until the program ends
  German = UserLanguageIsGerman();
  CoInitialize(nullptr);  // the folder browser needs COM
  Application.Initialize();
  TMainForm form;
  Application.SetMainForm(&form);
  Application.Run();
  return 0;
}
