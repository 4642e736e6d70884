// When looks by comparison run: at a start, for the time the monitor did not run; on a drive that
// appears or comes back while it runs; when a watcher lost changes or was opened again; every SCAN
// minutes when the configuration asks for it; and, handing nothing over, when Stop ends.
#pragma once

#include <windows.h>

#include <cstdint>

#include "seam.h"

// Minutes between catch-ups of every watched drive ([BACKUP] SCAN); 0: never. Set by the configuration
// load.
extern int32_t ScanMinutes;

// The looks the schedule asks for, a seam so that a test can see the requests without looks.
// Watchers that lost changes ask through it from their threads.
class CatchUpRequests {
 public:
  virtual ~CatchUpRequests() = default;
  virtual void Request(char letter) = 0;                                  // RequestLook
  virtual void RequestDropping(char letter) = 0;                          // RequestLookDropping
  virtual void RequestAfterLoss(char letter, const FILETIME& since) = 0;  // RequestLookAfterLoss

  static CatchUpRequests& Real();
};

// After the first configuration load: every watched drive is looked at for the changes made since its
// last look (a log-off, a crash, an update). A drive without a record gets its first look, which
// records and copies nothing, unless an earlier version or an unfinished first look left it a moment.
void CatchUpAtStart();

// Every quiet-timer tick (GUI thread): gives a drive that appeared its watcher and its look (the drive
// mask is read at every tick, each drive letter asked about once a minute); runs the SCAN looks when
// due. nowMs: GetTickCount64 or a test's clock.
void CatchUpTick(uint64_t nowMs);

// A device arrived (GUI thread): a new drive gets its watcher and look at once, not at the next tick.
void CatchUpDrivesChanged();

// Reload: the running look is paused (and kept) before the watchers and filters change, and resumed
// with the new filters after.
void CatchUpBeforeReload();
void CatchUpAfterReload();

// The end of the program, after the watchers stopped: the looks stop. The records stay those of the
// last complete looks, so the next start compares with them.
void CatchUpAtEnd();

// The mode changed (GUI thread): changes made while stopped are not backed up, so when Stop ends every
// watched drive gets a look that takes the files written before then into its record unhanded.
void CatchUpModeChanged(int32_t previousMode, int32_t mode);

// A watcher lost changes on drive letter after since (UTC), or was opened again after its drive was
// away: the drive is looked at. Any thread.
void CatchUpAfterLostChanges(char letter, const FILETIME& since);
