// The spans of this run in which the mode was Stop: the watchers drop changes then, so a file last
// written inside one has a copy that may hold older content. Kept in memory for the run.
#pragma once

#include <cstdint>

// The mode went from previous to mode at nowTicks (UTC FILETIME ticks). GUI thread.
void NoteModeForStopPeriods(int32_t previous, int32_t mode, uint64_t nowTicks);

// True when writtenTicks lies in a span of Stop of this run (one still open counts up to nowTicks).
// Any thread.
bool WrittenWhileStopped(uint64_t writtenTicks, uint64_t nowTicks);

// Forgets every span (tests).
void ForgetStopPeriods();
