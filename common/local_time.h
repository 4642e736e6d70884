#pragma once
// Moments shown to the user: the local wall-clock time of a UTC moment, as the file system shows file
// times (with the daylight saving of now), in the user's own date and time formats.

#include <windows.h>

#include <cstdint>
#include <string>

#include "zip_exports.h"

// False when the moment has no local time (out of range).
bool LocalTimeOf(const FILETIME& utc, SYSTEMTIME* local);

// The user's short date, a space and the user's time with seconds; empty when the moment has no local
// time.
std::string LocalDateTimeText(const FILETIME& utc);

// An archive member's time is the local wall-clock time of its moment, with the daylight saving in
// force then (not now, as LocalTimeOf takes it). The moment of a member's (DOS date << 16) | DOS time;
// false when it names none.
bool MomentOfDosTime(uint32_t dosTime, FILETIME* utc);

// An archive member's last-write time: its exact one where it carries one, else its DOS time.
FILETIME MemberWrittenTime(const ZipMemberInfo& member);
