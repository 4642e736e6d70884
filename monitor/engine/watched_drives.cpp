#include "watched_drives.h"

#include <cstring>

#include "engine.h"
#include "handles.h"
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

HANDLE NewWatcher(char letter) {
  return CreateThread(nullptr, 0, WatchDrive, reinterpret_cast<LPVOID>(static_cast<INT_PTR>(letter)), 0, nullptr);
}

bool StartWatcherThread(char letter) {
  if (WatcherCount >= kMaxWatchers) return false;
  HANDLE thread = NewWatcher(letter);
  if (!thread) return false;
  WatcherThreads[WatcherCount++] = thread;
  return true;
}

// Whether the watcher in slot i (the slot of watchedLetters[i]) is still running: one whose drive had
// no medium at its start has ended.
bool WatcherRuns(size_t i) {
  return static_cast<int32_t>(i) < WatcherCount && WatcherThreads[i] &&
         WaitForSingleObject(WatcherThreads[i], 0) == WAIT_TIMEOUT;
}

}  // namespace

const char* WatchedLetters() { return watchedLetters; }

void LiveWatchedLetters(char* letters) {
  size_t n = 0;
  for (size_t i = 0; watchedLetters[i]; ++i) {
    if (WatcherRuns(i)) letters[n++] = watchedLetters[i];
  }
  letters[n] = 0;
}

bool StartWatcherFor(char letter) {
  if (BackupRootPath.empty()) return false;
  if (letter < 'A' || letter > 'Z' || std::strchr(lastDisks, letter)) return false;
  const char root[] = {letter, ':', '\\', 0};
  if (!IsWatchedDriveType(GetDriveTypeA(root))) return false;
  if (const char* known = std::strchr(watchedLetters, letter)) {
    // A drive that had no medium at the start has a watcher that ended: it gets a new one.
    const size_t slot = static_cast<size_t>(known - watchedLetters);
    if (WatcherRuns(slot) || static_cast<int32_t>(slot) >= WatcherCount) return false;
    if (GetFileAttributesA(root) == INVALID_FILE_ATTRIBUTES) return false;  // still no medium
    HANDLE thread = NewWatcher(letter);
    if (!thread) return false;
    UniqueHandle ended(WatcherThreads[slot]);
    WatcherThreads[slot] = thread;
    return true;
  }
  if (!StartWatcherThread(letter)) return false;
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
  if (BackupRootPath.empty()) return;
  char letters[kMaxWatchers + 1];
  DrivesToWatch(disks, letters);
  int n = 0;
  for (const char* letter = letters; *letter; ++letter) {
    if (StartWatcherThread(*letter)) watchedLetters[n++] = *letter;
  }
  watchedLetters[n] = 0;
}
