// The quiet timer: wakes the worker once the file system has been quiet for one to two ticks.
#pragma once

// One tick (every kQuietTickMs, GUI thread). A countdown of 1 runs the daily compression check, wakes
// the worker and drops to 0; then a countdown of 2 drops to 1. At 0 nothing happens at all.
void QuietTick();
