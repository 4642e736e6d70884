#include "lost_changes_log.h"

#include <cstdio>
#include <cstring>

#include "engine.h"
#include "path_chars.h"
#include "file_list_log.h"
#include "handles.h"

namespace {

const char kLogName[] = "missed.log";
const char kOldLogName[] = "missed.old";
constexpr DWORD kMostLogBytes = 32768;

CRITICAL_SECTION* LogLock() {
  static CRITICAL_SECTION lock;
  static const bool ready = (InitializeCriticalSection(&lock), true);
  (void)ready;
  return &lock;
}

bool BesideFileList(const char* name, char* out) {
  char log[kPathBytes];
  if (!FileListLogPath(log)) return false;
  char* slash = const_cast<char*>(LastChar(log, '\\'));
  if (!slash || static_cast<size_t>(slash + 1 - log) + std::strlen(name) + 1 > static_cast<size_t>(kPathBytes)) {
    return false;
  }
  std::strcpy(slash + 1, name);
  std::strcpy(out, log);
  return true;
}

}  // namespace

bool LostChangesLogPath(char* out) { return BesideFileList(kLogName, out); }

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
  if (!LostChangesLogPath(path) || !BesideFileList(kOldLogName, old)) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  char line[200];
  FormatLostChangesLine(now, letter, line, sizeof line - 2);
  lstrcatA(line, "\r\n");
  EnterCriticalSection(LogLock());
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
  LeaveCriticalSection(LogLock());
}
