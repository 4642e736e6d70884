// The configured backup folder in the one form by which the monitor tells the backup tree apart, and
// the notice shown when a configured folder cannot be used.
#pragma once

#include "seam.h"

// Brings a configured backup folder (environment variables already expanded) to its canonical form in
// out (kPathBytes): the full path, "." and ".." resolved, every separator a single backslash, short
// names replaced by long ones as far as the folder exists already (on a drive, not on a share), no
// trailing backslash (a drive root keeps its "X:\"). False, with out empty, when the folder is not a full path
// ("X:\..." or
// "\\server\share..."), holds a character that no folder name can hold, or does not fit.
bool CanonicalBackupFolder(const char* configured, char* out);

// Tells the user that the configured backup folder cannot be used and nothing is backed up; a seam,
// so that tests see the notice instead of a box.
class BackupFolderNotice {
 public:
  virtual ~BackupFolderNotice() = default;
  virtual void Show(const char* folder) = 0;

  // A message box with the product name as caption, shown from a thread of its own so that no thread
  // waits for it; at most one at a time.
  static BackupFolderNotice& Real();
};
