#include "local_time.h"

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

FILETIME MemberWrittenTime(const ZipMemberInfo& member) {
  FILETIME utc{};
  if (member.write_time != 0) {
    utc.dwLowDateTime = static_cast<DWORD>(member.write_time);
    utc.dwHighDateTime = static_cast<DWORD>(member.write_time >> 32);
    return utc;
  }
  MomentOfDosTime(member.dos_time, &utc);
  return utc;
}

bool MomentOfDosTime(uint32_t dosTime, FILETIME* utc) {
  FILETIME local;
  SYSTEMTIME wall, universal;
  return DosDateTimeToFileTime(static_cast<WORD>(dosTime >> 16), static_cast<WORD>(dosTime & 0xFFFF), &local) &&
         FileTimeToSystemTime(&local, &wall) && TzSpecificLocalTimeToSystemTime(nullptr, &wall, &universal) &&
         SystemTimeToFileTime(&universal, utc);
}
