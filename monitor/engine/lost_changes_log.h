// "missed.log" beside "files.log": a short record, for the user, of the moments a watcher lost
// changes (and a catch-up scan looked for them).
#pragma once

#include <windows.h>

// Appends a dated line for drive letter, in the user's language. A log past a few dozen kilobytes
// starts again, its older half kept as "missed.old". Any thread; failures are silent.
void NoteLostChanges(char letter);

// The full name of the log into out (260 bytes); false when it has no place (no configuration folder).
bool LostChangesLogPath(char* out);

// The line NoteLostChanges writes for a local time, without its line end; exposed for tests.
void FormatLostChangesLine(const SYSTEMTIME& local, char letter, char* out, int outBytes);
