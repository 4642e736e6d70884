// The worker thread that drains the pending list into the backup tree, and its error box.
#pragma once

#include <windows.h>

// Thread body started by StartEngine at the lowest normal priority. Signals WorkerIdle while it waits
// for WorkerWake; drains PendingFiles (BackupAll) when woken in Active mode. Never returns.
DWORD WINAPI WorkerThread(LPVOID);

// The one error box of the monitor: the system's text for code, caption "Corvana", shown on the
// calling (worker) thread without an owner window, so it never waits for the GUI thread.
void ShowBackupError(DWORD code);
// The same for a file of a drain: the text also names the file and the backup folder and says what
// to do.
void ShowBackupError(DWORD code, const char* file, const char* folder);

// Replaces the error box (tests count the boxes instead of pressing OK); nullptr restores it.
void SetBackupErrorHandler(void (*handler)(DWORD code));
