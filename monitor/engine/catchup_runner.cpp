#include "catchup_runner.h"

#include <atomic>

#include "backup_health.h"
#include "catchup_scan.h"
#include "engine.h"
#include "file_time.h"
#include "handles.h"
#include "health_notices.h"
#include "history.h"
#include "incoming.h"
#include "locks.h"
#include "unicode_text.h"

namespace {

constexpr DWORD kStopWaitMs = 5000;

SRWLOCK requestLock = SRWLOCK_INIT;

// Guarded by requestLock.
struct Requests {
  bool waiting[26] = {};
  FILETIME since[26] = {};
  UniqueHandle thread;
  bool threadRuns = false;
  bool paused = false;
  char scanning = 0;
} requests;

std::atomic<bool> stopRequested{false};
std::atomic<char> scanningLetter{0};
std::atomic<uint64_t> scanningChecked{0};
std::atomic<uint64_t> scanQueued{0};       // files the running scan found changed
std::atomic<uint64_t> manyMissedLooks{0};  // looks that ended with many of them
std::atomic<char> manyMissedLetter{0};     // the last of them: its drive and what it found
std::atomic<uint64_t> manyMissedFound{0};

class QueueingSink : public ScanSink {
 public:
  bool StopRequested() override { return stopRequested; }
  void Progress(uint64_t filesChecked) override { scanningChecked = filesChecked; }
  void Queue(const std::wstring& path) override {
    if (Mode == kModeStop) return;  // changes made while stopped are not backed up
    HandOverFile(path);             // as a watcher does: the take-over starts the quiet period of a new file
    scanQueued.fetch_add(1, std::memory_order_relaxed);
  }
};

DWORD WINAPI ScanThread(LPVOID);

// Keeps a request, the earlier moment winning. Requires: requestLock.
void Keep(int i, const FILETIME& since) {
  if (!requests.waiting[i] || CompareFileTime(&since, &requests.since[i]) < 0) requests.since[i] = since;
  requests.waiting[i] = true;
}

// Starts the scan thread unless it runs or scans are paused. Requires: requestLock.
void StartThreadIfNeeded() {
  if (requests.threadRuns || requests.paused) return;
  stopRequested = false;
  requests.thread.reset(CreateThread(nullptr, 0, ScanThread, nullptr, CREATE_SUSPENDED, nullptr));
  if (!requests.thread) return;
  SetThreadPriority(requests.thread.get(), THREAD_PRIORITY_LOWEST);
  requests.threadRuns = true;
  ResumeThread(requests.thread.get());
}

// Takes the next waiting drive, in letter order; false when none waits or a pause was asked for (the
// thread then ends).
bool TakeNext(char* letter, FILETIME* since) {
  ExclusiveLock held(requestLock);
  bool found = false;
  for (int i = 0; i < 26 && !found && !stopRequested; ++i) {
    if (!requests.waiting[i]) continue;
    requests.waiting[i] = false;
    *letter = static_cast<char>('A' + i);
    *since = requests.since[i];
    found = true;
  }
  requests.scanning = found ? *letter : 0;
  if (!found) requests.threadRuns = false;
  return found;
}

DWORD WINAPI ScanThread(LPVOID) {
  char letter;
  FILETIME since;
  while (TakeNext(&letter, &since)) {
    const wchar_t root[4] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
    const std::wstring folder = CurrentBackupFolder();
    scanningChecked = 0;
    scanQueued = 0;
    scanningLetter = letter;
    if (MainWnd) PostMessageA(MainWnd, kMsgHealthChanged, 0, 0);  // the tip counts along
    QueueingSink sink;
    if (!folder.empty()) ScanTree(root, since, folder, sink);
    scanningLetter = 0;
    if (folder[0] != 0 && !stopRequested) {
      const char drive[3] = {letter, ':', 0};
      RecordHistory(HistoryKind::kLook, static_cast<DWORD>(scanQueued), scanningChecked, drive);
      if (scanQueued >= kManyMissedChanges) {
        manyMissedLetter = letter;
        manyMissedFound = scanQueued.load();
        ++manyMissedLooks;
      }
    }
    ExclusiveLock held(requestLock);
    // A scan cut short by a pause is done again from its start.
    if (stopRequested) Keep(letter - 'A', since);
    requests.scanning = 0;
  }
  return 0;
}

}  // namespace

void RequestCatchUp(char letter, const FILETIME& since) {
  if (letter < 'A' || letter > 'Z') return;
  const uint64_t margin = static_cast<uint64_t>(kCatchUpMarginSeconds * kTicksPerSecond);
  const uint64_t ticks = TicksOf(since);
  ExclusiveLock held(requestLock);
  Keep(letter - 'A', FileTimeOf(ticks > margin ? ticks - margin : 0));
  StartThreadIfNeeded();
}

bool CatchUpPending(char letter) {
  if (letter < 'A' || letter > 'Z') return false;
  ExclusiveLock held(requestLock);
  return requests.waiting[letter - 'A'] || requests.scanning == letter;
}

void PauseCatchUps() {
  HANDLE thread = nullptr;
  {
    ExclusiveLock held(requestLock);
    requests.paused = true;
    stopRequested = true;
    thread = requests.threadRuns ? requests.thread.get() : nullptr;
  }
  if (thread) WaitForSingleObject(thread, kStopWaitMs);
}

void ResumeCatchUps() {
  ExclusiveLock held(requestLock);
  requests.paused = false;
  // A thread still finishing its paused scan picks the kept requests up itself.
  if (requests.threadRuns) {
    stopRequested = false;
  } else {
    StartThreadIfNeeded();
  }
}

bool CatchUpStatus(char* letter, uint64_t* filesChecked) {
  const char scanning = scanningLetter;
  if (scanning == 0) return false;
  *letter = scanning;
  *filesChecked = scanningChecked;
  return true;
}

uint64_t LooksWithManyMissed(char* letter, uint64_t* found) {
  if (letter) *letter = manyMissedLetter;
  if (found) *found = manyMissedFound;
  return manyMissedLooks;
}
