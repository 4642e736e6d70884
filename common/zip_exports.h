#pragma once
// What zip.dll offers the programs that load it: its exports by ordinal (zip.def gives the same
// numbers), their function types, the member record they report and the statuses they return. The
// library, the monitor, the benchmarks and the tests all take them from here.

#include <windows.h>

#include <cstdint>

// "compress": packs the backup copies older than today into the day's archive.
constexpr WORD kZipCompressOrdinal = 2;
// "zip_list_members" and "zip_extract_member": the members of an archive, read while a compression
// may run in the same process.
constexpr WORD kZipListMembersOrdinal = 3;
constexpr WORD kZipExtractMemberOrdinal = 4;

// One member as the listing reports it; the layout is shared with callers (natural alignment).
struct ZipMemberInfo {
  char name[260];  // as the central directory stores it (OEM code page, '/' between folders), NUL-terminated
  uint32_t compressed_size;
  uint32_t size;
  uint32_t dos_time;  // (DOS date << 16) | DOS time, local time as stored
  uint32_t crc32;
  uint32_t method;  // 0 stored, 8 Deflate; others are listed but cannot be extracted
};

// The listing calls it for every member in central-directory order until it returns 0.
using ZipMemberCallback = int32_t(WINAPI*)(const ZipMemberInfo* member, void* context);

// The backup root in (no trailing backslash); a count that callers need not read.
using ZipCompressFn = int32_t(WINAPI*)(const char* backupRoot);
// kZipOk, kZipNoArchive, or the reader's status for an archive it rejects (nothing is then reported).
using ZipListMembersFn = int32_t(WINAPI*)(const char* archive, ZipMemberCallback each, void* context);
// The member (OEM name; case ignored, '\' and '/' alike) to target (ANSI) with the member's time;
// target is untouched on failure. kZipOk or a status below.
using ZipExtractMemberFn = int32_t(WINAPI*)(const char* archive, const char* member, const char* target);

// Status values of the archive reader and writer; 0 is success, and only zero versus nonzero leaves
// an archive update.
constexpr int kZipOk = 0;
constexpr int kZipBadLayout = 3;    // the archive's structure is not as expected
constexpr int kZipShortWrite = 10;  // a write came up short, or the temporary file could not be made
constexpr int kZipShortRead = 11;   // a read came up short, a seek missed, or the archive was rejected
constexpr int kZipCopyFailed = 14;  // copying an old member or writing the directory failed
constexpr int kZipBadSource = 18;   // a file to add cannot be opened or read, or its date not taken
// Reading members back (listing, extraction, verification).
constexpr int kZipNoArchive = 20;          // the archive cannot be opened
constexpr int kZipNotFound = 21;           // no member of that name
constexpr int kZipDamaged = 22;            // member data that does not decode, or not to its CRC-32 and size
constexpr int kZipUnsupportedMethod = 23;  // neither stored nor Deflate, or encrypted
constexpr int kZipTargetFailed = 24;       // the extracted file cannot be written or put in place
