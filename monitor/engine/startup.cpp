// Start and reload of the engine, driven by the main window on the GUI thread.
#include "catchup_schedule.h"
#include "engine.h"
#include "watcher.h"
#include "worker.h"

void StartEngine(HWND window) {
  MainWnd = window;
  LoadConfiguration();
  LoadList();
  WorkerIdle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WorkerWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE worker = CreateThread(nullptr, 0, WorkerThread, nullptr, 0, nullptr);
  if (worker) {
    SetThreadPriority(worker, THREAD_PRIORITY_LOWEST);
    CloseHandle(worker);  // it runs for the life of the process
  }
  CatchUpAtStart();
}

void ReloadEngine() {
  CatchUpBeforeReload();  // a scan may be queueing: it must not wait for the list held below
  {
    PendingListHold hold;
    StopWatchers();  // no watcher is inside a list operation afterwards
    LoadConfiguration();
  }
  CatchUpAfterReload();
  RequestFileListRefresh();  // entries that no longer qualify are gone from the list
}
