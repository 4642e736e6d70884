#pragma once
// Members of a daily archive read from outside the library: a listing and the extraction of one member
// to a file. Every call opens the archive itself and keeps its state on its own stack and heap, so it
// may run while a compression runs in the same process.

#include <windows.h>

#include <cstdint>

// One member as the listing reports it; the layout is shared with callers (natural alignment).
struct ZipMemberInfo {
  char name[260];  // as the central directory stores it (OEM code page, '/' between folders), NUL-terminated
  uint32_t compressed_size;
  uint32_t size;
  uint32_t dos_time;  // (DOS date << 16) | DOS time, local time as stored
  uint32_t crc32;
  uint32_t method;  // 0 stored, 8 Deflate; others are listed but cannot be extracted
};

typedef int32_t(WINAPI* member_callback)(const ZipMemberInfo* member, void* context);

// Calls each for every member in central-directory order until it returns 0. Result kZipOk, or
// kZipNoArchive, or the reader's status for an archive it rejects (nothing is then reported).
int32_t list_members(const char* archive_path, member_callback each, void* context);

// Extracts the member named member_name (OEM; case ignored, '\' and '/' alike) to target_path (ANSI)
// with the member's DOS time as its last-write time. The data is decoded into a temporary file beside
// target_path, which replaces the target only when CRC-32 and size match: on failure target_path is as
// it was. Result kZipOk, kZipNoArchive, the reader's status for a rejected archive, kZipNotFound,
// kZipUnsupportedMethod, kZipDamaged, kZipShortRead or kZipTargetFailed.
int32_t extract_member(const char* archive_path, const char* member_name, const char* target_path);
