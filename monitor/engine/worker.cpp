// The worker: drains the pending list into the backup tree when the quiet timer wakes it.
#include "worker.h"

#include <atomic>
#include <string>

#include "backup_health.h"
#include "backup_writer.h"
#include "box_thread.h"
#include "drive_mark.h"
#include "engine.h"
#include "history.h"
#include "incoming.h"
#include "last_attempts.h"
#include "leftover_copies.h"
#include "locks.h"
#include "lost_changes_log.h"
#include "pending_list.h"
#include "unicode_text.h"
#include "writer_platform.h"

namespace {

std::atomic<bool> boxOpen{false};
std::atomic<BackupErrorWords> errorWords{nullptr};

// The job waiting, the job running and JobDone change together under jobLock, so that the event is never
// set while a job waits or runs.
SRWLOCK jobLock = SRWLOCK_INIT;
void (*pendingJob)() = nullptr;
std::atomic<bool> jobRunning{false};
// Manual reset: signalled while no job waits or runs.
HANDLE JobDone() {
  static HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  return event;
}

// Failures that pass by themselves: the entry stays for the next drain, without a word. So does a file
// written again while it was copied.
bool IsPassingFailure(DWORD code) {
  return code == ERROR_PATH_NOT_FOUND || code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
         code == kSourceChangedDuringCopy;
}

}  // namespace

std::string BackupErrorBoxText(DWORD code, const char* file, const char* folder) {
  char system[kPathBytes] = "";
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, system,
                      sizeof system, nullptr)) {
    wsprintfA(system, "%lu", code);
  }
  char text[4 * kPathBytes + 512];
  const BackupErrorWords words = errorWords.load();
  if (file[0] && words)
    words(code, system, file, folder, text, sizeof text);
  else
    lstrcpynA(text, system, sizeof text);
  return text;
}

namespace {

class RealErrorBox : public BackupErrorBox {
 public:
  // At most one box at a time: while one is open, further failures are not shown.
  void Show(DWORD code) override { Show(code, "", ""); }
  void Show(DWORD code, const char* file, const char* folder) override {
    if (boxOpen) return;
    // A thread of its own: the worker goes on draining while the box is open.
    ShowWarningOnItsOwnThread(boxOpen, BackupErrorBoxText(code, file, folder));
  }
};

}  // namespace

BackupErrorBox& BackupErrorBox::Real() {
  static auto* box = new RealErrorBox;  // never destroyed: the worker runs until the process ends
  return *box;
}

void ShowBackupError(DWORD code) { Seam<BackupErrorBox>::Get().Show(code); }

void ShowBackupError(DWORD code, const char* file, const char* folder) {
  Seam<BackupErrorBox>::Get().Show(code, file, folder);
}

void ShowBackupError(DWORD code, const std::wstring& file, const std::wstring& folder) {
  std::string ansiFile, ansiFolder;
  AnsiFromWide(file, &ansiFile);
  AnsiFromWide(folder, &ansiFolder);
  ShowBackupError(code, ansiFile.c_str(), ansiFolder.c_str());
}

bool ErrorBoxOpen() { return boxOpen; }

void SetBackupErrorWords(BackupErrorWords words) { errorWords = words; }

namespace {

// Said once, at the third attempt in a row that fails for the same reason; the tray shows it too. A
// backup folder out of reach or a full disk fails every file alike: the box and the tray say that once,
// and a line for each file would push the log's other lines out. The history gets a file's failure once,
// at the first of the attempts in a row that fail alike; the folder's failure is the drain's
// (BackupAll records it).
void NoteFailedAttempt(const std::wstring& entry, DWORD code) {
  const int times = NoteAttempt(entry, code);
  if (IsUnreachableFolder(code) || IsDiskFull(code)) return;
  if (times == 1) RecordHistory(HistoryKind::kFailure, code, 0, entry);
  if (times == kStuckAttempts) NoteStuckFile(entry, code);
}

// The drain in progress, for the tip: entries gone through of those there at its start.
std::atomic<int32_t> drainDone{0};
std::atomic<int32_t> drainTotal{0};
// The failure of the drain before, so that a lasting one is recorded once.
DWORD lastDrainFailure = 0;

}  // namespace

bool DrainProgress(int32_t* done, int32_t* total) {
  const int32_t all = drainTotal;
  if (all <= 0) return false;
  *done = drainDone;
  *total = all;
  return true;
}

void cFiles::BackupAll() {
  // WorkerIdle is already reset: a thread that raised ListBusy before this test has the list.
  if (ListBusy) return;
  if (BackupRootPath.empty()) return;  // nowhere to write: everything stays pending
  const std::wstring& folder = ChooseBackupFolder();
  const DrainRecords records;
  bool boxShown = false;  // one box per drain, whatever fails after it
  auto report = [&boxShown, &folder](DWORD code, const std::wstring& file) {
    if (boxShown) return;
    boxShown = true;
    ShowBackupError(code, file, folder);
  };
  // For the tray: the failure that kept copies from being made, and whether any copy was made.
  DWORD failure = 0;
  std::wstring failedFile;
  bool tried = false, madeCopies = false;
  auto fail = [&](DWORD code, const std::wstring& file) {
    failure = code;
    failedFile = file;
  };

  // The entries there when the drain began: files handed over meanwhile get their quiet period first.
  const int32_t end = count;
  const int32_t waiting = Waiting(end);
  drainDone = 0;
  drainTotal = waiting;
  if (waiting && MainWnd) PostMessageA(MainWnd, kMsgHealthChanged, 0, 0);  // the tip counts along
  for (int32_t i = 0; i < end && !ListBusy; ++i) {
    TakeOverIncoming(*this);  // between two entries: the watchers never wait for a drain
    const wchar_t* listed = items[i];
    if (!listed || listed[0] == L'\0') {
      NoteBlankEntry(*this, i);
      continue;
    }
    drainDone.fetch_add(1, std::memory_order_relaxed);
    const std::wstring entry = listed;
    // Never copy the backup tree into itself, whatever the filters say.
    if (IsExcluded(entry) || IsInBackupTree(entry)) {
      BlankEntry(*this, i);
      continue;
    }
    std::wstring target;
    if (!BackupPathOf(folder, entry, &target)) {
      // Too long for a backup path: it can never be copied. Say so once and let it go.
      NoteUncopiableFile(entry, ERROR_FILENAME_EXCED_RANGE);
      report(ERROR_FILENAME_EXCED_RANGE, entry);
      BlankEntry(*this, i);
      continue;
    }
    tried = true;
    bool foldersMade = false;
    if (const DWORD code = MakeBackupFolders(entry, target, &foldersMade)) {
      if (IsRefusedName(code)) {
        // A folder name the backup folder's file system refuses: no later attempt does better.
        NoteUncopiableFile(entry, code);
        report(code, entry);
        BlankEntry(*this, i);
        continue;
      }
      NoteFailedAttempt(entry, code);
      fail(code, entry);
      continue;
    }
    MarkDriveFolder(folder, target, foldersMade);
    const DWORD result = BackupFile(entry, target);
    // A file written during its copy failed at nothing: it is simply waiting again.
    const DWORD counted = result == ERROR_FILE_NOT_FOUND || result == kSourceChangedDuringCopy ? 0 : result;
    NoteFailedAttempt(entry, counted);
    if (result == 0 || result == ERROR_FILE_NOT_FOUND) {
      madeCopies = madeCopies || result == 0;
      if (result == 0) RecordHistory(HistoryKind::kCopy, 0, 0, entry);
      BlankEntry(*this, i);
    } else if (IsRefusedName(result)) {
      // The backup folder's file system refuses the name: no later attempt does better.
      NoteUncopiableFile(entry, result);
      report(result, entry);
      BlankEntry(*this, i);
    } else {
      // A source that another program holds, or writes while it is copied, is no failure of the backup.
      if (result != ERROR_SHARING_VIOLATION && result != kSourceChangedDuringCopy) fail(result, entry);
      if (!IsPassingFailure(result)) report(result, entry);  // the entry stays pending; the drain goes on
    }
  }
  drainTotal = 0;
  if (!ListBusy) TakeOverIncoming(*this);
  if (tried) {
    if (failure != lastDrainFailure && (IsUnreachableFolder(failure) || IsDiskFull(failure)))
      RecordHistory(HistoryKind::kFailure, failure, kFolderFailure, folder);
    lastDrainFailure = failure;
    NoteDrainHealth(failure, failedFile, folder, madeCopies);
  }
  RequestFileListRefresh();
}

void RunOnWorker(void (*job)()) {
  ExclusiveLock held(jobLock);
  ResetEvent(JobDone());
  pendingJob = job;
}

bool WorkerJobRunning() { return jobRunning; }

bool WorkerJobPending() { return WaitForSingleObject(JobDone(), 0) != WAIT_OBJECT_0; }

bool EndWorkerJob(DWORD ms) {
  // A job not started is dropped: the day's archive stays as it is. A running one is waited for.
  {
    ExclusiveLock held(jobLock);
    pendingJob = nullptr;
    if (!jobRunning) SetEvent(JobDone());
  }
  return WaitForSingleObject(JobDone(), ms) == WAIT_OBJECT_0;
}

DWORD WINAPI WorkerThread(LPVOID) {
  const HANDLE events[] = {WorkerWake, IncomingEvent()};
  // Before the first wait, while WorkerIdle is still reset: no drain or compression writes meanwhile,
  // and a holder of the list (ListBusy) ends the look early.
  RemoveLeftoverCopiesOfBackupTree([] { return ListBusy.load(); });
  for (;;) {
    SetEvent(WorkerIdle);
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    ResetEvent(WorkerIdle);
    // Tested only after the reset: a thread that raised ListBusy before has the list; the end of its
    // hold wakes the worker again for what was handed over meanwhile.
    if (ListBusy) continue;
    TakeOverIncoming(PendingFiles);
    if (woken != WAIT_OBJECT_0) continue;
    void (*job)() = nullptr;
    {
      ExclusiveLock held(jobLock);
      job = pendingJob;
      pendingJob = nullptr;
      if (job) jobRunning = true;
    }
    if (job) {
      job();
      ExclusiveLock held(jobLock);
      jobRunning = false;
      if (!pendingJob) SetEvent(JobDone());
    }
    // Stop and Record: a wake-up does nothing more
    if (Mode == kModeActive) PendingFiles.BackupAll();
  }
}
