// The worker thread that drains the pending list into the backup tree, and its error box.
#pragma once

#include <windows.h>

#include "seam.h"

// Thread body started by StartEngine at the lowest normal priority. Signals WorkerIdle while it waits
// for WorkerWake; drains PendingFiles (BackupAll) when woken in Active mode. Never returns.
DWORD WINAPI WorkerThread(LPVOID);

// The one error box of the monitor, a seam so that tests count the boxes instead of pressing OK.
class BackupErrorBox {
 public:
  virtual ~BackupErrorBox() = default;
  virtual void Show(DWORD code) = 0;

  // The system's text for code, caption "Corvana", shown on the calling (worker) thread without an
  // owner window, so it never waits for the GUI thread.
  static BackupErrorBox& Real();
};

// Shows the error box in use.
void ShowBackupError(DWORD code);
