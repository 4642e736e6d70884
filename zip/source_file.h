#pragma once
// The source file of a new member: opened once, for its data, its date and its size.

#include <windows.h>

#include <cstdint>

#include "handles.h"

// Opens path (UTF-8) for reading, with read sharing only so that no one writes it meanwhile, and takes its
// last-write time as a DOS time and date (local time, clamped to 1980 to 2107) and its size from the
// handle. Result kZipOk or kZipBadSource (not openable, or no date). too_large when it is 4 GiB or more.
// write_time, when given, gets the last-write time itself (FILETIME ticks).
int open_source(const char* path, UniqueFile& source, uint32_t& dos, uint32_t& size, bool& too_large,
                uint64_t* write_time = nullptr);
