#include "leftovers.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "compress.h"
#include "file_time.h"
#include "handles.h"
#include "sweep.h"

namespace {

// The archive name of day (temporary: with '$' for its last character); false when there is none.
bool name_of_day(const WCHAR* backup_root, const SYSTEMTIME& day, bool temporary, WCHAR* name) {
  if (!archive_path_of_day(backup_root, day, name, MAX_PATH)) return false;
  if (temporary) name[std::wcslen(name) - 1] = L'$';
  return true;
}

// True when path is the archive (or temporary) name of the day of local.
bool is_name_of_day(const WCHAR* backup_root, const WCHAR* path, bool temporary, const FILETIME& local) {
  SYSTEMTIME day;
  if (!FileTimeToSystemTime(&local, &day)) return false;
  WCHAR name[MAX_PATH];
  return name_of_day(backup_root, day, temporary, name) && lstrcmpiW(name, path) == 0;
}

// Length of the ".<index>" that a spill file of the parallel encoders has after the temporary name,
// or 0.
size_t spill_suffix(const WCHAR* name, size_t n) {
  size_t digits = 0;
  while (digits < n && name[n - 1 - digits] >= L'0' && name[n - 1 - digits] <= L'9') ++digits;
  if (digits == 0 || digits + 1 > n || name[n - 1 - digits] != L'.') return 0;
  return digits + 1;
}

// True when found is today's temporary file, one of its spill files or today's archive, empty, or any of
// these of the day it was last written on or of the day before (an update may run past midnight).
bool is_leftover(const WCHAR* backup_root, const WCHAR* path, const WIN32_FIND_DATAW& found, const SYSTEMTIME& today,
                 bool& must_be_empty) {
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  size_t n = std::wcslen(found.cFileName);
  const size_t suffix = spill_suffix(found.cFileName, n);
  n -= suffix;
  if (n < 4) return false;
  WCHAR extension[5];
  std::wmemcpy(extension, found.cFileName + n - 4, 4);
  extension[4] = L'\0';
  const bool temporary = lstrcmpiW(extension, L".zi$") == 0;
  must_be_empty = suffix == 0 && lstrcmpiW(extension, L".zip") == 0;
  if (!temporary && !(must_be_empty && found.nFileSizeLow == 0 && found.nFileSizeHigh == 0)) return false;
  WCHAR base[MAX_PATH];
  std::swprintf(base, MAX_PATH, L"%ls", path);
  base[std::wcslen(base) - suffix] = L'\0';
  strip_archive_number(base);  // the day's later archives are the day's as well
  WCHAR name[MAX_PATH];
  if (name_of_day(backup_root, today, temporary, name) && lstrcmpiW(name, base) == 0) return true;
  FILETIME local;
  if (!FileTimeToLocalFileTime(&found.ftLastWriteTime, &local)) return false;
  if (is_name_of_day(backup_root, base, temporary, local)) return true;
  const uint64_t ticks = TicksOf(local);
  return ticks >= kTicksPerDay && is_name_of_day(backup_root, base, temporary, FileTimeOf(ticks - kTicksPerDay));
}

// Deletes path unless a running update owns it. Every file of an update is held open from its making to
// its end (the archive and its temporary file without delete sharing), so a file that can be opened with
// no sharing at all is no running update's: a killed one's handles went with its process. Held that way
// it can neither be opened nor replaced meanwhile, so an archive is seen empty right when it is deleted.
void remove_unowned(const WCHAR* path, bool must_be_empty) {
  UniqueFile file(
      CreateFileW(path, DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  LARGE_INTEGER size;
  if (must_be_empty && (!GetFileSizeEx(file.get(), &size) || size.QuadPart != 0)) return;
  FILE_DISPOSITION_INFO dispose = {TRUE};
  SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose, sizeof dispose);
}

}  // namespace

void remove_leftovers(const WCHAR* backup_root, const SYSTEMTIME& today) {
  WCHAR pattern[MAX_PATH];
  int n = std::swprintf(pattern, MAX_PATH, L"%ls\\*.zi*", backup_root);
  if (n <= 0 || n >= MAX_PATH) return;
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW(pattern, &found));
  if (!search) return;
  do {
    WCHAR path[MAX_PATH];
    n = std::swprintf(path, MAX_PATH, L"%ls\\%ls", backup_root, found.cFileName);
    if (n <= 0 || n >= MAX_PATH) continue;
    bool must_be_empty = false;
    if (is_leftover(backup_root, path, found, today, must_be_empty)) remove_unowned(path, must_be_empty);
  } while (FindNextFileW(search.get(), &found));
}
