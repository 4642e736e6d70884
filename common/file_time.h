#pragma once
// Moments as counts: a FILETIME holds 100 ns ticks since 1601 in two halves, and arithmetic on
// moments (margins, days back) is done on the count.

#include <windows.h>

#include <cstdint>

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kTicksPerDay = 86400 * kTicksPerSecond;

uint64_t TicksOf(const FILETIME& moment);
FILETIME FileTimeOf(uint64_t ticks);
