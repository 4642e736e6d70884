// Start and reload of the engine, driven by the main window on the GUI thread.
#include "catchup_schedule.h"
#include "engine.h"
#include "full_backup_run.h"
#include "handles.h"
#include "history.h"
#include "incoming.h"
#include "list_autosave.h"
#include "pending_list.h"
#include "wake_schedule.h"
#include "watched_drives.h"
#include "watcher.h"
#include "worker.h"

namespace {

constexpr DWORD kEndWatchersBoundMs = 5000;
constexpr DWORD kEndJobBoundMs = 60000;

}  // namespace

void StartEngine(HWND window) {
  MainWnd = window;
  LoadConfiguration();
  LoadHistory();
  LoadList();
  StartListAutosave();
  NoteWorkerWoken(GetTickCount());  // the periods of the wake schedule count from the start
  WakeSoonIfPending();              // files restored from the last run go out after one quiet period
  WorkerIdle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WorkerWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // The handle goes at once: the thread runs for the life of the process.
  UniqueHandle worker(CreateThread(nullptr, 0, WorkerThread, nullptr, 0, nullptr));
  if (worker) SetThreadPriority(worker.get(), THREAD_PRIORITY_LOWEST);
  CatchUpAtStart();
  ResumeFullBackupAtStart();
}

void ReloadEngine() {
  CatchUpBeforeReload();  // a scan must not read the filters and the backup folder while they change
  {
    PendingListHold hold;
    StopWatchers();
    TakeOverIncoming(PendingFiles);  // the last changes of the old watchers, filtered anew by the load
    LoadConfiguration();
  }
  WakeSoonIfPending();  // the entries kept by the reload
  CatchUpAfterReload();
  RequestFileListRefresh();  // entries that no longer qualify are gone from the list
}

void EndEngine() {
  // The watchers go first, as at a reload, so that none is queueing while the list is saved or after
  // the process has begun to free it.
  StopWatchers(kEndWatchersBoundMs);
  CatchUpAtEnd();
  EndFullBackup();
  // A compression on the worker ends cleanly first (its archive old or new, never half), within a
  // bound. It never touches the list, so the list can be saved beside one that runs on.
  EndWorkerJob(kEndJobBoundMs);
  SaveList();
  FlushHistory();
}
