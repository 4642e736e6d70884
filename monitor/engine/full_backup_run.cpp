#include "full_backup_run.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "engine.h"
#include "filters.h"
#include "full_backup.h"
#include "handles.h"
#include "incoming.h"
#include "locks.h"
#include "monitor_window.h"
#include "pending_list.h"
#include "unicode_text.h"
#include "watched_drives.h"
#include "wide_path.h"

namespace {

// Files handed over at a time, and the queue below which the next batch goes: the worker copies
// them between live changes, and a stop leaves at most about one batch queued.
constexpr size_t kBatchFiles = 500;
constexpr int32_t kNextBatchBelow = 50;
constexpr DWORD kFeedPollMs = 250;
constexpr DWORD kEndWaitMs = 5000;

SRWLOCK stateLock = SRWLOCK_INIT;
FullBackupState state;  // under stateLock
std::atomic<bool> stopRun{false};
UniqueHandle runThread;
UniqueHandle goEvent;  // set by the user's yes

void SetState(const FullBackupState& next) {
  ExclusiveLock held(stateLock);
  state = next;
}

std::wstring ConfigFolder() {
  const std::wstring ini = WideFromAnsi(IniPath);
  const size_t slash = ini.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : ini.substr(0, slash);
}

std::wstring MarkerPath() {
  const std::wstring folder = ConfigFolder();
  return folder.empty() ? std::wstring() : FullBackupMarkerPath(folder);
}

int32_t QueuedNow() {
  PendingListLock lock;
  return PendingFiles.Waiting(PendingFiles.count) + (IncomingWaiting() ? 1 : 0);
}

bool FileInScope(const std::wstring& path) { return !FiltersExclude(path); }

bool FolderToEnter(const std::wstring& path) { return !IsInBackupTree(path); }

// Hands plan over a batch at a time while the mode is Active, then waits until the queue is empty.
// False when a stop came first.
bool HandOver(const std::vector<std::wstring>& files, uint64_t total, uint64_t copiedBefore) {
  size_t handed = 0;
  FullBackupState now;
  now.phase = FullBackupPhase::kCopying;
  now.files = total;
  now.copied = copiedBefore;
  SetState(now);
  for (;;) {
    if (stopRun) return false;
    const int32_t queued = QueuedNow();
    const uint64_t waiting = static_cast<uint64_t>(queued) < handed ? static_cast<uint64_t>(queued) : handed;
    now.copied = copiedBefore + handed - waiting;
    SetState(now);
    if (handed == files.size() && queued == 0) return true;
    if (handed < files.size() && Mode == kModeActive && queued < kNextBatchBelow) {
      for (size_t end = handed + kBatchFiles; handed < files.size() && handed < end; ++handed)
        HandOverFile(files[handed]);
      QuietCountdown = 2;
      SetEvent(WorkerWake);
    }
    Sleep(kFeedPollMs);
  }
}

struct RunRequest {
  bool resume = false;
  uint64_t markerTotal = 0;
};

DWORD WINAPI Run(void* parameter) {
  const RunRequest request = *static_cast<RunRequest*>(parameter);
  delete static_cast<RunRequest*>(parameter);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
  std::vector<std::wstring> roots;
  for (const char* letter = WatchedLetters(); *letter; ++letter) {
    const wchar_t root[] = {static_cast<wchar_t>(*letter), L':', L'\\', 0};
    roots.push_back(root);
  }
  FullBackupState counting;
  counting.phase = FullBackupPhase::kCounting;
  SetState(counting);
  const FullBackupPlan plan =
      PlanFullBackup(roots, CurrentBackupFolder(), FileInScope, FolderToEnter, stopRun, [&counting](uint64_t met) {
        counting.met = met;
        SetState(counting);
      });
  if (stopRun) return 0;
  uint64_t total = plan.files.size();
  uint64_t copiedBefore = 0;
  if (request.resume && request.markerTotal > total) {
    copiedBefore = request.markerTotal - total;
    total = request.markerTotal;
  }
  // A run asked for by the configuration program was never counted: the first count is its total.
  if (request.resume && request.markerTotal == 0) WriteFullBackupMarker(MarkerPath(), total, 0);
  if (!request.resume) {
    FullBackupState counted;
    counted.phase = FullBackupPhase::kCounted;
    counted.files = total;
    counted.bytes = plan.bytes;
    SetState(counted);
    PostMessageW(MainWnd, kMsgFullBackupCounted, 0, 0);
    // Nothing to copy needs no yes; the box only says so.
    if (plan.files.empty()) return 0;
    WaitForSingleObject(goEvent.get(), INFINITE);
    if (stopRun) return 0;
    WriteFullBackupMarker(MarkerPath(), total, 0);
  }
  if (HandOver(plan.files, total, copiedBefore)) {
    DeleteFileW(WidePath(MarkerPath()).ForPlatform().c_str());
    SetState(FullBackupState());
  }
  return 0;
}

void EndThread(DWORD waitMs) {
  stopRun = true;
  if (goEvent) SetEvent(goEvent.get());
  if (runThread) WaitForSingleObject(runThread.get(), waitMs);
  runThread.reset();
  stopRun = false;
}

bool Start(bool resume, uint64_t markerTotal) {
  if (runThread && WaitForSingleObject(runThread.get(), 0) == WAIT_TIMEOUT) return false;
  runThread.reset();
  if (!goEvent) goEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ResetEvent(goEvent.get());
  stopRun = false;
  RunRequest* request = new RunRequest{resume, markerTotal};
  runThread.reset(CreateThread(nullptr, 0, Run, request, 0, nullptr));
  if (!runThread) {
    delete request;
    return false;
  }
  return true;
}

}  // namespace

FullBackupState CurrentFullBackup() {
  SharedLock held(stateLock);
  return state;
}

bool StartFullBackupCount() { return Start(false, 0); }

void ConfirmFullBackup() {
  if (goEvent) SetEvent(goEvent.get());
}

void StopFullBackup() {
  EndThread(INFINITE);
  DeleteFileW(WidePath(MarkerPath()).ForPlatform().c_str());
  SetState(FullBackupState());
}

void ResumeFullBackupAtStart() {
  const std::wstring marker = MarkerPath();
  uint64_t total = 0, before = 0;
  if (marker.empty() || !ReadFullBackupMarker(marker, &total, &before)) return;
  Start(true, total);
}

void EndFullBackup() { EndThread(kEndWaitMs); }

std::wstring FullBackupMarkerPath(const std::wstring& configFolder) {
  return configFolder + L"\\" + kFullBackupMarkerName;
}

bool ReadFullBackupMarker(const std::wstring& path, uint64_t* total, uint64_t* copiedBefore) {
  UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  char text[64] = "";
  DWORD got = 0;
  if (!ReadFile(file.get(), text, sizeof text - 1, &got, nullptr)) return false;
  text[got] = 0;
  unsigned long long files = 0, before = 0;
  // A damaged marker still means a run was on: it goes on, counted afresh.
  if (std::sscanf(text, "%llu %llu", &files, &before) < 1) files = before = 0;
  *total = files;
  *copiedBefore = before;
  return true;
}

bool WriteFullBackupMarker(const std::wstring& path, uint64_t total, uint64_t copiedBefore) {
  if (path.empty()) return false;
  UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%llu %llu\r\n", static_cast<unsigned long long>(total),
                              static_cast<unsigned long long>(copiedBefore));
  DWORD put = 0;
  return WriteFile(file.get(), text, static_cast<DWORD>(n), &put, nullptr) && put == static_cast<DWORD>(n);
}
