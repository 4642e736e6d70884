#include "leftovers.h"

#include <cstdio>
#include <cstring>

#include "compress.h"
#include "handles.h"
#include "sweep.h"

namespace {

constexpr uint64_t kTicksPerDay = 864000000000ull;

uint64_t ticks_of(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

FILETIME filetime_of(uint64_t ticks) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(ticks);
  t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return t;
}

bool same_day(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// True when path is the archive name (temporary: with '$' for its last character) of the day of
// local, which is not today.
bool is_name_of_day(const char* backup_root, const char* path, bool temporary, const FILETIME& local,
                    const SYSTEMTIME& today) {
  SYSTEMTIME day;
  if (!FileTimeToSystemTime(&local, &day) || same_day(day, today)) return false;
  char name[kPathBytes];
  if (!archive_path_of_day(backup_root, day, name, sizeof name)) return false;
  if (temporary) name[std::strlen(name) - 1] = '$';
  return lstrcmpiA(name, path) == 0;
}

// Length of the ".<index>" that a spill file of the parallel encoders has after the temporary name,
// or 0.
size_t spill_suffix(const char* name, size_t n) {
  size_t digits = 0;
  while (digits < n && name[n - 1 - digits] >= '0' && name[n - 1 - digits] <= '9') ++digits;
  if (digits == 0 || digits + 1 > n || name[n - 1 - digits] != '.') return 0;
  return digits + 1;
}

bool is_leftover(const char* backup_root, const char* path, const WIN32_FIND_DATAA& found, const SYSTEMTIME& today) {
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  size_t n = std::strlen(found.cFileName);
  const size_t suffix = spill_suffix(found.cFileName, n);
  n -= suffix;
  if (n < 4) return false;
  char extension[5];
  std::memcpy(extension, found.cFileName + n - 4, 4);
  extension[4] = '\0';
  bool temporary = lstrcmpiA(extension, ".zi$") == 0;
  bool empty_archive =
      suffix == 0 && lstrcmpiA(extension, ".zip") == 0 && found.nFileSizeLow == 0 && found.nFileSizeHigh == 0;
  if (!temporary && !empty_archive) return false;
  char base[kPathBytes];
  std::snprintf(base, sizeof base, "%s", path);
  base[std::strlen(base) - suffix] = '\0';
  FILETIME local;
  if (!FileTimeToLocalFileTime(&found.ftLastWriteTime, &local)) return false;
  if (is_name_of_day(backup_root, base, temporary, local, today)) return true;
  uint64_t ticks = ticks_of(local);
  return ticks >= kTicksPerDay &&
         is_name_of_day(backup_root, base, temporary, filetime_of(ticks - kTicksPerDay), today);
}

}  // namespace

void remove_leftovers(const char* backup_root, const SYSTEMTIME& today) {
  char pattern[kPathBytes];
  int n = std::snprintf(pattern, sizeof pattern, "%s\\*.zi*", backup_root);
  if (n <= 0 || n >= kPathBytes) return;
  WIN32_FIND_DATAA found;
  unique_find search(FindFirstFileA(pattern, &found));
  if (!search) return;
  do {
    char path[kPathBytes];
    n = std::snprintf(path, sizeof path, "%s\\%s", backup_root, found.cFileName);
    if (n <= 0 || n >= kPathBytes) continue;
    if (is_leftover(backup_root, path, found, today)) DeleteFileA(path);
  } while (FindNextFileA(search.get(), &found));
}
