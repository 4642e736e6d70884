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

// Paths of the backup root and its archives are UTF-16 (the root has no trailing backslash); the
// narrow forms take and give the ANSI code page and fail where it cannot hold the text.

// The archive path "<root>\<date>.zip" for a date text in the user's short date format; characters a
// file name cannot hold become "-". False when it does not fit out (out_chars with the terminator).
bool archive_path_for(const WCHAR* backup_root, const WCHAR* date_text, WCHAR* out, size_t out_chars);
bool archive_path_for(const char* backup_root, const char* date_text, char* out, size_t out_size);

// The day's number-th archive (from 1): archive_path itself for 1, else its name with " (number)" before
// the extension ("4.1.2027 (2).zip"), where the day's members go when an earlier one is refused. False
// when it does not fit out.
bool numbered_archive_path(const WCHAR* archive_path, int number, WCHAR* out, size_t out_chars);
bool numbered_archive_path(const char* archive_path, int number, char* out, size_t out_size);

// Cuts the " (number)" of a numbered archive (or temporary) path, so that it names the day's first.
void strip_archive_number(WCHAR* path);
void strip_archive_number(char* path);

// The archive path of the day (local time) in the user's short date format. False when the date cannot
// be formatted or the path does not fit out.
bool archive_path_of_day(const WCHAR* backup_root, const SYSTEMTIME& day, WCHAR* out, size_t out_chars);
bool archive_path_of_day(const char* backup_root, const SYSTEMTIME& day, char* out, size_t out_size);

// Sweeps backup_root (no trailing backslash), adds every copy below it last written before the start of
// the current UTC day to the day's archive and, once that is in place, deletes the archived copies and
// removes emptied folders. A copy that cannot be opened or read (held by another program, gone, no access) or
// that the archive cannot take stays where it is, and the rest is archived. An archive of the day that the strict
// reader refuses is left as it is: the members go to the day's next numbered archive. First removes what a killed
// update left at the root (leftovers.h). Result: the number of folders met when files were archived; 0 when the
// archive could not be opened or updated (nothing is deleted then); -1 when backup_root cannot be listed (or is
// empty, or does not convert); another nonzero value when there was nothing to archive, or every copy stayed.
// One call per load. The exports call it with the default options.
int32_t compress_backup(const WCHAR* backup_root, const writer_options& options = writer_options());
int32_t compress_backup(const char* backup_root, const writer_options& options = writer_options());
