// Which drives get a watcher, and starting the watchers.
#pragma once

#include <windows.h>

// Removable, fixed, CD-ROM and RAM disk drives are watched; network drives and unknown types never.
bool IsWatchedDriveType(UINT type);

// The letters A to Z that get a watcher, in order, into letters (27 bytes): those not in disks
// (an exact character test, so lower-case letters exclude nothing) whose root has a watched type.
void DrivesToWatch(const char* disks, char* letters);

// Turns the critical-error dialogs off for the process and starts a WatchDrive thread for every drive
// of DrivesToWatch, recording each in WatcherThreads. Nothing is watched while no usable backup folder
// is configured. Needs: no watcher runs (StopWatchers).
void StartWatchers(const char* disks);

// The letters of the drives that StartWatchers gave a watcher, in order ("" before the first start).
const char* WatchedLetters();

// The letters of WatchedLetters whose watcher still runs, into letters (27 bytes).
void LiveWatchedLetters(char* letters);

// Gives drive letter a watcher when it qualifies as StartWatchers would decide (not in the DISKS of the
// last start, a watched type) and has none running (a drive without medium at the start had one that
// ended). True when one was started. GUI thread.
bool StartWatcherFor(char letter);
