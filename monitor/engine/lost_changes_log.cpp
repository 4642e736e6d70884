#include "lost_changes_log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine.h"
#include "file_list_log.h"
#include "handles.h"
#include "last_attempts.h"
#include "locks.h"
#include "stored_text.h"
#include "unicode_text.h"
#include "user_text.h"

namespace {

const char kLogName[] = "missed.log";
const char kOldLogName[] = "missed.old";
const char kConvertedLogName[] = "missed.$$$";  // an earlier version's log in UTF-8, until it replaces it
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

// The bytes of a file of at most mostBytes; false when it is missing, larger or unreadable.
bool ReadSmallFile(const char* path, DWORD mostBytes, std::string* bytes) {
  UniqueFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > mostBytes) return false;
  bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!bytes->empty() && !ReadFile(file.get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()), &got, nullptr))
    return false;
  bytes->resize(got);
  return true;
}

// A log of an earlier version is in the ANSI code page without the mark: it is rewritten in UTF-8
// once, so that no file holds both. Through a file of its own, so that a failure leaves the old one.
void ConvertEarlierLog(const char* path) {
  std::string bytes;
  char converted[kPathBytes];
  if (!ReadSmallFile(path, 2 * kMostLogBytes, &bytes) || bytes.empty() || StartsWithUtf8Mark(bytes) ||
      !ConfigFolderFile(kConvertedLogName, converted))
    return;
  const std::string text = StoredTextBytes(TextOfStoredBytes(bytes));
  {
    UniqueFile file(CreateFileA(converted, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
      file.reset();
      DeleteFileA(converted);
      return;
    }
  }
  if (!MoveFileExA(converted, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) DeleteFileA(converted);
}

// Appends the line (ANSI, as the engine keeps its texts) in UTF-8; a new log starts with the mark.
void AppendLine(const char* text) {
  char path[kPathBytes], old[kPathBytes];
  if (!LostChangesLogPath(path) || !ConfigFolderFile(kOldLogName, old)) return;
  std::string line = Utf8FromWide(WideFromAnsi(std::string(text) + "\r\n"));
  ExclusiveLock held(logLock);
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (GetFileAttributesExA(path, GetFileExInfoStandard, &facts) && facts.nFileSizeLow > kMostLogBytes) {
    MoveFileExA(path, old, MOVEFILE_REPLACE_EXISTING);
  }
  ConvertEarlierLog(path);
  UniqueFile file(
      CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) {
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart == 0) line.insert(0, kUtf8Mark);
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

}  // namespace
