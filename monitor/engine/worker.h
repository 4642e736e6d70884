// The worker thread that drains the pending list into the backup tree, and its error box.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "seam.h"

// Thread body started by StartEngine at the lowest normal priority. Signals WorkerIdle while it waits
// for WorkerWake or for changes handed over by the watchers; takes those over into PendingFiles while
// nobody else holds it, and drains it (BackupAll) when woken in Active mode. Never returns.
DWORD WINAPI WorkerThread(LPVOID);

// The drain that runs: entries gone through and entries there at its start; false while none runs.
bool DrainProgress(int32_t* done, int32_t* total);

// The one error box of the monitor, a seam so that tests count the boxes instead of pressing OK.
class BackupErrorBox {
 public:
  virtual ~BackupErrorBox() = default;
  virtual void Show(DWORD code) = 0;
  // For a file of a drain: the real box also names the file and the backup folder and says what to do.
  virtual void Show(DWORD code, const char* file, const char* folder) {
    (void)file;
    (void)folder;
    Show(code);
  }

  // The system's text for code, caption "Corvana", without an owner window, shown from a thread of its
  // own so that neither the worker nor the GUI thread waits for it. At most one is open at a time: a
  // failure while one is open shows nothing more.
  static BackupErrorBox& Real();
};

// True while the real box is open.
bool ErrorBoxOpen();

// Words the real box for a file of a drain: out gets the system's text for code, the file, the backup
// folder and what to do, in the user's language. The engine has no words of its own: the shell hands
// them over once, before StartEngine; without them the box shows the system's text alone.
using BackupErrorWords = void (*)(DWORD code, const char* systemText, const char* file, const char* folder, char* out,
                                  size_t outBytes);
void SetBackupErrorWords(BackupErrorWords words);
// The text of the real box: for a file of a drain the words handed over, else the system's text for
// code alone.
std::string BackupErrorBoxText(DWORD code, const char* file, const char* folder);

// Shows the error box in use.
void ShowBackupError(DWORD code);
void ShowBackupError(DWORD code, const char* file, const char* folder);
// The same for wide paths; the box words them in the code page ('?' for what it lacks).
void ShowBackupError(DWORD code, const std::wstring& file, const std::wstring& folder);

// Has the worker run job (one at a time; a later request before it ran replaces it) at its next wake-up,
// in any mode, before it drains: the job runs without the pending list held, yet never alongside a
// drain, and a drain that comes due meanwhile follows it. The compression of the backup tree is such a
// job. Any thread; the caller wakes the worker (WorkerWake).
void RunOnWorker(void (*job)());
// True while a job waits for the worker or runs.
bool WorkerJobPending();
// True while a job runs.
bool WorkerJobRunning();
// The end of the program: a job that has not started is dropped; one that runs is waited for, up to
// ms. True when none is left.
bool EndWorkerJob(DWORD ms);
