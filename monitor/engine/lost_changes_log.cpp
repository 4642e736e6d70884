#include "lost_changes_log.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "engine.h"
#include "file_list_log.h"
#include "handles.h"
#include "last_attempts.h"
#include "locks.h"
#include "stored_text.h"
#include "unicode_text.h"
#include "user_text.h"
#include "wide_path.h"

namespace {

const char kLogName[] = "missed.log";
const char kOldLogName[] = "missed.old";
const char kConvertedLogName[] = "missed.$$$";  // an earlier version's log in UTF-8, until it replaces it
constexpr DWORD kMostLogBytes = 32768;

SRWLOCK logLock = SRWLOCK_INIT;

void AppendLine(const std::wstring& line);

// The line of format (ANSI, from the table) with path in place of its "%s" at pathSlot (0 or 1) and
// the other arguments as given: the path keeps every character the code page lacks.
constexpr char kPathMark = '\x01';
std::wstring WithPath(const std::string& line, const std::wstring& path) {
  std::wstring text = WideFromAnsi(line);
  const size_t at = text.find(static_cast<wchar_t>(kPathMark));
  if (at != std::wstring::npos) text.replace(at, 1, path);
  return text;
}

// The system's text for code on one line; the number when the system has none.
std::string ReasonText(DWORD code) {
  char reason[kPathBytes] = "";
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                      sizeof reason, nullptr))
    std::snprintf(reason, sizeof reason, "%lu", code);
  // The system's text ends with a line end of its own.
  for (char* p = reason; *p; ++p)
    if (*p == '\r' || *p == '\n') *p = ' ';
  for (size_t n = std::strlen(reason); n && reason[n - 1] == ' '; --n) reason[n - 1] = '\0';
  return reason;
}

// The paths that cannot be copied, upper case, with their codes. Under uncopiableLock.
SRWLOCK uncopiableLock = SRWLOCK_INIT;
std::map<std::wstring, DWORD>& Uncopiable() {
  static auto* paths = new std::map<std::wstring, DWORD>;  // never destroyed: any thread may still ask
  return *paths;
}

std::wstring Key(const std::wstring& path) {
  std::wstring key = path;
  if (!key.empty()) CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

}  // namespace

bool LostChangesLogPath(char* out) { return ConfigFolderFile(kLogName, out); }

void FormatLostChangesLine(const SYSTEMTIME& local, char letter, char* out, int outBytes) {
  std::snprintf(out, static_cast<size_t>(outBytes), UserText(IDS_LOG_LOST_CHANGES).c_str(),
                MomentText(local, UserText(IDS_MOMENT_SECONDS)).c_str(), letter);
}

std::wstring FormatStuckFileLine(const SYSTEMTIME& local, const std::wstring& path, const std::string& reason,
                                 int attempts) {
  char line[3 * kPathBytes];
  const char mark[] = {kPathMark, 0};
  std::snprintf(line, sizeof line, UserText(IDS_LOG_STUCK_FILE).c_str(),
                MomentText(local, UserText(IDS_MOMENT_SECONDS)).c_str(), mark, attempts, reason.c_str());
  return WithPath(line, path);
}

std::wstring FormatUncopiableFileLine(const SYSTEMTIME& local, const std::wstring& path, const std::string& reason) {
  char line[3 * kPathBytes];
  const char mark[] = {kPathMark, 0};
  std::snprintf(line, sizeof line, UserText(IDS_LOG_UNCOPIABLE_FILE).c_str(),
                MomentText(local, UserText(IDS_MOMENT_SECONDS)).c_str(), mark, reason.c_str());
  return WithPath(line, path);
}

void NoteStuckFile(const std::wstring& path, DWORD code) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  AppendLine(FormatStuckFileLine(now, path, ReasonText(code), kStuckAttempts));
}

void NoteStuckFile(const char* path, DWORD code) { NoteStuckFile(WideFromAnsi(path), code); }

void NoteUncopiableFile(const std::wstring& path, DWORD code) {
  {
    ExclusiveLock held(uncopiableLock);
    if (!Uncopiable().emplace(Key(path), code).second) return;  // said once
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  AppendLine(FormatUncopiableFileLine(now, path, ReasonText(code)));
}

DWORD UncopiableFileError(const std::wstring& path) {
  SharedLock held(uncopiableLock);
  const auto found = Uncopiable().find(Key(path));
  return found == Uncopiable().end() ? 0 : found->second;
}

void NoteLostChanges(char letter) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char line[200];
  FormatLostChangesLine(now, letter, line, sizeof line);
  AppendLine(WideFromAnsi(line));
}

void NoteLookLine(const std::wstring& line) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  AppendLine(WideFromAnsi(MomentText(now, UserText(IDS_MOMENT_SECONDS))) + L"  " + line);
}

namespace {

// A log of an earlier version is in the ANSI code page without the mark: it is rewritten in UTF-8
// once, so that no file holds both. Through a file of its own, so that a failure leaves the old one.
void ConvertEarlierLog(const char* path) {
  std::string bytes;
  char converted[kPathBytes];
  if (!ReadSmallFile(WideFromAnsi(path), 2 * kMostLogBytes, &bytes) || bytes.empty() || StartsWithUtf8Mark(bytes) ||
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

// Appends the line in UTF-8; a new log starts with the mark.
void AppendLine(const std::wstring& text) {
  char path[kPathBytes], old[kPathBytes];
  if (!LostChangesLogPath(path) || !ConfigFolderFile(kOldLogName, old)) return;
  std::string line = Utf8FromWide(text + L"\r\n");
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
