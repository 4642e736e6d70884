#pragma once
// Reads and strictly checks the directory of an existing archive before it is rebuilt.

#include <windows.h>

#include "zip_exports.h"
#include "zip_records.h"

// Fills dir from the archive behind handle (open for reading). Result kZipOk when the archive has exactly
// the layout this library writes: local headers from offset 0 without gaps, the central directory right
// after the last member and agreeing with the local headers, then the end record; every field as other
// readers take it (a version needed of at most 6.3, extra fields that fill their blocks exactly, UTF-8
// names that are UTF-8). A file of zero bytes (one just made) or the end record alone counts as an
// archive without members. Otherwise a status value. Either way the caller owns dir and frees it with
// free_directory.
int read_archive(HFILE handle, archive_directory& dir);
