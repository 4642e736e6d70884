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

namespace {

char watchedLetters[kMaxWatchers + 1] = "";
char lastDisks[kConfigValueBytes] = "";

bool StartWatcherThread(char letter) {
  if (WatcherCount >= kMaxWatchers) return false;
  HANDLE thread =
      CreateThread(nullptr, 0, WatchDrive, reinterpret_cast<LPVOID>(static_cast<INT_PTR>(letter)), 0, nullptr);
  if (!thread) return false;
  WatcherThreads[WatcherCount++] = thread;
  return true;
}

}  // namespace

const char* WatchedLetters() { return watchedLetters; }

bool StartWatcherFor(char letter) {
  if (!BackupRoot || BackupRoot[0] == 0) return false;
  if (letter < 'A' || letter > 'Z' || std::strchr(watchedLetters, letter) || std::strchr(lastDisks, letter)) {
    return false;
  }
  const char root[] = {letter, ':', '\\', 0};
  if (!IsWatchedDriveType(GetDriveTypeA(root)) || !StartWatcherThread(letter)) return false;
  const size_t n = std::strlen(watchedLetters);
  watchedLetters[n] = letter;
  watchedLetters[n + 1] = 0;
  return true;
}

void StartWatchers(const char* disks) {
  // Probing an empty floppy or card drive must not show a dialog; the setting stays for the process.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  lstrcpynA(lastDisks, disks, sizeof lastDisks);
  watchedLetters[0] = 0;
  if (!BackupRoot || BackupRoot[0] == 0) return;
  char letters[kMaxWatchers + 1];
  DrivesToWatch(disks, letters);
  int n = 0;
  for (const char* letter = letters; *letter; ++letter) {
    if (StartWatcherThread(*letter)) watchedLetters[n++] = *letter;
  }
  watchedLetters[n] = 0;
}
