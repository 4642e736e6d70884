// The notice shown when a configured backup folder cannot be used (its canonical form and the rule of
// what it may be are shared with the configuration program: backup_folder_rule.h).
#pragma once

#include <string>

#include "backup_folder_rule.h"  // CanonicalBackupFolder
#include "seam.h"

// Tells the user that the configured backup folder cannot be used and nothing is backed up; a seam,
// so that tests see the notice instead of a box.
class BackupFolderNotice {
 public:
  virtual ~BackupFolderNotice() = default;
  virtual void Show(const std::wstring& folder) = 0;
  void Show(const char* folder);  // the ANSI form, for the tests

  // A message box with the product name as caption, shown from a thread of its own so that no thread
  // waits for it; at most one at a time.
  static BackupFolderNotice& Real();
};
