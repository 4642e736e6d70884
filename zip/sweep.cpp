#include "sweep.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "code_pages.h"
#include "handles.h"
#include "worker_threads.h"

sweep_state g_sweep;

namespace {

constexpr int32_t kOldFilesCapacity = 1024;
constexpr int32_t kOldFilesGrowStep = 128;
constexpr int32_t kFoldersCapacity = 64;
constexpr int32_t kFoldersGrowStep = 32;

// Formats "%s\%s" into out; false when it would not fit a path buffer.
bool join_path(char* out, const char* folder, const char* name) {
  int n = std::snprintf(out, kPathBytes, "%s\\%s", folder, name);
  return n > 0 && n < kPathBytes;
}

// The writer makes one folder per source drive directly below the root, named by its letter, and marks
// it: a user's folder of one letter looks the same but for the mark.
bool is_drive_folder(const char* name, const char* path) {
  if (!((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) || name[1] != '\0') return false;
  char mark[kPathBytes];
  return join_path(mark, path, kDriveMarkName) && GetFileAttributesA(mark) != INVALID_FILE_ATTRIBUTES;
}

// The writer's record of the versions in a folder (and its temporary copy) is the tree's own
// bookkeeping, never a backup copy: it is not archived.
bool is_version_record(const char* name) { return _strnicmp(name, "cv~versions.", 12) == 0; }

// Deletes the version record of folder when it is the only thing left there, so that the folder can go.
void drop_lone_record(const char* folder) {
  char pattern[kPathBytes];
  if (!join_path(pattern, folder, "*")) return;
  WIN32_FIND_DATAA found;
  unique_find search(FindFirstFileA(pattern, &found));
  if (!search) return;
  char record[kPathBytes] = "";
  do {
    if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && is_version_record(found.cFileName) &&
        join_path(record, folder, found.cFileName))
      continue;
    return;  // something else is there
  } while (FindNextFileA(search.get(), &found));
  search.reset();
  if (record[0]) {
    // Both the record and a leftover of its temporary copy may be there.
    char path[kPathBytes];
    if (join_path(path, folder, "cv~versions.lst")) DeleteFileA(path);
    if (join_path(path, folder, "cv~versions.new")) DeleteFileA(path);
  }
}

}  // namespace

bool sweep_attach() {
  g_sweep.member_cursor = 0;
  g_sweep.member_name_buffer[0] = '\0';
  if (!string_list_create(g_sweep.old_files, kOldFilesCapacity, kOldFilesGrowStep)) return false;
  if (!string_list_create(g_sweep.seen_folders, kFoldersCapacity, kFoldersGrowStep)) {
    string_list_destroy(g_sweep.old_files);
    return false;
  }
  return true;
}

void sweep_detach() {
  string_list_destroy(g_sweep.old_files);
  string_list_destroy(g_sweep.seen_folders);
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
  char pattern[kPathBytes];
  if (!join_path(pattern, folder, "*")) return -1;
  WIN32_FIND_DATAA found;
  unique_find search(FindFirstFileA(pattern, &found));
  if (!search) return -1;
  do {
    char path[kPathBytes];
    // Entries too long for a path buffer are left where they are.
    if (!join_path(path, folder, found.cFileName)) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (found.cFileName[0] == '.') continue;
      // Anything else at the root is the user's, never archived or removed.
      if (depth == 0 && !is_drive_folder(found.cFileName, path)) continue;
      // A folder that cannot be listed for lack of memory is only not removed later.
      string_list_add(g_sweep.seen_folders, path);
      sweep_tree(path, depth + 1);
    } else if (depth == 1 && lstrcmpiA(found.cFileName, kDriveMarkName) == 0) {
      continue;  // the mark stays, and with it the drive folder
    } else if (depth > 0 && !is_version_record(found.cFileName) &&
               CompareFileTime(&found.ftLastWriteTime, &g_sweep.cutoff) < 0) {
      // Without memory for the entry the copy just stays in the tree.
      string_list_add(g_sweep.old_files, path);
    }
  } while (FindNextFileA(search.get(), &found));
  return search.reset() ? TRUE : FALSE;
}

bool next_member(const char** full_path_out, const char** member_name_out) {
  string_list& files = g_sweep.old_files;
  while (g_sweep.member_cursor < static_cast<uint32_t>(files.count)) {
    char*& path = files.items[g_sweep.member_cursor++];
    if (!path) continue;
    char* name = g_sweep.member_name_buffer;
    if (!ansi_to_oem(path, name, sizeof g_sweep.member_name_buffer)) {
      // No name for it: the copy stays in the tree.
      std::free(path);
      path = nullptr;
      continue;
    }
    // The name is what follows the first backslash from the fourth character on.
    char* from = name;
    for (int i = 0; i < 3 && *from; ++i) from = next_char(text_kind::kOem, from);
    char* slash = find_char(text_kind::kOem, from, '\\');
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

namespace {

// Every step-th archived copy from first on.
struct delete_share {
  const string_list* files;
  int32_t first;
  int32_t step;
};

DWORD WINAPI delete_copies(void* p) {
  const delete_share& share = *static_cast<const delete_share*>(p);
  for (int32_t i = share.first; i < share.files->count; i += share.step)
    if (share.files->items[i]) DeleteFileA(share.files->items[i]);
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
  unique_handle started[kDeleteThreads];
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
    char path[kPathBytes];
    std::snprintf(path, sizeof path, "%s", folders.items[i]);
    // Try the folder and then each parent below the root: a parent empties once its last subfolder is
    // gone.
    for (;;) {
      drop_lone_record(path);
      RemoveDirectoryA(path);
      char* cut = find_last_char(text_kind::kAnsi, path, '\\');
      if (!cut || static_cast<size_t>(cut - path) <= root_length) break;
      *cut = '\0';
    }
  }
}
