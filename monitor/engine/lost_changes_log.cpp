#include "lost_changes_log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine.h"
#include "file_list_log.h"
#include "handles.h"
#include "last_attempts.h"
#include "local_time.h"
#include "locks.h"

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

namespace {

// The date and time at the start of a line, in the user's language's order.
int FormatMoment(const SYSTEMTIME& local, char* out, int outBytes) {
  return FixedMomentText(local, LanguageOffset == 0, true, out, static_cast<size_t>(outBytes));
}

void AppendLine(const char* line);

}  // namespace

void FormatStuckFileLine(const SYSTEMTIME& local, const char* path, const char* reason, int attempts, char* out,
                         int outBytes) {
  char moment[32];
  FormatMoment(local, moment, sizeof moment);
  std::snprintf(out, static_cast<size_t>(outBytes),
                LanguageOffset == 0 ? "%s  %s: nach %d Versuchen nicht gesichert: %s"
                                    : "%s  %s: not backed up after %d attempts: %s",
                moment, path, attempts, reason);
}

void NoteStuckFile(const char* path, DWORD code) {
  char reason[kPathBytes] = "";
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                      sizeof reason, nullptr))
    std::snprintf(reason, sizeof reason, "%lu", code);
  // The system's text ends with a line end of its own.
  for (char* p = reason; *p; ++p)
    if (*p == '\r' || *p == '\n') *p = ' ';
  for (size_t n = std::strlen(reason); n && reason[n - 1] == ' '; --n) reason[n - 1] = '\0';
  SYSTEMTIME now;
  GetLocalTime(&now);
  char line[3 * kPathBytes];
  FormatStuckFileLine(now, path, reason, kStuckAttempts, line, sizeof line);
  AppendLine(line);
}

void NoteLostChanges(char letter) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char line[200];
  FormatLostChangesLine(now, letter, line, sizeof line);
  AppendLine(line);
}

namespace {

void AppendLine(const char* text) {
  char path[kPathBytes], old[kPathBytes];
  if (!LostChangesLogPath(path) || !ConfigFolderFile(kOldLogName, old)) return;
  std::string line = std::string(text) + "\r\n";
  ExclusiveLock held(logLock);
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (GetFileAttributesExA(path, GetFileExInfoStandard, &facts) && facts.nFileSizeLow > kMostLogBytes) {
    MoveFileExA(path, old, MOVEFILE_REPLACE_EXISTING);
  }
  UniqueFile file(
      CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) {
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

}  // namespace
