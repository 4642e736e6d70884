// The shared state of the monitor: the lists, flags, values and events that the engine and the shell
// use, and the engine-level sequences that the main window drives.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "filters.h"
#include "locks.h"
#include "paths.h"

class cFiles;  // the pending list's class (pending_list.h)

constexpr int kConfigValueBytes = 256;  // every configuration value, terminator included
constexpr int kMaxWatchers = 26;        // one per drive letter A to Z

// Posted (never sent) to MainWnd by RequestFileListRefresh when the pending list changed while a file
// list dialog is open (a new entry, the end of a drain, a reload); both parameters 0. The shell serves
// it on the GUI thread (ServeFileListRefreshRequest). Posting keeps the requester from ever waiting
// for the GUI thread.
constexpr UINT kMsgRefreshFileList = WM_USER + 20;

// Each shared value says who writes it and what guards it. "The load" is ApplySettings (settings.h)
// on the GUI thread, while the worker is idle and no watcher runs: values written only there need no
// lock for their readers.

// A heap copy of text (std::free gives it back), or nullptr when memory ran out.
char* HeapCopy(const char* text);

// The six lists, alive for the whole process.
extern cFolderFilter ExcludedFolders;  // the load, under the filter lock; read under it (filters.h)
extern cFolderFilter IncludedFolders;  // the load, under the filter lock
extern cTypFilter ExcludedTypes;       // the load, under the filter lock
extern cFilesFilter ExcludedFiles;     // the load, under the filter lock
extern cFilesFilter IncludedFiles;     // the load, under the filter lock
extern cFiles PendingFiles;            // whoever has the list (the protocol below), shape under PendingListLock

enum : int32_t { kModeActive = 0, kModeStop = 1, kModeRecord = 2 };

// kModeActive, kModeStop or kModeRecord; Active at every start. The GUI thread (SetMode); atomic.
extern std::atomic<int32_t> Mode;
extern int32_t SavedMode;  // the GUI thread only
// The quiet timer's countdown: set to 2 by whoever queues (any thread), counted down by the GUI
// thread's timer; atomic.
extern std::atomic<int8_t> QuietCountdown;
extern std::atomic<bool> ListBusy;  // the holds of the pending list, under their count's lock; atomic
// Day of the month last seen by the dated folder (the worker) or the compression (the GUI thread);
// atomic, never reset by a load.
extern std::atomic<uint16_t> LastDay;

// The backup folder, upper case; empty while no usable backup folder is configured. The load, also
// under the filter lock.
extern std::wstring BackupRootPath;
// Its form in the code page ('?' for what it lacks), for the compression's library that takes no other.
extern char* BackupRoot;
extern int32_t HistoryCount;      // the load
extern int16_t DatedFolders;      // the load
extern uint8_t CompressOld;       // the load
extern char IniPath[kPathBytes];  // FindConfigFile at the load (and before it at the start)

// The configured backup folder as the load read it. The load writes it (SetCurrentBackupFolder), the
// writer notes the folder of each drain (NoteDrainFolder); both under the backup-folder lock.
// CurrentBackupFolder gives the folder of the last drain since the last load, else the configured
// one: the folder the tray opens and the status names. Any thread.
void SetCurrentBackupFolder(const std::wstring& folder);
void NoteDrainFolder(const std::wstring& folder);
std::wstring CurrentBackupFolder();
// The ANSI forms ('?' for what the code page lacks), for the tests that hold ANSI paths.
void SetCurrentBackupFolder(const char* folder);
void GetCurrentBackupFolder(char* out, int outBytes);

extern int32_t LanguageOffset;         // 0 German, 1000 English; the process entry, before any thread
extern HWND MainWnd;                   // StartEngine, before any thread starts
extern std::atomic<HWND> FileListDlg;  // the open file list dialog, or NULL: the shell's GUI thread; atomic

extern HANDLE WatcherThreads[kMaxWatchers];  // Start/StopWatchers on the GUI thread only
extern int32_t WatcherCount;                 // Start/StopWatchers on the GUI thread only

extern HANDLE WorkerIdle;  // manual reset: signalled while the worker waits for work; made by StartEngine
extern HANDLE WorkerWake;  // auto reset: set by the quiet timer to make the worker drain; made by StartEngine

// The pending-list protocol. The worker has the list while it is not idle: it resets WorkerIdle and only
// then tests ListBusy, and tests it again before every entry of a drain. Any other thread that changes
// PendingFiles holds it first:
//   PendingListHold hold;   // raises ListBusy, waits until the worker is idle
//   ... change ...
//                           // the hold ends with its scope; the last one to end lowers ListBusy
// Holds are counted, so one holder's end never lets the worker in under another holder. Holders are
// the GUI thread's sequences (reload, save, the file list dialog's clearing) and the start before the
// worker exists. The watchers never hold the list nor wait for it: they hand their changes over
// (incoming.h), and whoever has the list takes them over. The daily compression does not hold it
// either: it runs on the worker (RunOnWorker), which is not idle meanwhile, so a hold waits for it.
// PendingListLock guards the shape of the list (its slot array and count) and its index: whoever has
// the list changes them under it, and the GUI thread reads the list for the file list dialog under the
// lock alone. The lock is only ever taken for a short step and never held while waiting for a hold.
class PendingListLock {
 public:
  PendingListLock();

 private:
  SectionLock held_;
};

class PendingListHold {
 public:
  // waitMs bounds the wait for the worker (the end of the program, while the worker runs a job that
  // never touches the list); the hold counts from the start either way.
  explicit PendingListHold(DWORD waitMs = INFINITE);
  ~PendingListHold();
  PendingListHold(const PendingListHold&) = delete;
  PendingListHold& operator=(const PendingListHold&) = delete;

  // The list stays held after this object has gone: the list saved at the end of the program must
  // not change under a further drain. ReleaseKeptPendingList gives every kept hold back.
  void Keep();

 private:
  bool kept_ = false;
};

// Ends the holds kept by Keep (the session did not end after all). GUI thread.
void ReleaseKeptPendingList();

// Posts kMsgRefreshFileList to MainWnd when a file list dialog is open and no such message waits yet:
// one waiting message serves every request made meanwhile. Any thread; never waits.
void RequestFileListRefresh();
// Set while a kMsgRefreshFileList is posted and not yet served; the shell clears it right before the
// refill that serves it, so that a change made during the refill asks again.
extern std::atomic<bool> FileListRefreshWaiting;

// Start, reload and end, driven by the main window on the GUI thread.
void StartEngine(HWND window);
void ReloadEngine();
// The end of the program: stops the watchers (within a bound; those that did not end are left in
// WatcherThreads), lets a compression that runs end (within a bound) and saves the list, which stays
// held.
void EndEngine();
void SaveList();  // PendingFiles.SaveList(), beside a compression that runs (it never touches the list)
void LoadList();  // PendingFiles.LoadList()

// Reads the configuration file, rebuilds the filters, keeps the pending entries that still pass
// IsQueueable and restarts the watchers.
void LoadConfiguration();
