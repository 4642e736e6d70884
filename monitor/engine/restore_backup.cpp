// What a restore at the original place keeps first: the one-file restore's rule (the versions
// window's), through the writer, never during a drain of this or another process.
#include <windows.h>

#include "backup_tree_guard.h"
#include "backup_writer.h"
#include "drive_mark.h"
#include "engine.h"
#include "restore_run.h"
#include "wide_path.h"

bool BackUpBeforeRestoring(const std::wstring& path) {
  if (GetFileAttributesW(WidePath(path).ForPlatform().c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  PendingListHold hold;   // no drain meanwhile: both shift the versions
  BackupTreeGuard guard;  // nor one of a monitor running beside this program
  const std::wstring& folder = ChooseBackupFolder();
  std::wstring target;
  if (!BackupPathOf(folder, path, &target)) return false;
  if (SameFileContent(path, target)) return true;
  bool foldersMade = false;
  if (!CreateBackupFolders(target, &foldersMade)) return false;
  MarkDriveFolder(folder, target, foldersMade);
  return BackupFile(path, target) == 0;
}
