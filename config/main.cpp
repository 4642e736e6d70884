// The configuration program: one copy at a time, one main window.
#include <windows.h>

#include <objbase.h>

#include "cfgform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (HANDLE other = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "_corvlock")) {
    CloseHandle(other);
    return 0;  // another copy runs: end silently
  }
  HANDLE lock = CreateMutexA(nullptr, FALSE, "_corvlock");  // held until the process ends
  (void)lock;
  CoInitialize(nullptr);  // the folder browser needs COM
  Application.Initialize();
  TMainForm form;
  Application.SetMainForm(&form);
  Application.Run();
  return 0;
}
