// "missed.log" beside "files.log": a short record, for the user, of the moments a watcher lost
// changes (and a catch-up scan looked for them), and of files that could not be backed up again and
// again, or cannot be copied at all.
#pragma once

#include <windows.h>

#include <string>

// Appends a dated line for drive letter, in the user's language. A log past a few dozen kilobytes
// starts again, its older half kept as "missed.old". Any thread; failures are silent.
void NoteLostChanges(char letter);

// Appends line (what a look could not judge, from LookNoteLines) with the moment in front. Any thread.
void NoteLookLine(const std::wstring& line);

// Appends a dated line saying that path has failed kStuckAttempts backups in a row for the reason
// code (the system's text), so that a file that waits is never retried silently for ever.
void NoteStuckFile(const std::wstring& path, DWORD code);
void NoteStuckFile(const char* path, DWORD code);  // the ANSI form, for the tests

// Appends a dated line saying that path cannot be backed up at all for the reason code: its backup path
// would pass the platform's longest path, or the backup folder's file system refuses its name
// (IsRefusedName). Once per path while the monitor runs; UncopiableFileError then tells the code.
void NoteUncopiableFile(const std::wstring& path, DWORD code);
// The code NoteUncopiableFile was given for path (case ignored), 0 when none. Any thread.
DWORD UncopiableFileError(const std::wstring& path);

// The full name of the log into out (260 bytes); false when it has no place (no configuration folder).
bool LostChangesLogPath(char* out);

// The line NoteStuckFile writes, without its line end; exposed for tests.
std::wstring FormatStuckFileLine(const SYSTEMTIME& local, const std::wstring& path, const std::string& reason,
                                 int attempts);

// The line NoteUncopiableFile writes, without its line end; exposed for tests.
std::wstring FormatUncopiableFileLine(const SYSTEMTIME& local, const std::wstring& path, const std::string& reason);

// The line NoteLostChanges writes for a local time, without its line end; exposed for tests.
void FormatLostChangesLine(const SYSTEMTIME& local, char letter, char* out, int outBytes);
