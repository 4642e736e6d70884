// Keeps "files.log" close behind the pending list while the monitor runs, so that a crash or a power
// loss costs at most the changes of the last few seconds.
#pragma once

#include <windows.h>

// This long after the first change since the last write, "files.log" is written again: a burst of
// changes costs one write, and no queueing ever waits for one.
constexpr DWORD kListAutosaveMs = 2000;

// Starts the thread that does it; it runs for the life of the process. GUI thread, once at start,
// after the list was loaded.
void StartListAutosave();
