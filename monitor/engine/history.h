// What the monitor did, for the history window: copies made, copies that failed and why, daily
// archives, looks for missed changes, restores. Any thread records; the events wait in memory and the
// GUI thread's quiet tick writes them to a UTF-8 file in the configuration folder in batches, so a
// drain never waits for the file. The file
// is bounded: when it grows past kHistoryFileBytes it becomes the old part (one only) and a new one
// starts. Events are codes and values; the shell words them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

enum class HistoryKind : int {
  kCopy = 1,     // path copied
  kFailure = 2,  // path not copied; code is the error; value kFolderFailure: path is the backup folder,
                 // which failed every copy
  kArchive = 3,  // the daily archive run; code is its result, path the backup folder
  kLook = 4,     // a look for missed changes; path is the drive ("C:"), value the files looked at,
                 // code the files it found changed
  kRestore = 5,  // a version written back to path; code 0, or the error
};

constexpr uint64_t kFolderFailure = 1;

struct HistoryEvent {
  FILETIME when{};  // UTC
  HistoryKind kind = HistoryKind::kCopy;
  DWORD code = 0;
  uint64_t value = 0;
  std::string path;  // UTF-8, as history.log holds it
};

constexpr uint64_t kHistoryFileBytes = 512 * 1024;
// The events kept in memory for the window.
constexpr size_t kHistoryShown = 2000;

// Records an event of now. Cheap: a lock held for a push. Any thread.
void RecordHistory(HistoryKind kind, DWORD code, uint64_t value, const std::wstring& path);
void RecordHistory(HistoryKind kind, DWORD code, uint64_t value, const char* path);  // an ANSI path
// Writes the recorded events to the file (rotating it when due). Any thread; not under the pending
// list's lock.
void FlushHistory();
// Reads what earlier runs wrote, for the window; at the start, before the worker runs.
void LoadHistory();
// The last events, oldest first (at most kHistoryShown).
std::vector<HistoryEvent> RecentHistory();

// The file's parts, for tests: a line of the file (UTF-8, without its line end), and back.
std::string HistoryLine(const HistoryEvent& event);
bool ParseHistoryLine(const std::string& line, HistoryEvent* event);
// Appends events to file, first moving a file grown past mostBytes to old (replacing it). False when
// the file could not be written.
bool AppendHistoryFile(const char* file, const char* old, const std::vector<HistoryEvent>& events, uint64_t mostBytes);
// The events of old and then file, at most most of the newest, oldest first; unreadable lines skipped.
std::vector<HistoryEvent> ReadHistoryFiles(const char* old, const char* file, size_t most);
