#include "file_time.h"

uint64_t TicksOf(const FILETIME& moment) {
  return (static_cast<uint64_t>(moment.dwHighDateTime) << 32) | moment.dwLowDateTime;
}

FILETIME FileTimeOf(uint64_t ticks) {
  FILETIME moment;
  moment.dwLowDateTime = static_cast<DWORD>(ticks);
  moment.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return moment;
}
