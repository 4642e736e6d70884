#include "source_file.h"

#include "clock.h"
#include "code_pages.h"
#include "zip_exports.h"

namespace {

// The DOS form of a last-write time, clamped to what DOS dates hold (1980 to 2107). The local time is
// that of the moment itself: today's offset would put a copy made before a change of daylight saving
// an hour off.
bool dos_time_of(const FILETIME& utc, uint32_t& dos) {
  SYSTEMTIME wall;
  FILETIME local;
  if (!clock_local_of(utc, &wall) || !SystemTimeToFileTime(&wall, &local)) return false;
  static const SYSTEMTIME kFirst = {1980, 1, 2, 1, 0, 0, 0, 0};
  static const SYSTEMTIME kLast = {2107, 12, 6, 31, 23, 59, 58, 0};
  FILETIME first, last;
  if (!SystemTimeToFileTime(&kFirst, &first) || !SystemTimeToFileTime(&kLast, &last)) return false;
  if (CompareFileTime(&local, &first) < 0) local = first;
  if (CompareFileTime(&local, &last) > 0) local = last;
  WORD date = 0, time = 0;
  if (!FileTimeToDosDateTime(&local, &date, &time)) return false;
  dos = (static_cast<uint32_t>(date) << 16) | time;
  return true;
}

}  // namespace

int open_source(const char* path, UniqueFile& source, uint32_t& dos, uint32_t& size, bool& too_large,
                uint64_t* write_time) {
  WCHAR wide[MAX_PATH];
  source.reset();
  if (!utf8_to_wide(path, wide, MAX_PATH)) return kZipBadSource;
  source.reset(
      CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!source) return kZipBadSource;
  FILETIME written;
  LARGE_INTEGER length;
  bool ok = GetFileTime(source.get(), nullptr, nullptr, &written) && GetFileSizeEx(source.get(), &length) &&
            dos_time_of(written, dos);
  if (!ok || dos == 0) return kZipBadSource;
  if (write_time) *write_time = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  if (static_cast<uint64_t>(length.QuadPart) > 0xFFFFFFFF) too_large = true;
  size = static_cast<uint32_t>(length.QuadPart);
  return kZipOk;
}
