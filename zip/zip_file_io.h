#pragma once
// Checked I/O on handles of the _lopen family. Positions are 64 bits wide so that a seek never wraps
// at 2 GiB the way a 32-bit signed offset would.

#include <windows.h>

#include <cstddef>
#include <cstdint>

inline HANDLE as_handle(HFILE file) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file)); }
// A file handle as the _l* calls take it (kernel handles fit in 32 bits).
inline HFILE as_hfile(HANDLE handle) { return static_cast<HFILE>(reinterpret_cast<INT_PTR>(handle)); }

// The archive's own files, named in UTF-16: opened read/write, or made anew (emptied when there),
// shared for reading and writing but not deleting, as the _lopen family shares them. HFILE_ERROR on
// failure.
HFILE open_read_write(const WCHAR* path);
HFILE create_read_write(const WCHAR* path);

// True only when all n bytes were written (one call).
bool write_all(HFILE file, const void* data, size_t n);
// True only when all n bytes were read.
bool read_exact(HFILE file, void* data, uint32_t n);
// True only when the file position now is pos.
bool seek_to(HFILE file, uint64_t pos);
bool file_position(HFILE file, uint64_t& pos);
bool file_size(HFILE file, uint64_t& size);
