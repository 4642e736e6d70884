#include "backup_health.h"

#include <cstdio>

#include "engine.h"

namespace {

SRWLOCK healthLock = SRWLOCK_INIT;
BackupHealth health;

}  // namespace

BackupHealth CurrentBackupHealth() {
  AcquireSRWLockShared(&healthLock);
  BackupHealth copy = health;
  ReleaseSRWLockShared(&healthLock);
  return copy;
}

void NoteDrainHealth(DWORD failure, const char* file, const char* folder, bool madeCopies) {
  // Looked at before the lock: it may touch the disk.
  const bool unreachable = failure != 0 && FolderOutOfReach(failure, folder);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  AcquireSRWLockExclusive(&healthLock);
  if (!failure)
    health.failingSince = FILETIME{};
  else if (!health.failure)
    health.failingSince = now;
  health.failure = failure;
  health.unreachable = unreachable;
  lstrcpynA(health.file, failure ? file : "", kPathBytes);
  lstrcpynA(health.folder, failure ? folder : "", kPathBytes);
  if (madeCopies) health.lastCopy = now;
  ReleaseSRWLockExclusive(&healthLock);
  if (MainWnd) PostMessageA(MainWnd, kMsgHealthChanged, 0, 0);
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

void FormatBackupErrorText(DWORD code, const char* systemText, const char* file, const char* folder, int languageOffset,
                           char* out, size_t outBytes) {
  const bool german = languageOffset == 0;
  const char* advice;
  if (IsUnreachableFolder(code)) {
    advice = german ? "Schlie\xDF"
                      "en Sie das Laufwerk des Sicherungsordners an oder w\xE4hlen Sie in der Konfiguration einen "
                      "anderen Ordner. Die Datei bleibt in der Liste und wird beim n\xE4"
                      "chsten Versuch kopiert."
                    : "Connect the drive of the backup folder, or choose another folder in the configuration. The "
                      "file stays in the list and is copied at the next attempt.";
  } else if (IsDiskFull(code)) {
    advice = german ? "Schaffen Sie Platz auf dem Sicherungslaufwerk oder w\xE4hlen Sie in der Konfiguration einen "
                      "anderen Ordner. Die Datei bleibt in der Liste und wird beim n\xE4"
                      "chsten Versuch kopiert."
                    : "Make room on the backup drive, or choose another folder in the configuration. The file stays "
                      "in the list and is copied at the next attempt.";
  } else if (code == ERROR_FILENAME_EXCED_RANGE) {
    // Such a file can never be copied: the worker lets it go.
    advice = german ? "Ihr Pfad w\xE4re im Sicherungsordner zu lang. W\xE4hlen Sie einen k\xFCrzeren Sicherungsordner "
                      "oder einen k\xFCrzeren Pfad f\xFCr die Datei; sie wird nicht gesichert."
                    : "Its path would be too long in the backup folder. Choose a shorter backup folder or a shorter "
                      "path for the file; it is not backed up.";
  } else {
    advice = german ? "Die Datei bleibt in der Liste und wird beim n\xE4"
                      "chsten Versuch wieder kopiert."
                    : "The file stays in the list and is tried again at the next attempt.";
  }
  std::snprintf(out, outBytes,
                german ? "%s\r\n\r\nDatei: %s\r\nSicherungsordner: %s\r\n\r\n%s"
                       : "%s\r\n\r\nFile: %s\r\nBackup folder: %s\r\n\r\n%s",
                systemText, file, folder, advice);
}
