// What a restore at the original place keeps first: the one-file restore's rule (the versions
// window's), through the writer, which is ANSI until it is converted.
#include <windows.h>

#include "backup_writer.h"
#include "drive_mark.h"
#include "engine.h"
#include "restore_run.h"
#include "unicode_text.h"
#include "wide_path.h"

bool BackUpBeforeRestoring(const std::wstring& path) {
  if (GetFileAttributesW(WidePath(path).ForPlatform().c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  std::string original;
  if (!AnsiFromWide(path, &original)) return false;  // merge: wide (the writer cannot name it yet)
  PendingListHold hold;                              // no drain meanwhile: both shift the versions
  const char* folder = ChooseBackupFolder();
  char target[kPathBytes];
  if (!BackupPathOf(folder, original.c_str(), target)) return false;  // merge: wide
  if (SameFileContent(path, WideFromAnsi(target))) return true;
  bool foldersMade = false;
  if (!CreateBackupFolders(target, &foldersMade)) return false;  // merge: wide
  MarkDriveFolder(folder, target, foldersMade);
  return BackupFile(original.c_str(), target) == 0;  // merge: wide
}
