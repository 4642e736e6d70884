#include "lost_changes_log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine.h"
#include "file_list_log.h"
#include "handles.h"
#include "last_attempts.h"
#include "user_text.h"

namespace {

const char kLogName[] = "missed.log";
const char kOldLogName[] = "missed.old";
constexpr DWORD kMostLogBytes = 32768;

SRWLOCK logLock = SRWLOCK_INIT;

void AppendLine(const char* line);

}  // namespace

bool LostChangesLogPath(char* out) { return ConfigFolderFile(kLogName, out); }

void FormatLostChangesLine(const SYSTEMTIME& local, char letter, char* out, int outBytes) {
  std::snprintf(out, static_cast<size_t>(outBytes), UserText(IDS_LOG_LOST_CHANGES).c_str(),
                MomentText(local, UserText(IDS_MOMENT_SECONDS)).c_str(), letter);
}

void FormatStuckFileLine(const SYSTEMTIME& local, const char* path, const char* reason, int attempts, char* out,
                         int outBytes) {
  std::snprintf(out, static_cast<size_t>(outBytes), UserText(IDS_LOG_STUCK_FILE).c_str(),
                MomentText(local, UserText(IDS_MOMENT_SECONDS)).c_str(), path, attempts, reason);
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
  AcquireSRWLockExclusive(&logLock);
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
  ReleaseSRWLockExclusive(&logLock);
}

}  // namespace
