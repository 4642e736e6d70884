#include "watched_drives.h"

#include <cstring>

#include "engine.h"
#include "watcher.h"

bool IsWatchedDriveType(UINT type) {
  return type == DRIVE_REMOVABLE || type == DRIVE_FIXED || type == DRIVE_CDROM || type == DRIVE_RAMDISK;
}

void DrivesToWatch(const char* disks, char* letters) {
  int n = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (std::strchr(disks, letter)) continue;
    const char root[] = {letter, ':', '\\', 0};
    if (IsWatchedDriveType(GetDriveTypeA(root))) letters[n++] = letter;
  }
  letters[n] = 0;
}

void StartWatchers(const char* disks) {
  // Probing an empty floppy or card drive must not show a dialog; the setting stays for the process.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  if (!BackupRoot || BackupRoot[0] == 0) return;
  char letters[kMaxWatchers + 1];
  DrivesToWatch(disks, letters);
  for (const char* letter = letters; *letter && WatcherCount < kMaxWatchers; ++letter) {
    HANDLE thread =
        CreateThread(nullptr, 0, WatchDrive, reinterpret_cast<LPVOID>(static_cast<INT_PTR>(*letter)), 0, nullptr);
    if (thread) WatcherThreads[WatcherCount++] = thread;
  }
}
