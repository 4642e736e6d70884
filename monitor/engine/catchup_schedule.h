// When catch-up scans run: after a start for the time the monitor did not run, on a drive that
// appears while it runs, every SCAN minutes when the configuration asks for it; and the moments each
// drive was watched up to, kept while the monitor runs.
#pragma once

#include <windows.h>

#include <cstdint>

#include "seam.h"

// Minutes between catch-ups of every watched drive ([BACKUP] SCAN); 0: never. Set by the configuration
// load.
extern int32_t ScanMinutes;

// The clock of the schedule and the catch-ups it asks for, a seam so that a test can move the clock
// and see the requests without scans. Watchers that lost changes ask through it from their threads.
class CatchUpRequests {
 public:
  virtual ~CatchUpRequests() = default;
  virtual FILETIME Now() = 0;                                    // UTC
  virtual void Request(char letter, const FILETIME& since) = 0;  // RequestCatchUp

  static CatchUpRequests& Real();
};

// After the first configuration load: every watched drive that was watched before is scanned for the
// changes made since (a log-off, a crash, an update). A first start has no moments and scans nothing.
void CatchUpAtStart();

// Every quiet-timer tick (GUI thread): gives a drive that appeared its watcher and its catch-up (the
// drive mask is read at every tick, each drive letter asked about once a minute); runs the SCAN catch-ups when due; now
// and then records how long the drives were watched. nowMs: GetTickCount64 or a test's clock.
void CatchUpTick(uint64_t nowMs);

// A device arrived (GUI thread): a new drive gets its watcher and catch-up at once, not at the next tick.
void CatchUpDrivesChanged();

// Reload: the running scan is paused (and kept) before the watchers and filters change, and resumed
// with the new filters after.
void CatchUpBeforeReload();
void CatchUpAfterReload();

// The end of the program, after the watchers stopped: the scans stop, and the drives whose watchers
// ran to the end (watchedToTheEnd, from LiveWatchedLetters before the stop) are recorded as watched
// until now.
void CatchUpAtEnd(const char* watchedToTheEnd);

// The mode changed (GUI thread): changes made while stopped are not backed up, so the SCAN catch-ups
// look back no further than the moment Stop ended.
void CatchUpModeChanged(int32_t previousMode, int32_t mode);

// A watcher lost changes on drive letter after moment (UTC): its drive is scanned from then. Any thread.
void CatchUpAfterLostChanges(char letter, const FILETIME& moment);
