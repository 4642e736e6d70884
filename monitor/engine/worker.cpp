// The worker: drains the pending list into the backup tree when the quiet timer wakes it.
#include "worker.h"

#include <atomic>

#include "backup_writer.h"
#include "engine.h"
#include "handles.h"
#include "incoming.h"
#include "last_attempts.h"
#include "pending_list.h"

namespace {

constexpr UINT kProductNameString = 1;  // "Corvana", loaded without LanguageOffset
constexpr UINT kErrorBoxStyle = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;  // 0x10030

std::atomic<bool> boxOpen{false};

std::atomic<void (*)()> pendingJob{nullptr};
std::atomic<bool> jobRunning{false};
// Manual reset: signalled while no job waits or runs.
HANDLE JobDone() {
  static HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  return event;
}

// The box has a thread of its own, so that the worker goes on draining while it is open.
DWORD WINAPI ErrorBoxThread(LPVOID argument) {
  const DWORD code = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(argument));
  char text[kPathBytes] = "";
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                      nullptr)) {
    wsprintfA(text, "%lu", code);
  }
  char caption[64];
  if (!LoadStringA(GetModuleHandleA(nullptr), kProductNameString, caption, sizeof caption)) {
    lstrcpyA(caption, "Corvana");
  }
  // No owner window: the box runs its own loop on this thread and never waits for the GUI thread.
  MessageBoxA(nullptr, text, caption, kErrorBoxStyle);
  boxOpen = false;
  return 0;
}

// Failures that pass by themselves: the entry stays for the next drain, without a word. So does a file
// written again while it was copied.
bool IsPassingFailure(DWORD code) {
  return code == ERROR_PATH_NOT_FOUND || code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
         code == kSourceChangedDuringCopy;
}

class RealErrorBox : public BackupErrorBox {
 public:
  // At most one box at a time: while one is open, further failures are not shown.
  void Show(DWORD code) override {
    if (boxOpen.exchange(true)) return;
    UniqueHandle thread(
        CreateThread(nullptr, 0, ErrorBoxThread, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(code)), 0, nullptr));
    if (!thread) boxOpen = false;
  }
};

}  // namespace

BackupErrorBox& BackupErrorBox::Real() {
  static auto* box = new RealErrorBox;  // never destroyed: the worker runs until the process ends
  return *box;
}

void ShowBackupError(DWORD code) { Seam<BackupErrorBox>::Get().Show(code); }

bool ErrorBoxOpen() { return boxOpen; }

void cFiles::BackupAll() {
  // WorkerIdle is already reset: a thread that raised ListBusy before this test has the list.
  if (ListBusy) return;
  if (!BackupRoot || BackupRoot[0] == '\0') return;  // nowhere to write: everything stays pending
  const char* folder = ChooseBackupFolder();
  bool boxShown = false;  // one box per drain, whatever fails after it
  auto report = [&boxShown](DWORD code) {
    if (boxShown) return;
    boxShown = true;
    ShowBackupError(code);
  };

  // The entries there when the drain began: files handed over meanwhile get their quiet period first.
  const int32_t end = count;
  for (int32_t i = 0; i < end && !ListBusy; ++i) {
    TakeOverIncoming(*this);  // between two entries: the watchers never wait for a drain
    char* entry = items[i];
    if (!entry || entry[0] == '\0') {
      NoteBlankEntry(*this, i);
      continue;
    }
    // Never copy the backup tree into itself, whatever the filters say.
    if (IsExcluded(entry) || IsInBackupTree(entry)) {
      BlankEntry(*this, i);
      continue;
    }
    char target[kPathBytes];
    if (!BackupPathOf(folder, entry, target)) {
      // Too long for a backup path: it can never be copied. Say so once and let it go.
      report(ERROR_FILENAME_EXCED_RANGE);
      BlankEntry(*this, i);
      continue;
    }
    if (!CreateBackupFolders(target)) {
      const DWORD code = GetLastError();
      NoteAttempt(entry, code ? code : ERROR_PATH_NOT_FOUND);
      continue;
    }
    const DWORD result = BackupFile(entry, target);
    // A file written during its copy failed at nothing: it is simply waiting again.
    NoteAttempt(entry, result == ERROR_FILE_NOT_FOUND || result == kSourceChangedDuringCopy ? 0 : result);
    if (result == 0 || result == ERROR_FILE_NOT_FOUND) {
      BlankEntry(*this, i);
    } else if (!IsPassingFailure(result)) {
      report(result);  // the entry stays pending; the drain goes on with the others
    }
  }
  if (!ListBusy) TakeOverIncoming(*this);
  RequestFileListRefresh();
}

void RunOnWorker(void (*job)()) {
  ResetEvent(JobDone());
  pendingJob = job;
}

bool WorkerJobRunning() { return jobRunning; }

bool WorkerJobPending() { return WaitForSingleObject(JobDone(), 0) != WAIT_OBJECT_0; }

bool EndWorkerJob(DWORD ms) {
  if (pendingJob.exchange(nullptr)) SetEvent(JobDone());  // not started: the day's archive stays as it is
  return WaitForSingleObject(JobDone(), ms) == WAIT_OBJECT_0;
}

DWORD WINAPI WorkerThread(LPVOID) {
  const HANDLE events[] = {WorkerWake, IncomingEvent()};
  for (;;) {
    SetEvent(WorkerIdle);
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    ResetEvent(WorkerIdle);
    // Tested only after the reset: a thread that raised ListBusy before has the list; the end of its
    // hold wakes the worker again for what was handed over meanwhile.
    if (ListBusy) continue;
    TakeOverIncoming(PendingFiles);
    if (woken != WAIT_OBJECT_0) continue;
    if (void (*job)() = pendingJob.exchange(nullptr)) {
      jobRunning = true;
      job();
      jobRunning = false;
      if (!pendingJob.load()) SetEvent(JobDone());
    }
    // Stop and Record: a wake-up does nothing more
    if (Mode == kModeActive) PendingFiles.BackupAll();
  }
}
