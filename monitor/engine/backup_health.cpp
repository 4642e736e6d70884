#include "backup_health.h"

#include "engine.h"
#include "locks.h"

namespace {

SRWLOCK healthLock = SRWLOCK_INIT;
BackupHealth health;

}  // namespace

BackupHealth CurrentBackupHealth() {
  SharedLock held(healthLock);
  return health;
}

void NoteDrainHealth(DWORD failure, const char* file, const char* folder, bool madeCopies) {
  {
    ExclusiveLock held(healthLock);
    health.failure = failure;
    lstrcpynA(health.file, failure ? file : "", kPathBytes);
    lstrcpynA(health.folder, failure ? folder : "", kPathBytes);
    if (madeCopies) GetSystemTimeAsFileTime(&health.lastCopy);
  }
  if (MainWnd) PostMessageA(MainWnd, kMsgHealthChanged, 0, 0);
}

bool IsUnreachableFolder(DWORD failure) {
  switch (failure) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETNAME_DELETED:
      return true;
    default:
      return false;
  }
}

bool IsDiskFull(DWORD failure) { return failure == ERROR_DISK_FULL || failure == ERROR_HANDLE_DISK_FULL; }
