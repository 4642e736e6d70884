#include "backup_health.h"

#include "engine.h"
#include "locks.h"
#include "unicode_text.h"

namespace {

SRWLOCK healthLock = SRWLOCK_INIT;
BackupHealth health;

}  // namespace

BackupHealth CurrentBackupHealth() {
  SharedLock held(healthLock);
  return health;
}

void NoteDrainHealth(DWORD failure, const char* file, const char* folder, bool madeCopies) {
  // Looked at before the lock: it may touch the disk.
  const bool unreachable = failure != 0 && FolderOutOfReach(failure, folder);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ExclusiveLock held(healthLock);
  if (!failure)
    health.failingSince = FILETIME{};
  else if (!health.failure)
    health.failingSince = now;
  health.failure = failure;
  health.unreachable = unreachable;
  lstrcpynA(health.file, failure ? file : "", kPathBytes);
  lstrcpynA(health.folder, failure ? folder : "", kPathBytes);
  if (madeCopies) health.lastCopy = now;
  if (MainWnd) PostMessageA(MainWnd, kMsgHealthChanged, 0, 0);
}

void NoteDrainHealth(DWORD failure, const std::wstring& file, const std::wstring& folder, bool madeCopies) {
  std::string ansiFile, ansiFolder;
  AnsiFromWide(file, &ansiFile);
  AnsiFromWide(folder, &ansiFolder);
  NoteDrainHealth(failure, ansiFile.c_str(), ansiFolder.c_str(), madeCopies);
}

bool IsUnreachableFolder(DWORD failure) {
  switch (failure) {
    case ERROR_FILE_NOT_FOUND:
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

bool FolderOutOfReach(DWORD failure, const char* folder) {
  if (IsUnreachableFolder(failure)) return true;
  if (failure != ERROR_ACCESS_DENIED || !folder || !folder[0]) return false;
  // Denied inside the folder is a file's trouble; denied on the folder itself keeps every copy out.
  char pattern[kPathBytes + 2];
  const int n = wsprintfA(pattern, "%s", folder);
  if (n <= 0 || n + 2 >= static_cast<int>(sizeof pattern)) return false;
  lstrcpyA(pattern + n, pattern[n - 1] == '\\' ? "*" : "\\*");
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern, &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES;
  }
  const DWORD error = GetLastError();
  return error == ERROR_ACCESS_DENIED || IsUnreachableFolder(error);
}

bool IsDiskFull(DWORD failure) { return failure == ERROR_DISK_FULL || failure == ERROR_HANDLE_DISK_FULL; }
