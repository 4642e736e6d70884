#include "backup_writer.h"

#include "engine.h"

const char* ChooseBackupFolder() { return BackupRoot ? BackupRoot : ""; }
bool BackupPathOf(const char*, const char*, char* target) {
  target[0] = '\0';
  return false;
}
bool CreateBackupFolders(const char*) { return false; }
DWORD BackupFile(const char*, const char*) { return ERROR_CALL_NOT_IMPLEMENTED; }
WriterPlatform& CurrentWriterPlatform() {
  static WriterPlatform platform = DefaultWriterPlatform();
  return platform;
}
WriterPlatform DefaultWriterPlatform() { return WriterPlatform{}; }
