// When each drive was last watched, kept across runs in "watched.log" beside "files.log", so that a
// start can look for the changes made while the monitor did not run.
#pragma once

#include <windows.h>

// Reads the file beside IniPath; a drive the file does not name has never been watched. A missing or
// damaged file leaves every drive without a moment (a first start: nothing to catch up).
void LoadWatchMoments();

// The moment (UTC) up to which drive letter was watched; false when it never was.
bool WatchedUntil(char letter, FILETIME* moment);

// Records now for every letter in letters (a string of drive letters) whose changes are all seen:
// drives with a catch-up waiting or running keep their older moment. Writes the file when it changed,
// through a temporary file, so that a crash leaves the old or the new one. GUI thread.
void NoteWatchedUntilNow(const char* letters);

// The moments as the text of the file, and back: what NoteWatchedUntilNow writes and LoadWatchMoments
// reads. Parse ignores lines it cannot read.
void FormatWatchMoments(char* out, int outBytes);
void ParseWatchMoments(const char* text);
