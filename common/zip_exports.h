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
// "zip_extract_member_at" and "zip_list_members_w": the same with UTF-16 paths; a member is taken by its
// row (ZipMemberInfo::index), so every listed row can be extracted, whatever names others have.
constexpr WORD kZipExtractMemberAtOrdinal = 5;
constexpr WORD kZipListMembersWideOrdinal = 6;
// "zip_extract_rows_w": many rows of one archive to their targets in one call, the directory read once.
constexpr WORD kZipExtractRowsOrdinal = 7;
// "compress_w": compress with the backup root in UTF-16, for a root the ANSI code page cannot name.
constexpr WORD kZipCompressWideOrdinal = 8;

// One member as the listing reports it; the layout is shared with callers (natural alignment). Fields
// are only ever added at the end, so that a caller built with an earlier form reads its part as before.
struct ZipMemberInfo {
  // The stored bytes ('/' between folders), NUL-terminated: the OEM code page, or UTF-8 when
  // flags has bit 11 (0x0800).
  char name[260];
  uint32_t compressed_size;
  uint32_t size;
  uint32_t dos_time;  // (DOS date << 16) | DOS time, local time as stored
  uint32_t crc32;
  uint32_t method;  // 0 stored, 8 Deflate; others are listed but cannot be extracted
  // Added with the extraction by row.
  uint32_t index;        // the row: 0 for the first member of the central directory
  uint32_t flags;        // the central header's general-purpose flags
  WCHAR wide_name[260];  // the name's text ('/' between folders), NUL-terminated; empty when it has none
  // Added with the exact times. A name longer than the fields hold is listed empty in both (full_name
  // has it); its row still extracts.
  uint64_t size64;             // size in full: size holds 0xFFFFFFFF from 4 GiB on
  uint64_t compressed_size64;  // likewise
  uint64_t write_time;         // the exact last-write time (FILETIME ticks, UTC) the member carries; 0: none
  // Added for names of any length: the whole name's text ('/' between folders), NUL-terminated, also
  // where name and wide_name are too short for it; valid during the callback only. Null when the
  // name has no text (its row still extracts). Libraries of earlier forms leave the field out.
  const WCHAR* full_name;
};

// One row for zip_extract_rows_w: the caller sets index and target, the call sets status.
struct ZipRowTarget {
  uint32_t index;  // the row, as listed
  int32_t status;  // kZipOk or the status of this row; kZipStopped for rows not reached
  const WCHAR* target;
};

// Called after each row with its status set; returning 0 stops the call (a cancel).
using ZipRowDoneCallback = int32_t(WINAPI*)(const ZipRowTarget* row, void* context);

// The listing calls it for every member in central-directory order until it returns 0.
using ZipMemberCallback = int32_t(WINAPI*)(const ZipMemberInfo* member, void* context);

// The backup root in (no trailing backslash); a count that callers need not read.
using ZipCompressFn = int32_t(WINAPI*)(const char* backupRoot);
// compress with the backup root (no trailing backslash) in UTF-16; the same result.
using ZipCompressWideFn = int32_t(WINAPI*)(const WCHAR* backupRoot);
// kZipOk, kZipNoArchive, or the reader's status for an archive it rejects (nothing is then reported).
using ZipListMembersFn = int32_t(WINAPI*)(const char* archive, ZipMemberCallback each, void* context);
// The member (OEM name; case ignored, '\' and '/' alike) to target (ANSI) with the member's time;
// target is untouched on failure. kZipOk or a status below. Where several members have the name, the
// first; zip_extract_member_at tells them apart.
using ZipExtractMemberFn = int32_t(WINAPI*)(const char* archive, const char* member, const char* target);
// The member of row index (as listed) to target, as zip_extract_member does; kZipNotFound past the
// last row.
using ZipExtractMemberAtFn = int32_t(WINAPI*)(const WCHAR* archive, uint32_t index, const WCHAR* target);
// zip_list_members with the archive's path in UTF-16.
using ZipListMembersWideFn = int32_t(WINAPI*)(const WCHAR* archive, ZipMemberCallback each, void* context);
// Extracts rows[0..count) in that order, each as zip_extract_member_at does (a target is written only
// where the caller names it; its folder must exist), opening the archive and reading its directory
// once. done (may be null) is called after each row. Result kZipOk when every row was tried (each row's
// own status says how it went), kZipStopped when done stopped it, or the archive's status (then given
// to every row as well).
using ZipExtractRowsFn = int32_t(WINAPI*)(const WCHAR* archive, ZipRowTarget* rows, uint32_t count,
                                          ZipRowDoneCallback done, void* context);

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
constexpr int kZipStopped = 25;            // the caller stopped a call of many rows before this one
// Updating: the archive is one the strict reader refuses (archive_reader.h); it is left as it is.
constexpr int kZipRefused = 26;
