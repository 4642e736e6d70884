#pragma once
// The time a call of compress works by. It is read once per call, so that the cut-off, the name of
// the day's archive and the leftovers of earlier days all come from one moment, even across midnight;
// tests pin it to prove the rules across a change of month and of year.

#include <windows.h>

// Now, in UTC: the pinned moment while one is set, else the system time.
FILETIME clock_now();

// The local wall-clock time of a UTC moment, with the daylight saving in force at that moment (as Zip
// readers take a member's time), not today's; for now it is what GetLocalTime gives. False when it
// cannot be converted.
bool clock_local_of(const FILETIME& utc, SYSTEMTIME* local);

// Pins clock_now to *moment until it is given nullptr. Set only while no call runs.
void clock_pin(const FILETIME* moment);
