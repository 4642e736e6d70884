// The moments of drives that have no record of a look yet, kept across runs in "watched.log" beside
// "files.log": the moment an earlier version last saw the drive watched, or the moment the first look
// of the drive began. A look of a drive without a record hands over what was written after its moment,
// so that neither an upgrade nor a crash during the first look loses the changes of the downtime. The
// file goes once every drive has its record.
#pragma once

#include <windows.h>

// Reads the file beside IniPath; a drive the file does not name has no moment. A missing or damaged
// file leaves every drive without one.
void LoadWatchMoments();

// The moment (UTC) of drive letter; false when it has none. Any thread.
bool WatchedUntil(char letter, FILETIME* moment);

// A first look of drive letter begins at now: now becomes its moment unless it has one (the older one
// is kept). Writes the file through a temporary file, so that a crash leaves the old or the new one.
// Any thread.
void NoteLookBegins(char letter, const FILETIME& now);

// Drive letter has its record: its moment goes, and the file with the last of them. Any thread.
void ForgetWatchMoment(char letter);

// The moments as the text of the file, and back: what the notes write and LoadWatchMoments reads.
// Parse ignores lines it cannot read.
void FormatWatchMoments(char* out, int outBytes);
void ParseWatchMoments(const char* text);
