#include "lost_changes_log.h"

#include <cstdio>
#include <cstring>

#include "engine.h"
#include "file_list_log.h"
#include "handles.h"

namespace {

const char kLogName[] = "missed.log";
const char kOldLogName[] = "missed.old";
constexpr DWORD kMostLogBytes = 32768;

SRWLOCK logLock = SRWLOCK_INIT;

}  // namespace

bool LostChangesLogPath(char* out) { return ConfigFolderFile(kLogName, out); }

void FormatLostChangesLine(const SYSTEMTIME& local, char letter, char* out, int outBytes) {
  const char* text = LanguageOffset == 0 ? "%02u.%02u.%04u %02u:%02u:%02u  Laufwerk %c: \xC4nderungen gingen verloren, "
                                           "das Laufwerk wird nach ihnen durchsucht"
                                         : "%04u-%02u-%02u %02u:%02u:%02u  Drive %c: changes were missed; the drive "
                                           "is being searched for them";
  if (LanguageOffset == 0) {
    std::snprintf(out, static_cast<size_t>(outBytes), text, local.wDay, local.wMonth, local.wYear, local.wHour,
                  local.wMinute, local.wSecond, letter);
  } else {
    std::snprintf(out, static_cast<size_t>(outBytes), text, local.wYear, local.wMonth, local.wDay, local.wHour,
                  local.wMinute, local.wSecond, letter);
  }
}

void NoteLostChanges(char letter) {
  char path[kPathBytes], old[kPathBytes];
  if (!LostChangesLogPath(path) || !ConfigFolderFile(kOldLogName, old)) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  char line[200];
  FormatLostChangesLine(now, letter, line, sizeof line - 2);
  lstrcatA(line, "\r\n");
  AcquireSRWLockExclusive(&logLock);
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (GetFileAttributesExA(path, GetFileExInfoStandard, &facts) && facts.nFileSizeLow > kMostLogBytes) {
    MoveFileExA(path, old, MOVEFILE_REPLACE_EXISTING);
  }
  UniqueFile file(
      CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) {
    DWORD written = 0;
    WriteFile(file.get(), line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  }
  ReleaseSRWLockExclusive(&logLock);
}
