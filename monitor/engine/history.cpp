#include "history.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "file_list_log.h"
#include "handles.h"
#include "locks.h"
#include "paths.h"
#include "stored_text.h"
#include "unicode_text.h"

namespace {

const char kFileName[] = "history.log";
const char kOldFileName[] = "history.old.log";
constexpr size_t kMostUnwritten = 200000;

struct KindName {
  HistoryKind kind;
  const char* name;
};
// The words of the file: they stay as they are, whatever the shell calls them.
constexpr KindName kKindNames[] = {{HistoryKind::kCopy, "copy"},
                                   {HistoryKind::kFailure, "failure"},
                                   {HistoryKind::kArchive, "archive"},
                                   {HistoryKind::kLook, "look"},
                                   {HistoryKind::kRestore, "restore"}};

// Two locks: the recorders only ever take the first, for a push; the file is written under the second.
SRWLOCK queueLock = SRWLOCK_INIT;
SRWLOCK fileLock = SRWLOCK_INIT;

struct Memory {
  std::vector<HistoryEvent> unwritten;
  std::deque<HistoryEvent> shown;
};
Memory& State() {
  static auto* state = new Memory;  // lives as long as the worker
  return *state;
}

void Show(Memory& state, const HistoryEvent& event) {
  state.shown.push_back(event);
  if (state.shown.size() > kHistoryShown) state.shown.pop_front();
}

}  // namespace

std::string HistoryLine(const HistoryEvent& event) {
  SYSTEMTIME t{};
  FileTimeToSystemTime(&event.when, &t);
  const char* name = "copy";
  for (const KindName& k : kKindNames)
    if (k.kind == event.kind) name = k.name;
  char head[96];
  std::snprintf(head, sizeof head, "%04u-%02u-%02uT%02u:%02u:%02uZ\t%s\t%lu\t%llu\t", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond, name, static_cast<unsigned long>(event.code),
                static_cast<unsigned long long>(event.value));
  return head + event.path;
}

bool ParseHistoryLine(const std::string& line, HistoryEvent* event) {
  unsigned year, month, day, hour, minute, second;
  char name[16];
  unsigned long code;
  unsigned long long value;
  int used = 0;
  if (std::sscanf(line.c_str(), "%4u-%2u-%2uT%2u:%2u:%2uZ\t%15[a-z]\t%lu\t%llu\t%n", &year, &month, &day, &hour,
                  &minute, &second, name, &code, &value, &used) != 9 ||
      used == 0)
    return false;
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  HistoryEvent parsed;
  if (!SystemTimeToFileTime(&t, &parsed.when)) return false;
  bool known = false;
  for (const KindName& k : kKindNames)
    if (std::strcmp(k.name, name) == 0) {
      parsed.kind = k.kind;
      known = true;
    }
  if (!known) return false;
  parsed.code = static_cast<DWORD>(code);
  parsed.value = value;
  parsed.path = line.substr(static_cast<size_t>(used));
  *event = std::move(parsed);
  return true;
}

bool AppendHistoryFile(const char* file, const char* old, const std::vector<HistoryEvent>& events, uint64_t mostBytes) {
  if (events.empty()) return true;
  std::string text;
  for (const HistoryEvent& event : events) text += HistoryLine(event) + "\r\n";
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (GetFileAttributesExA(file, GetFileExInfoStandard, &facts)) {
    const uint64_t size = (static_cast<uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
    if (size + text.size() > mostBytes && size > 0) MoveFileExA(file, old, MOVEFILE_REPLACE_EXISTING);
  }
  UniqueFile out(
      CreateFileA(file, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return false;
  // A new file starts with the mark; one of an earlier version, UTF-8 without it, goes on as it is.
  LARGE_INTEGER size{};
  if (GetFileSizeEx(out.get(), &size) && size.QuadPart == 0) text.insert(0, kUtf8Mark);
  DWORD written = 0;
  return WriteFile(out.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

std::vector<HistoryEvent> ReadHistoryFiles(const char* old, const char* file, size_t most) {
  std::deque<HistoryEvent> kept;
  for (const char* name : {old, file}) {
    std::string text;
    // Not ours, or not readable in one piece.
    if (!ReadSmallFile(WideFromAnsi(name), 4 * kHistoryFileBytes, &text) || text.empty()) continue;
    size_t start = StartsWithUtf8Mark(text) ? kUtf8MarkBytes : 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      HistoryEvent event;
      if (ParseHistoryLine(line, &event)) {
        kept.push_back(std::move(event));
        if (kept.size() > most) kept.pop_front();
      }
      start = end + 1;
    }
  }
  return std::vector<HistoryEvent>(kept.begin(), kept.end());
}

void RecordHistory(HistoryKind kind, DWORD code, uint64_t value, const char* path) {
  RecordHistory(kind, code, value, WideFromAnsi(path ? path : ""));
}

void RecordHistory(HistoryKind kind, DWORD code, uint64_t value, const std::wstring& path) {
  HistoryEvent event;
  GetSystemTimeAsFileTime(&event.when);
  event.kind = kind;
  event.code = code;
  event.value = value;
  event.path = Utf8FromWide(path);
  ExclusiveLock held(queueLock);
  Memory& state = State();
  // Without the quiet tick that writes them (a program that only drains), the file misses the excess.
  if (state.unwritten.size() < kMostUnwritten) state.unwritten.push_back(event);
  Show(state, event);
}

void FlushHistory() {
  std::vector<HistoryEvent> batch;
  {
    ExclusiveLock held(queueLock);
    batch.swap(State().unwritten);
  }
  if (batch.empty()) return;
  char file[kPathBytes], old[kPathBytes];
  if (!ConfigFolderFile(kFileName, file) || !ConfigFolderFile(kOldFileName, old)) return;
  ExclusiveLock held(fileLock);
  AppendHistoryFile(file, old, batch, kHistoryFileBytes);
}

void LoadHistory() {
  char file[kPathBytes], old[kPathBytes];
  if (!ConfigFolderFile(kFileName, file) || !ConfigFolderFile(kOldFileName, old)) return;
  std::vector<HistoryEvent> earlier;
  {
    SharedLock held(fileLock);
    earlier = ReadHistoryFiles(old, file, kHistoryShown);
  }
  ExclusiveLock held(queueLock);
  Memory& state = State();
  // What this run recorded so far goes after what earlier runs wrote.
  state.shown.insert(state.shown.begin(), earlier.begin(), earlier.end());
  while (state.shown.size() > kHistoryShown) state.shown.pop_front();
}

std::vector<HistoryEvent> RecentHistory() {
  SharedLock held(queueLock);
  return std::vector<HistoryEvent>(State().shown.begin(), State().shown.end());
}
