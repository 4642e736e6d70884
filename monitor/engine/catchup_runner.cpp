#include "catchup_runner.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <deque>
#include <string>
#include <utility>

#include "backup_health.h"
#include "backup_writer.h"
#include "catchup_scan.h"
#include "drive_look.h"
#include "engine.h"
#include "file_time.h"
#include "filters.h"
#include "handles.h"
#include "health_notices.h"
#include "history.h"
#include "incoming.h"
#include "locks.h"
#include "look_notes.h"
#include "lost_changes_log.h"
#include "unicode_text.h"
#include "watch_moments.h"
#include "wide_path.h"

namespace {

constexpr DWORD kStopWaitMs = 5000;

SRWLOCK requestLock = SRWLOCK_INIT;

// Guarded by requestLock.
struct Requests {
  bool waiting[26] = {};
  uint64_t dropBefore[26] = {};  // the waiting look drops files last written before this (ticks)
  uint64_t lostSince[26] = {};   // the waiting look follows changes lost after this (ticks); 0: none
  std::deque<std::wstring> folders;
  UniqueHandle thread;
  bool threadRuns = false;
  bool paused = false;
  char scanning = 0;
} requests;

std::atomic<bool> stopRequested{false};
std::atomic<char> scanningLetter{0};
std::atomic<uint64_t> scanningChecked{0};
std::atomic<uint64_t> scanQueued{0};       // files the running look handed over
std::atomic<uint64_t> manyMissedLooks{0};  // looks that ended with many of them
std::atomic<char> manyMissedLetter{0};     // the last of them: its drive and what it found
std::atomic<uint64_t> manyMissedFound{0};
// When the first look of each drive in this run ended (ticks); 0: none. The looks' thread.
uint64_t firstLookEnded[26] = {};

// True when the backup copy of path below folder has its last-write time and size: its content is
// backed up already.
bool CopyIsCurrent(const std::wstring& folder, const std::wstring& path, const WIN32_FILE_ATTRIBUTE_DATA& file) {
  std::wstring target;
  if (folder.empty() || !BackupPathOf(folder, path, &target)) return false;
  WIN32_FILE_ATTRIBUTE_DATA copy;
  if (!GetFileAttributesExW(WidePath(target).ForPlatform().c_str(), GetFileExInfoStandard, &copy)) return false;
  return CompareFileTime(&file.ftLastWriteTime, &copy.ftLastWriteTime) == 0 &&
         file.nFileSizeHigh == copy.nFileSizeHigh && file.nFileSizeLow == copy.nFileSizeLow;
}

void CountHandedOver() { scanQueued.fetch_add(1, std::memory_order_relaxed); }

// A look's files go to the pending list as a watcher's do: the take-over starts the quiet period.
class HandingOverSink : public LookSink {
 public:
  HandingOverSink(std::wstring backupFolder, uint64_t dropBefore)
      : backupFolder_(std::move(backupFolder)), dropBefore_(dropBefore) {}
  bool StopRequested() override { return stopRequested; }
  void Progress(uint64_t filesMet) override { scanningChecked = filesMet; }
  void Changed(const std::wstring& path) override {
    if (Mode == kModeStop) return;  // changes made while stopped are not backed up
    WIN32_FILE_ATTRIBUTE_DATA file;
    if (!GetFileAttributesExW(WidePath(path).ForPlatform().c_str(), GetFileExInfoStandard, &file)) return;  // gone
    if (TicksOf(file.ftLastWriteTime) < dropBefore_) return;
    // A live change seen between two looks, or a file whose record was lost, is copied once only.
    if (CopyIsCurrent(backupFolder_, path, file)) return;
    HandOverFile(path);
    CountHandedOver();
  }

 private:
  const std::wstring backupFolder_;
  const uint64_t dropBefore_;
};

// The walk by moment, for a drive that has a moment but no record yet, and for a folder that
// appeared: files whose copy is missing or older.
class QueueingSink : public ScanSink {
 public:
  explicit QueueingSink(uint64_t dropBefore) : dropBefore_(dropBefore) {}
  bool StopRequested() override { return stopRequested; }
  void Progress(uint64_t filesChecked) override { scanningChecked = filesChecked; }
  void Queue(const std::wstring& path) override {
    if (Mode == kModeStop) return;  // changes made while stopped are not backed up
    WIN32_FILE_ATTRIBUTE_DATA file;
    if (dropBefore_ != 0 && (!GetFileAttributesExW(WidePath(path).ForPlatform().c_str(), GetFileExInfoStandard, &file) ||
                             TicksOf(file.ftLastWriteTime) < dropBefore_)) {
      return;
    }
    HandOverFile(path);
    CountHandedOver();
  }

 private:
  const uint64_t dropBefore_;
};

bool InScope(const std::wstring& path, LookItem item) {
  return item == LookItem::kFolder ? ScanEntersFolder(path) : !FiltersExclude(path);
}

// The folder of the configuration file, where the records lie; empty when there is none.
std::wstring ConfigFolder() {
  const std::wstring ini = WideFromAnsi(IniPath);  // the configuration file is found in the code page
  const size_t slash = ini.rfind(L'\\');
  if (slash == std::wstring::npos || slash == 0) return std::wstring();
  return ini.substr(0, slash);
}

uint64_t NowTicks() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return TicksOf(now);
}

class BackgroundMode {
 public:
  BackgroundMode() { SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN); }
  ~BackgroundMode() { SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_END); }
};

// Hands over the files of drive letter written after since (less the margin) whose copy is missing
// or older.
void HandOverWrittenSince(char letter, uint64_t since, const std::wstring& backupFolder, uint64_t dropBefore) {
  const uint64_t margin = static_cast<uint64_t>(kCatchUpMarginSeconds * kTicksPerSecond);
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
  QueueingSink sink(dropBefore);
  ScanTree(root, FileTimeOf(since > margin ? since - margin : 0), backupFolder, sink);
}

// Looks at drive letter; false when it was cut short (by a pause) and must be done again. lostSince:
// the watcher lost the changes after it (ticks); 0: none.
bool LookAtDrive(char letter, uint64_t dropBefore, uint64_t lostSince) {
  const std::wstring backupFolder = CurrentBackupFolder();
  const std::wstring configFolder = ConfigFolder();
  if (backupFolder.empty() || configFolder.empty()) return true;  // nothing could be copied, no place to record
  const std::wstring record = DriveRecordPath(configFolder, static_cast<wchar_t>(letter));
  const uint64_t now = NowTicks();
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
  BackgroundMode background;
  WIN32_FILE_ATTRIBUTE_DATA recordFile;
  const bool firstLook = !GetFileAttributesExW(record.c_str(), GetFileExInfoStandard, &recordFile);
  // A first look hands nothing over. What changed before it began is covered by a moment: an earlier
  // version's, that of an earlier first look that never ended, or that of changes the watcher lost.
  // Changes lost while a first look ran may have been recorded by it unseen.
  uint64_t since = 0;
  if (firstLook) {
    FILETIME moment;
    if (WatchedUntil(letter, &moment)) since = TicksOf(moment);
    if (lostSince != 0 && (since == 0 || lostSince < since)) since = lostSince;
    NoteLookBegins(letter, FileTimeOf(since != 0 ? since : now));
  } else if (lostSince != 0 && lostSince < firstLookEnded[letter - 'A']) {
    since = lostSince;
  }
  if (since != 0) {
    HandOverWrittenSince(letter, since, backupFolder, dropBefore);
    if (stopRequested) return false;
  }
  HandingOverSink sink(backupFolder, dropBefore);
  const LookResult result = LookAndRecord(root, record, InScope, sink, now);
  // Files a damaged record could not judge: those written since it was written are still caught by
  // their times.
  bool unjudged = false;
  for (const LookNote& note : result.notes) {
    unjudged |= note.kind == LookNoteKind::kRecordDamaged || note.kind == LookNoteKind::kRecordPartlyLost ||
                note.kind == LookNoteKind::kRecordUnreadable;
  }
  if (unjudged && result.complete && !firstLook) {
    HandOverWrittenSince(letter, std::min(TicksOf(recordFile.ftLastWriteTime), now), backupFolder, dropBefore);
  }
  if (result.recordMade) {
    ForgetWatchMoment(letter);
    if (firstLook) firstLookEnded[letter - 'A'] = NowTicks();
  }
  for (const std::wstring& line : LookNoteLines(result.notes)) NoteLookLine(line);
  if (!result.complete) return !stopRequested;
  const char drive[3] = {letter, ':', 0};
  RecordHistory(HistoryKind::kLook, static_cast<DWORD>(scanQueued), scanningChecked, drive);
  if (scanQueued >= kManyMissedChanges) {
    manyMissedLetter = letter;
    manyMissedFound = scanQueued.load();
    ++manyMissedLooks;
  }
  return true;
}

// A folder that appeared: every file in scope whose copy is missing or older, whatever the record says
// (a look running meanwhile may have recorded its files without handing them over). The record is
// left to the drive's looks; by then the copies carry the files' times.
bool LookAtFolder(const std::wstring& folder) {
  const std::wstring backup = CurrentBackupFolder();
  if (backup.empty() || !ScanEntersFolder(folder)) return true;
  BackgroundMode background;
  QueueingSink sink(0);
  ScanTree(folder, FILETIME{}, backup, sink);
  return !stopRequested;
}

DWORD WINAPI ScanThread(LPVOID);

// Starts the thread unless it runs or looks are paused. Requires: requestLock.
void StartThreadIfNeeded() {
  if (requests.threadRuns || requests.paused) return;
  stopRequested = false;
  requests.thread.reset(CreateThread(nullptr, 0, ScanThread, nullptr, CREATE_SUSPENDED, nullptr));
  if (!requests.thread) return;
  SetThreadPriority(requests.thread.get(), THREAD_PRIORITY_LOWEST);
  requests.threadRuns = true;
  ResumeThread(requests.thread.get());
}

// A waiting look asked for again: a plain request wins, so nothing is dropped that a look was asked
// to hand over.
uint64_t MergedDrop(bool waiting, uint64_t waitingDrop, uint64_t drop) {
  if (!waiting) return drop;
  return waitingDrop == 0 || drop == 0 ? 0 : std::max(waitingDrop, drop);
}

struct Job {
  char letter = 0;  // 0: folder
  uint64_t dropBefore = 0;
  uint64_t lostSince = 0;
  std::wstring folder;
};

// The drive a job looks at, upper case.
char DriveOf(const Job& job) {
  if (job.letter != 0) return job.letter;
  return static_cast<char>(towupper(job.folder[0]));
}

// Takes the next folder, else the next waiting drive in letter order; false when none waits or a
// pause was asked for (the thread then ends).
bool TakeNext(Job* job) {
  ExclusiveLock held(requestLock);
  bool found = false;
  if (!stopRequested && !requests.folders.empty()) {
    *job = Job{0, false, 0, std::move(requests.folders.front())};
    requests.folders.pop_front();
    found = true;
  }
  for (int i = 0; i < 26 && !found && !stopRequested; ++i) {
    if (!requests.waiting[i]) continue;
    requests.waiting[i] = false;
    *job = Job{static_cast<char>('A' + i), requests.dropBefore[i], requests.lostSince[i], std::wstring()};
    requests.lostSince[i] = 0;
    found = true;
  }
  requests.scanning = found ? DriveOf(*job) : 0;
  if (!found) requests.threadRuns = false;
  return found;
}

DWORD WINAPI ScanThread(LPVOID) {
  Job job;
  while (TakeNext(&job)) {
    scanningChecked = 0;
    scanQueued = 0;
    scanningLetter = DriveOf(job);
    if (MainWnd) PostMessageA(MainWnd, kMsgHealthChanged, 0, 0);  // the tip counts along
    const bool done =
        job.letter != 0 ? LookAtDrive(job.letter, job.dropBefore, job.lostSince) : LookAtFolder(job.folder);
    scanningLetter = 0;
    ExclusiveLock held(requestLock);
    // A look cut short by a pause is done again from its start; its record is unchanged.
    if (!done) {
      if (job.letter == 0) {
        requests.folders.push_front(job.folder);
      } else {
        const int i = job.letter - 'A';
        requests.dropBefore[i] = MergedDrop(requests.waiting[i], requests.dropBefore[i], job.dropBefore);
        requests.waiting[i] = true;
        if (job.lostSince != 0 && (requests.lostSince[i] == 0 || job.lostSince < requests.lostSince[i])) {
          requests.lostSince[i] = job.lostSince;
        }
      }
    }
    requests.scanning = 0;
  }
  return 0;
}

void Request(char letter, uint64_t dropBefore, uint64_t lostSince) {
  if (letter < 'A' || letter > 'Z') return;
  ExclusiveLock held(requestLock);
  const int i = letter - 'A';
  requests.dropBefore[i] = MergedDrop(requests.waiting[i], requests.dropBefore[i], dropBefore);
  requests.waiting[i] = true;
  if (lostSince != 0 && (requests.lostSince[i] == 0 || lostSince < requests.lostSince[i])) {
    requests.lostSince[i] = lostSince;
  }
  StartThreadIfNeeded();
}

}  // namespace

void RequestLook(char letter) { Request(letter, 0, 0); }

void RequestLookDropping(char letter) { Request(letter, NowTicks(), 0); }

void RequestLookAfterLoss(char letter, const FILETIME& since) {
  Request(letter, 0, std::max<uint64_t>(TicksOf(since), 1));
}

void RequestFolderLook(const std::wstring& folder) {
  if (folder.size() < 3 || folder[1] != L':' || towupper(folder[0]) < L'A' || towupper(folder[0]) > L'Z') return;
  ExclusiveLock held(requestLock);
  for (const std::wstring& waiting : requests.folders) {
    if (SamePathIgnoringCase(waiting, folder)) return;
  }
  requests.folders.push_back(folder);
  StartThreadIfNeeded();
}

bool CatchUpPending(char letter) {
  if (letter < 'A' || letter > 'Z') return false;
  ExclusiveLock held(requestLock);
  if (requests.waiting[letter - 'A'] || requests.scanning == letter) return true;
  for (const std::wstring& folder : requests.folders) {
    if (towupper(folder[0]) == static_cast<wchar_t>(letter)) return true;
  }
  return false;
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
  // A thread still finishing its paused look picks the kept requests up itself.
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
