#include "local_time.h"

#include <cstdio>

bool LocalTimeOf(const FILETIME& utc, SYSTEMTIME* local) {
  FILETIME moment;
  return FileTimeToLocalFileTime(&utc, &moment) && FileTimeToSystemTime(&moment, local);
}

std::string LocalDateTimeText(const FILETIME& utc) {
  SYSTEMTIME t;
  if (!LocalTimeOf(utc, &t)) return std::string();
  char date[64] = "", time[64] = "";
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &t, nullptr, time, sizeof time);
  return std::string(date) + " " + time;
}

std::string LocalClockText(const FILETIME& utc) {
  SYSTEMTIME t;
  char time[32] = "";
  if (LocalTimeOf(utc, &t)) GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &t, nullptr, time, sizeof time);
  return time;
}

int FixedMomentText(const SYSTEMTIME& local, bool dayFirst, bool withSeconds, char* out, size_t outBytes) {
  char seconds[4] = "";
  if (withSeconds) std::snprintf(seconds, sizeof seconds, ":%02u", local.wSecond);
  if (dayFirst)
    return std::snprintf(out, outBytes, "%02u.%02u.%04u %02u:%02u%s", local.wDay, local.wMonth, local.wYear,
                         local.wHour, local.wMinute, seconds);
  return std::snprintf(out, outBytes, "%04u-%02u-%02u %02u:%02u%s", local.wYear, local.wMonth, local.wDay, local.wHour,
                       local.wMinute, seconds);
}

bool MomentOfDosTime(uint32_t dosTime, FILETIME* utc) {
  FILETIME local;
  SYSTEMTIME wall, universal;
  return DosDateTimeToFileTime(static_cast<WORD>(dosTime >> 16), static_cast<WORD>(dosTime & 0xFFFF), &local) &&
         FileTimeToSystemTime(&local, &wall) && TzSpecificLocalTimeToSystemTime(nullptr, &wall, &universal) &&
         SystemTimeToFileTime(&universal, utc);
}
