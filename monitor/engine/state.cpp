// Definitions of the shared monitor state and the pending-list protocol.
#include <cstdlib>
#include <cstring>

#include "engine.h"
#include "incoming.h"
#include "locks.h"
#include "worker.h"
#include "pending_list.h"

cFolderFilter ExcludedFolders(8, 2);
cFolderFilter IncludedFolders(8, 2);
cTypFilter ExcludedTypes(8, 2);
cFilesFilter ExcludedFiles(8, 2);
cFilesFilter IncludedFiles(8, 2);
cFiles PendingFiles(16, 8);

std::atomic<int32_t> Mode{kModeActive};
int32_t SavedMode = 0;
std::atomic<int8_t> QuietCountdown{0};
std::atomic<bool> ListBusy{false};
std::atomic<uint16_t> LastDay{0};

char* BackupRoot = nullptr;
int32_t HistoryCount = 0;
int16_t DatedFolders = 0;
uint8_t CompressOld = 0;
char IniPath[kPathBytes] = "";

char* CurrentBackupFolder = nullptr;

int32_t LanguageOffset = 0;
HWND MainWnd = nullptr;
std::atomic<HWND> FileListDlg{nullptr};

HANDLE WatcherThreads[kMaxWatchers] = {};
int32_t WatcherCount = 0;

HANDLE WorkerIdle = nullptr;
HANDLE WorkerWake = nullptr;

namespace {

// Function-local statics: usable from any constructor, whatever the order of initialisation.
CRITICAL_SECTION& PendingSection() {
  struct Section {
    CRITICAL_SECTION cs;
    Section() { InitializeCriticalSection(&cs); }
  };
  static Section section;
  return section.cs;
}

SRWLOCK backupFolderLock = SRWLOCK_INIT;

// The count of holds of the pending list, kept ones included; ListBusy is raised while it is not 0.
SRWLOCK holdLock = SRWLOCK_INIT;
int32_t holders = 0;
int32_t keptHolds = 0;

// At the end of the last hold: changes handed over and a job asked for meanwhile wait for the worker,
// which took up neither while the list was held.
void WakeWorkerForWhatWaited() {
  if (IncomingWaiting()) SetEvent(IncomingEvent());
  if (WorkerJobPending() && WorkerWake) SetEvent(WorkerWake);
}

}  // namespace

PendingListLock::PendingListLock() : held_(PendingSection()) {}

PendingListHold::PendingListHold(DWORD waitMs) {
  {
    ExclusiveLock held(holdLock);
    ++holders;
    ListBusy = true;
  }
  // Before StartEngine has made the events there is no worker to wait for.
  if (WorkerIdle) WaitForSingleObject(WorkerIdle, waitMs);
}

PendingListHold::~PendingListHold() {
  bool last = false;
  {
    ExclusiveLock held(holdLock);
    if (kept_) {
      ++keptHolds;
    } else if (--holders == 0) {
      ListBusy = false;
      last = true;
    }
  }
  if (last) WakeWorkerForWhatWaited();
}

void PendingListHold::Keep() { kept_ = true; }

void ReleaseKeptPendingList() {
  bool last = false;
  {
    ExclusiveLock held(holdLock);
    holders -= keptHolds;
    keptHolds = 0;
    last = holders == 0;
    if (last) ListBusy = false;
  }
  if (last) WakeWorkerForWhatWaited();
}

std::atomic<bool> FileListRefreshWaiting{false};

void RequestFileListRefresh() {
  if (!FileListDlg.load() || !MainWnd) return;
  if (FileListRefreshWaiting.exchange(true)) return;
  if (!PostMessageA(MainWnd, kMsgRefreshFileList, 0, 0)) FileListRefreshWaiting = false;
}

char* HeapCopy(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

namespace {

// The folder the last drain wrote into, and the load it was written under: a load makes it old.
// Both under backupFolderLock.
char* drainFolder = nullptr;
uint32_t loads = 0;
uint32_t drainLoad = 0;

// Puts a heap copy of folder into slot; a load counts itself, a drain takes the count of the last load.
void StoreFolder(char*& slot, const char* folder, bool load) {
  char* copy = HeapCopy(folder);
  if (!copy) return;
  char* old = nullptr;
  {
    ExclusiveLock held(backupFolderLock);
    old = slot;
    slot = copy;
    if (load)
      ++loads;
    else
      drainLoad = loads;
  }
  std::free(old);
}

}  // namespace

void SetCurrentBackupFolder(const char* folder) { StoreFolder(CurrentBackupFolder, folder, true); }

void NoteDrainFolder(const char* folder) { StoreFolder(drainFolder, folder, false); }

void GetCurrentBackupFolder(char* out, int outBytes) {
  if (outBytes <= 0) return;
  SharedLock held(backupFolderLock);
  const char* folder = drainFolder && drainLoad == loads ? drainFolder : CurrentBackupFolder;
  lstrcpynA(out, folder ? folder : "", outBytes);
}
