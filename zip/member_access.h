#pragma once
// Members of an archive read from outside the library: a listing and the extraction of members to
// files, all through the tolerant reader (central_directory.h). Every call opens the archive itself and keeps its state
// on its own stack and heap, so it may run while a compression runs in the same process.

#include <windows.h>

#include <cstdint>

#include "zip_exports.h"

// Calls each for every member in central-directory order until it returns 0. Result kZipOk, or
// kZipNoArchive, or the reader's status for an archive it rejects (nothing is then reported).
int32_t list_members(const char* archive_path, ZipMemberCallback each, void* context);
int32_t list_members(const WCHAR* archive_path, ZipMemberCallback each, void* context);

// Extracts the first member named member_name (OEM; case ignored, '\' and '/' alike) to target_path (ANSI)
// with the member's exact time (its NTFS extra field) as its last-write time, or else its DOS time. The data is decoded
// into a temporary file beside target_path, which replaces the target only when CRC-32 and size match: on failure
// target_path is as it was. Result kZipOk, kZipNoArchive, the reader's status for a rejected archive, kZipNotFound,
// kZipUnsupportedMethod, kZipDamaged, kZipShortRead or kZipTargetFailed.
int32_t extract_member(const char* archive_path, const char* member_name, const char* target_path);

// Extracts the member of row index (0: the first of the central directory) as extract_member does;
// kZipNotFound past the last row.
int32_t extract_member_at(const WCHAR* archive_path, uint32_t index, const WCHAR* target_path);

// Extracts many rows in one call, the directory read once (ZipExtractRowsFn in zip_exports.h).
int32_t extract_rows(const WCHAR* archive_path, ZipRowTarget* rows, uint32_t count, ZipRowDoneCallback done,
                     void* context);
