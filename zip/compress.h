#pragma once
// The library's one operation: pack the backup copies older than today into the day's archive.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "writer_options.h"

// Sets up the library's state, as at load. False when memory runs out.
bool library_attach();
// Frees the library's state, as at unload.
void library_detach();

// The archive path "<root>\<date>.zip" for a date text in the user's short date format; characters a
// file name cannot hold become "-". False when it does not fit out.
bool archive_path_for(const char* backup_root, const char* date_text, char* out, size_t out_size);

// The archive path of the day (local time) in the user's short date format. False when the date cannot
// be formatted or the path does not fit out.
bool archive_path_of_day(const char* backup_root, const SYSTEMTIME& day, char* out, size_t out_size);

// Sweeps backup_root (no trailing backslash), adds every copy below it last written before the start of
// the current UTC day to the day's archive and, once that is in place, deletes the archived copies and
// removes emptied folders. A copy that cannot be opened or read (held by another program, gone, no access) or
// that the archive cannot take stays where it is, and the rest is archived. First removes what a killed update left
// at the root (leftovers.h). Result: the number of folders met when files were archived; 0 when the archive could
// not be opened or updated (nothing is deleted then); -1 when backup_root cannot be listed (or is empty); another
// nonzero value when there was nothing to archive, or every copy stayed.
// One call per load. The export calls it with the default options.
int32_t compress_backup(const char* backup_root, const writer_options& options = writer_options());
