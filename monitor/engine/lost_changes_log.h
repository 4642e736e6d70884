// "missed.log" beside "files.log": a short record, for the user, of the moments a watcher lost
// changes (and a catch-up scan looked for them), and of files that could not be backed up again and
// again.
#pragma once

#include <windows.h>

// Appends a dated line for drive letter, in the user's language. A log past a few dozen kilobytes
// starts again, its older half kept as "missed.old". Any thread; failures are silent.
void NoteLostChanges(char letter);

// Appends a dated line saying that path has failed kStuckAttempts backups in a row for the reason
// code (the system's text), so that a file that waits is never retried silently for ever.
void NoteStuckFile(const char* path, DWORD code);

// The full name of the log into out (260 bytes); false when it has no place (no configuration folder).
bool LostChangesLogPath(char* out);

// The line NoteStuckFile writes, without its line end; exposed for tests.
void FormatStuckFileLine(const SYSTEMTIME& local, const char* path, const char* reason, int attempts, char* out,
                         int outBytes);

// The line NoteLostChanges writes for a local time, without its line end; exposed for tests.
void FormatLostChangesLine(const SYSTEMTIME& local, char letter, char* out, int outBytes);
