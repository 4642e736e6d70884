// The looks' thread: one look at a time, at the lowest priority, for the drives and folders that asked
// for one. A look compares each file in scope with the drive's record of its last look and hands over
// what is new or changed as a watcher would, unless its backup copy already has its time and size.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// A drive without a record, or a loss during a first look, is looked at for the files written from
// this long before its moment:
// clocks of file systems and of the change records differ by a little.
constexpr int64_t kCatchUpMarginSeconds = 10;

// Asks for a look at drive letter ('A' to 'Z'). A drive being looked at is looked at again afterwards.
// Starts the thread when none runs. Any thread; never waits for a look.
void RequestLook(char letter);
// A look that takes the files last written before now into the record without handing them over:
// what changed while the monitor was stopped is not backed up. A plain request for the drive before
// it runs wins.
void RequestLookDropping(char letter);
// A look after the watcher of drive letter lost the changes after since (UTC). A drive whose first
// look, which hands nothing over, has not ended before since also gets the files written after since
// (with the margin) whose copy is missing or older.
void RequestLookAfterLoss(char letter, const FILETIME& since);
// Asks for a look at the tree of folder (a full path), before any waiting drive: a folder that appeared
// at once, so that its files are backed up under their new paths. A folder not on a drive letter is
// ignored. Any thread.
void RequestFolderLook(const std::wstring& folder);

// True while drive letter has a look (of itself or of a folder) waiting, running or paused: its
// changes are not all seen yet.
bool CatchUpPending(char letter);

// Ends the running look at its next batch and waits (at most a few seconds) for the thread to end;
// the look and the waiting ones are kept, and no new look starts until ResumeCatchUps. Reload and
// exit, on the GUI thread, before the filters or the list change.
void PauseCatchUps();
// Starts the kept looks again (with the filters of now). GUI thread.
void ResumeCatchUps();

// The drive being looked at and the files looked at so far; false while no look runs.
bool CatchUpStatus(char* letter, uint64_t* filesChecked);
// Counts the looks that found many changes the watching had missed (kManyMissedChanges), and gives
// the drive and the count of the last of them.
uint64_t LooksWithManyMissed(char* letter = nullptr, uint64_t* found = nullptr);
