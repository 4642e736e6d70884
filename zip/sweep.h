#pragma once
// The sweep over the backup tree: which copies go into the day's archive, the member names they get,
// and the clean-up once the archive is in place. State is static in the library; one call per load.

#include <windows.h>

#include <cstdint>

#include "string_list.h"

constexpr int kPathBytes = 260;
// A path of the backup tree in UTF-8: up to 259 UTF-16 units of at most three bytes each.
constexpr int kTreePathBytes = 3 * 259 + 1;

// The file the monitor's writer leaves in each drive folder it makes: only folders that carry it are
// swept. The monitor uses the same name.
constexpr char kDriveMarkName[] = "cv~drive.mrk";

// A selected copy as the sweep met it: a copy is deleted only while it still is as it was then.
struct copy_stamp {
  FILETIME written;
  uint64_t size;
};

struct sweep_state {
  string_list old_files;     // copies selected for archiving, in the order the sweep met them
  string_list seen_folders;  // every folder met below the backup root, parents before children
  copy_stamp* stamps;        // of old_files, index for index
  int32_t stamp_count;
  int32_t stamp_capacity;
  FILETIME cutoff;         // start of the current UTC day
  uint32_t member_cursor;  // next entry of old_files to hand out
};

extern sweep_state g_sweep;

// Creates the two lists empty. False when memory runs out.
bool sweep_attach();
void sweep_detach();

// Sets the cut-off to the start of the UTC day of now.
void sweep_set_cutoff(const FILETIME& now);

// Lists folder (UTF-8) and everything below it that is not in a folder whose name begins with a point or
// behind a link or junction; at depth
// 0 (the backup root) only the folders named by one drive letter that carry the drive mark are entered.
// Files below depth 0 (but the mark) that were last written before the cut-off go to old_files; folders
// to seen_folders.
// Result: -1 when folder cannot be listed, else the nonzero result of ending the search.
int sweep_tree(const char* folder, int depth);

// The member source of the archive writer: hands out the next selected copy's path (UTF-8) and its
// member name (the path after the first backslash at or after its fourth character).
// False when none is left. The name stays valid until the next call.
bool next_member(const char** full_path_out, const char** member_name_out);

// Marks a handed-out copy as left out of the archive, so that it is kept.
void sweep_keep(const char* full_path);

// The copies selected and not kept: those the archive took.
int32_t sweep_archived_count();

// After the archive is in place: deletes the archived copies that are still as the sweep met them (one
// written since, by another program, stays: the archive does not hold what it holds now) and removes the
// folders met below backup_root (UTF-8) that are empty. The root itself and what lies above it stay.
void sweep_remove_archived(const char* backup_root);
