// "Why is this file not backed up?": the answer for one path from the monitor's live state: the rule
// that leaves it out, or that it waits (with the error of its last attempt), that it cannot be copied at
// all, or where and when its copy was made. The shell words it (backup_words.h).
#pragma once

#include <windows.h>

#include <string>

#include "engine.h"
#include "status_judgement.h"

enum class BackupStatus {
  kBackedUp,          // a copy with its time and size is in the backup folder of today
  kBackedUpEarlier,   // a copy with its time and size is in a dated folder or an archive (copy)
  kPending,           // queued; lastError tells why the last attempt failed, if one did
  kNotBackedUpYet,    // passes every rule, has no copy, and no look will hand it over
  kCopyOutdated,      // its newest copy (copy, copiedAt) is older, and no look will hand it over
  kChangedInStop,     // written in Stop mode (changedAt), when changes are not backed up
  kAwaitingLook,      // arrived or changed unseen; the next look (scanMinutes, 0: at the next start) hands it over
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
  std::wstring rule;        // the folder, type or pattern that decided, as configured
  std::wstring copy;        // where the copy is or would be
  FILETIME copiedAt{};      // when the copy was made (kBackedUp, kCopyOutdated; zero when unknown)
  FILETIME changedAt{};     // the file's last-write time (kChangedInStop)
  int32_t scanMinutes = 0;  // kAwaitingLook: minutes between the looks, 0 when only a start looks
  DWORD lastError = 0;      // the last attempt's error (kPending, kNameRefused), 0 when none failed
};

// The answer for path (a full path, as the user gives it), compared with newest, its newest copy
// wherever it lies (the versions window finds them all). Takes the filter lock and the pending-list
// lock briefly and reads the drive's record of its last look; GUI thread.
BackupStatusReport BackupStatusOf(const std::wstring& path, const NewestCopy& newest);
// The same, with the copy in the current backup folder as the only one known.
BackupStatusReport BackupStatusOf(const std::wstring& path);
BackupStatusReport BackupStatusOf(const char* path);  // the ANSI form
