// The configuration program: one copy at a time, one main window.
#include <windows.h>

#include <objbase.h>

#include "cfgform.h"
#include "handles.h"
#include "language.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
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
