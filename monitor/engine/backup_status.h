// "Why is this file not backed up?": the answer for one path from the monitor's live state: the rule
// that leaves it out, or that it waits (with the error of its last attempt), that it cannot be copied at
// all, or where and when its copy was made. The shell words it (backup_words.h).
#pragma once

#include <windows.h>

#include <string>

#include "engine.h"

enum class BackupStatus {
  kBackedUp,          // a copy is in the backup folder of today
  kPending,           // queued; lastError tells why the last attempt failed, if one did
  kNotBackedUpYet,    // passes every rule, but has not changed since it was watched
  kMissing,           // no such file (or a folder)
  kNoBackupFolder,    // no usable backup folder is configured: nothing is backed up
  kDriveNotWatched,   // its drive has no watcher (left out in the settings, or no medium at the start)
  kNetworkDrive,      // network drives are never watched
  kBackupTree,        // it lies in the backup folder or a dated folder beside it
  kFolderNotWatched,  // an excluded folder (rule) holds it
  kFileType,          // its type (rule) is excluded
  kFilePattern,       // a file pattern (rule) excludes it
  kPathTooLong,       // its path in the backup folder would pass the platform's longest path
  kNameRefused,       // the backup folder's file system refuses its name; lastError says how
};

struct BackupStatusReport {
  BackupStatus status = BackupStatus::kMissing;
  std::wstring rule;    // the folder, type or pattern that decided, as configured
  std::wstring copy;    // where the copy is or would be
  FILETIME copiedAt{};  // when the copy was made (kBackedUp)
  DWORD lastError = 0;  // the last attempt's error (kPending, kNameRefused), 0 when none failed
};

// The answer for path (a full path, as the user gives it). Takes the filter lock and the pending-list
// lock briefly; GUI thread.
BackupStatusReport BackupStatusOf(const std::wstring& path);
BackupStatusReport BackupStatusOf(const char* path);  // the ANSI form
