#include "clock.h"

namespace {

const FILETIME* g_pinned = nullptr;

}  // namespace

FILETIME clock_now() {
  if (g_pinned) return *g_pinned;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return now;
}

bool clock_local_of(const FILETIME& utc, SYSTEMTIME* local) {
  SYSTEMTIME universal;
  return FileTimeToSystemTime(&utc, &universal) && SystemTimeToTzSpecificLocalTime(nullptr, &universal, local);
}

void clock_pin(const FILETIME* moment) { g_pinned = moment; }
