// The catch-up scans' thread: one scan at a time, at low priority, for the drives that asked for one.
#pragma once

#include <windows.h>

#include <cstdint>

// Changes are looked for from this long before the moment a request names: clocks of file systems
// and of the change records differ by a little.
constexpr int64_t kCatchUpMarginSeconds = 10;

// Asks for a catch-up of drive letter ('A' to 'Z') for the changes after since (UTC; the margin is
// taken off here). A drive already waiting keeps the earlier moment; a drive being scanned is scanned
// again afterwards. Starts the scan thread when none runs. Any thread; never waits for a scan.
void RequestCatchUp(char letter, const FILETIME& since);

// True while drive letter has a scan waiting, running or paused: its changes are not all seen yet.
bool CatchUpPending(char letter);

// Ends the running scan at its next batch and waits (at most a few seconds) for the thread to end;
// the scan and the waiting ones are kept, and no new scan starts until ResumeCatchUps. Reload and
// exit, on the GUI thread, before the filters or the list change.
void PauseCatchUps();
// Starts the kept scans again (with the filters of now). GUI thread.
void ResumeCatchUps();

// The drive being scanned and the files looked at so far; false while no scan runs.
bool CatchUpStatus(char* letter, uint64_t* filesChecked);
// Counts the looks that found many changes the watching had missed (kManyMissedChanges), and gives
// the drive and the count of the last of them.
uint64_t LooksWithManyMissed(char* letter = nullptr, uint64_t* found = nullptr);
