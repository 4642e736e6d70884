#include "worker.h"

#include "engine.h"

void cFiles::BackupAll() {}

DWORD WINAPI WorkerThread(LPVOID) {
  for (;;) {
    SetEvent(WorkerIdle);
    WaitForSingleObject(WorkerWake, INFINITE);
  }
}

void ShowBackupError(DWORD) {}
void SetBackupErrorHandler(void (*)(DWORD)) {}
