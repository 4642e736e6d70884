#include "sweep.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "code_pages.h"
#include "handles.h"
#include "worker_threads.h"

sweep_state g_sweep;

namespace {

constexpr int32_t kOldFilesCapacity = 1024;
constexpr int32_t kOldFilesGrowStep = 128;
constexpr int32_t kFoldersCapacity = 64;
constexpr int32_t kFoldersGrowStep = 32;

// Formats "%s\%s" into out (UTF-8); false when it would not fit a path buffer.
bool join_path(char* out, const char* folder, const char* name) {
  int n = std::snprintf(out, kTreePathBytes, "%s\\%s", folder, name);
  return n > 0 && n < kTreePathBytes;
}

// The UTF-16 form of a tree path for the platform's calls; false when it has none or is too long.
bool wide_of(const char* path, WCHAR (&out)[MAX_PATH]) { return utf8_to_wide(path, out, MAX_PATH); }

// The writer makes one folder per source drive directly below the root, named by its letter, and marks
// it: a user's folder of one letter looks the same but for the mark.
bool is_drive_folder(const char* name, const char* path) {
  if (!((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) || name[1] != '\0') return false;
  char mark[kTreePathBytes];
  WCHAR wide[MAX_PATH];
  return join_path(mark, path, kDriveMarkName) && wide_of(mark, wide) &&
         GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
}

// The writer's record of the versions in a folder (and its temporary copy) is the tree's own
// bookkeeping, never a backup copy: it is not archived.
bool is_version_record(const char* name) { return _strnicmp(name, "cv~versions.", 12) == 0; }

// Deletes the version record of folder when it is the only thing left there, so that the folder can go.
void drop_lone_record(const char* folder) {
  char pattern[kTreePathBytes];
  WCHAR wide[MAX_PATH];
  if (!join_path(pattern, folder, "*") || !wide_of(pattern, wide)) return;
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW(wide, &found));
  if (!search) return;
  bool record = false;
  do {
    if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) continue;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && _wcsnicmp(found.cFileName, L"cv~versions.", 12) == 0) {
      record = true;
      continue;
    }
    return;  // something else is there
  } while (FindNextFileW(search.get(), &found));
  search.reset();
  if (record) {
    // Both the record and a leftover of its temporary copy may be there.
    char path[kTreePathBytes];
    if (join_path(path, folder, "cv~versions.lst") && wide_of(path, wide)) DeleteFileW(wide);
    if (join_path(path, folder, "cv~versions.new") && wide_of(path, wide)) DeleteFileW(wide);
  }
}

// Keeps stamp for the copy about to be added to old_files; false when there is no room for it.
bool add_stamp(const copy_stamp& stamp) {
  // Stamps and copies go index for index: one added to the list by other means has none.
  if (g_sweep.stamp_count != g_sweep.old_files.count) return false;
  if (g_sweep.stamp_count >= g_sweep.stamp_capacity) {
    const int32_t wanted = g_sweep.stamp_capacity * 2;
    copy_stamp* grown = static_cast<copy_stamp*>(std::realloc(g_sweep.stamps, wanted * sizeof(copy_stamp)));
    if (!grown) return false;
    g_sweep.stamps = grown;
    g_sweep.stamp_capacity = wanted;
  }
  g_sweep.stamps[g_sweep.stamp_count++] = stamp;
  return true;
}

}  // namespace

bool sweep_attach() {
  g_sweep.member_cursor = 0;
  g_sweep.stamp_count = 0;
  g_sweep.stamp_capacity = 0;
  g_sweep.stamps = static_cast<copy_stamp*>(std::malloc(kOldFilesCapacity * sizeof(copy_stamp)));
  if (!g_sweep.stamps) return false;
  g_sweep.stamp_capacity = kOldFilesCapacity;
  if (!string_list_create(g_sweep.old_files, kOldFilesCapacity, kOldFilesGrowStep)) {
    sweep_detach();
    return false;
  }
  if (!string_list_create(g_sweep.seen_folders, kFoldersCapacity, kFoldersGrowStep)) {
    string_list_destroy(g_sweep.old_files);
    sweep_detach();
    return false;
  }
  return true;
}

void sweep_detach() {
  string_list_destroy(g_sweep.old_files);
  string_list_destroy(g_sweep.seen_folders);
  std::free(g_sweep.stamps);
  g_sweep.stamps = nullptr;
  g_sweep.stamp_count = 0;
  g_sweep.stamp_capacity = 0;
  g_sweep.member_cursor = 0;
}

void sweep_set_cutoff(const FILETIME& now) {
  SYSTEMTIME day;
  FileTimeToSystemTime(&now, &day);
  day.wHour = 0;
  day.wMinute = 0;
  day.wSecond = 0;
  day.wMilliseconds = 0;
  SystemTimeToFileTime(&day, &g_sweep.cutoff);
}

int sweep_tree(const char* folder, int depth) {
  char pattern[kTreePathBytes];
  WCHAR wide[MAX_PATH];
  if (!join_path(pattern, folder, "*") || !wide_of(pattern, wide)) return -1;
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW(wide, &found));
  if (!search) return -1;
  do {
    char name[kTreePathBytes];
    char path[kTreePathBytes];
    // Entries too long for a path buffer (or with no UTF-8 form) are left where they are.
    if (!wide_to_utf8(found.cFileName, name, sizeof name) || !join_path(path, folder, name) || !wide_of(path, wide))
      continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (name[0] == '.') continue;
      // A link or junction leads out of the tree (the writer makes none): what lies behind it is no
      // backup copy, never archived or deleted.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      // Anything else at the root is the user's, never archived or removed.
      if (depth == 0 && !is_drive_folder(name, path)) continue;
      // A folder that cannot be listed for lack of memory is only not removed later.
      string_list_add(g_sweep.seen_folders, path);
      sweep_tree(path, depth + 1);
    } else if (depth == 1 && _stricmp(name, kDriveMarkName) == 0) {
      continue;  // the mark stays, and with it the drive folder
    } else if (depth > 0 && !is_version_record(name) && CompareFileTime(&found.ftLastWriteTime, &g_sweep.cutoff) < 0) {
      // Without memory for the entry the copy just stays in the tree.
      const copy_stamp stamp = {found.ftLastWriteTime,
                                (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow};
      if (add_stamp(stamp) && !string_list_add(g_sweep.old_files, path)) g_sweep.stamp_count--;
    }
  } while (FindNextFileW(search.get(), &found));
  return search.reset() ? TRUE : FALSE;
}

bool next_member(const char** full_path_out, const char** member_name_out) {
  string_list& files = g_sweep.old_files;
  while (g_sweep.member_cursor < static_cast<uint32_t>(files.count)) {
    char*& path = files.items[g_sweep.member_cursor++];
    if (!path) continue;
    // The name is what follows the first backslash from the fourth character on (UTF-8: a character is
    // a lead byte and the continuation bytes after it).
    char* name = path;
    char* from = path;
    for (int i = 0; i < 3 && *from; ++i) {
      ++from;
      while ((static_cast<unsigned char>(*from) & 0xC0) == 0x80) ++from;
    }
    char* slash = std::strchr(from, '\\');
    if (slash) name = slash + 1;
    *full_path_out = path;
    *member_name_out = name;
    return true;
  }
  return false;
}

void sweep_keep(const char* full_path) {
  string_list& files = g_sweep.old_files;
  for (int32_t i = 0; i < files.count; ++i) {
    if (files.items[i] && std::strcmp(files.items[i], full_path) == 0) {
      std::free(files.items[i]);
      files.items[i] = nullptr;
      return;
    }
  }
}

int32_t sweep_archived_count() {
  int32_t archived = 0;
  for (int32_t i = 0; i < g_sweep.old_files.count; ++i)
    if (g_sweep.old_files.items[i]) archived++;
  return archived;
}

namespace {

// Every step-th archived copy from first on.
struct delete_share {
  const string_list* files;
  int32_t first;
  int32_t step;
};

// Deletes the copy at path when its last-write time and size are still those the sweep met. Another
// program that wrote it meanwhile (after it was archived, or after the sweep) leaves a copy whose
// content the archive may not hold: it stays, and the next call archives it. (The look is by path:
// under Wine an open, query and close took twice as long as the delete itself.)
void delete_if_unchanged(const WCHAR* path, const copy_stamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA now;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &now)) return;
  const uint64_t size = (static_cast<uint64_t>(now.nFileSizeHigh) << 32) | now.nFileSizeLow;
  if (CompareFileTime(&now.ftLastWriteTime, &stamp.written) != 0 || size != stamp.size) return;
  DeleteFileW(path);  // a read-only copy stays
}

DWORD WINAPI delete_copies(void* p) {
  const delete_share& share = *static_cast<const delete_share*>(p);
  WCHAR wide[MAX_PATH];
  // A copy without a stamp (not added by the sweep) is not known to be as archived: it stays.
  const int32_t stamped = g_sweep.stamp_count < share.files->count ? g_sweep.stamp_count : share.files->count;
  for (int32_t i = share.first; i < stamped; i += share.step)
    if (share.files->items[i] && wide_of(share.files->items[i], wide)) delete_if_unchanged(wide, g_sweep.stamps[i]);
  return 0;
}

// Deletes the archived copies, on two threads when there are many: one delete can wait on the file system
// while the other is asked for. More do not help under Wine, whose server makes them one at a time (15
// threads took a fifth longer there than one).
void delete_archived(const string_list& files) {
  constexpr int32_t kCopiesPerThread = 64;
  constexpr int32_t kDeleteThreads = 2;
  const int32_t machine = worker_threads_for_machine();
  int32_t threads = machine < kDeleteThreads ? machine : kDeleteThreads;
  if (threads > files.count / kCopiesPerThread) threads = files.count / kCopiesPerThread;
  if (threads < 1) threads = 1;
  delete_share shares[kDeleteThreads];
  UniqueHandle started[kDeleteThreads];
  for (int32_t t = 0; t < threads; ++t) shares[t] = {&files, t, threads};
  for (int32_t t = 1; t < threads; ++t)
    started[t].reset(CreateThread(nullptr, 0, delete_copies, &shares[t], 0, nullptr));
  delete_copies(&shares[0]);
  for (int32_t t = 1; t < threads; ++t) {
    if (!started[t]) {
      delete_copies(&shares[t]);  // no thread for it: this one takes its share
      continue;
    }
    WaitForSingleObject(started[t].get(), INFINITE);
  }
}

}  // namespace

void sweep_remove_archived(const char* backup_root) {
  const size_t root_length = std::strlen(backup_root);
  delete_archived(g_sweep.old_files);

  string_list& folders = g_sweep.seen_folders;
  for (int32_t i = 0; i < folders.count; ++i) {
    char path[kTreePathBytes];
    WCHAR wide[MAX_PATH];
    std::snprintf(path, sizeof path, "%s", folders.items[i]);
    // Try the folder and then each parent below the root: a parent empties once its last subfolder is
    // gone.
    for (;;) {
      drop_lone_record(path);
      if (wide_of(path, wide)) RemoveDirectoryW(wide);
      char* cut = std::strrchr(path, '\\');
      if (!cut || static_cast<size_t>(cut - path) <= root_length) break;
      *cut = '\0';
    }
  }
}
