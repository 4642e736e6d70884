// The quiet timer: wakes the worker once the file system has been quiet for one to two ticks, and
// besides that whenever pending files are due anyway (wake_schedule.h).
#pragma once

#include <windows.h>

// One tick (every kQuietTickMs, GUI thread). A countdown of 1 drops to 0 and wakes the worker; in
// Active mode so does a tick at which WakeOverdue holds. A waking tick runs the daily compression check
// first. Then a countdown of 2 drops to 1. Otherwise nothing happens at all.
void QuietTick();
// The same at the given tick count.
void QuietTickAt(DWORD now);
