// Definitions of the shared monitor state and the pending-list protocol.
#include <cstdlib>
#include <cstring>

#include "engine.h"
#include "incoming.h"
#include "locks.h"
#include "worker.h"
#include "pending_list.h"
#include "unicode_text.h"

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

std::wstring BackupRootPath;
char* BackupRoot = nullptr;
int32_t HistoryCount = 0;
int16_t DatedFolders = 0;
uint8_t CompressOld = 0;
char IniPath[kPathBytes] = "";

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

// The configured folder, the folder the last drain wrote into, and the load it was written under: a
// load makes it old. All under backupFolderLock.
std::wstring configuredFolder;
std::wstring drainFolder;
uint32_t loads = 0;
uint32_t drainLoad = 0;

}  // namespace

void SetCurrentBackupFolder(const std::wstring& folder) {
  ExclusiveLock held(backupFolderLock);
  configuredFolder = folder;
  ++loads;
}

void NoteDrainFolder(const std::wstring& folder) {
  ExclusiveLock held(backupFolderLock);
  // The same folder drain after drain: no copy of its text.
  if (drainFolder != folder) drainFolder = folder;
  drainLoad = loads;
}

std::wstring CurrentBackupFolder() {
  SharedLock held(backupFolderLock);
  return !drainFolder.empty() && drainLoad == loads ? drainFolder : configuredFolder;
}

void SetCurrentBackupFolder(const char* folder) { SetCurrentBackupFolder(WideFromAnsi(folder)); }

void GetCurrentBackupFolder(char* out, int outBytes) {
  if (outBytes <= 0) return;
  std::string ansi;
  AnsiFromWide(CurrentBackupFolder(), &ansi);
  lstrcpynA(out, ansi.c_str(), outBytes);
}
