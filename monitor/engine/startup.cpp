// Start and reload of the engine, driven by the main window.
#include "engine.h"

void StartEngine(HWND window) {
  MainWnd = window;
  LoadConfiguration();
  LoadList();
  WorkerIdle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WorkerWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

void ReloadEngine() {
  TakePendingList();
  LoadConfiguration();
  ReleasePendingList();
}
