#pragma once
// Read-back check of members just written: each is decoded from the file it was written to and
// compared with what its source gave, before anything relies on the archive.

#include <windows.h>

#include <cstdint>

#include "inflate.h"
#include "zip_records.h"

// Reads the local header at local_header_offset of the archive open behind archive, which must carry
// expected_crc32 and expected_size, decodes the member data it describes (nothing is written anywhere)
// and compares the output's CRC-32 and size with them. Result kZipOk, or kZipDamaged (another CRC-32 or
// size, in the header or in the data, or data that does not decode), kZipUnsupportedMethod, kZipBadLayout
// (no local header there) or kZipShortRead (a read or seek failed). The file position is moved.
// decoder may be kept from one call to the next; with none, one is made for the call.
int verify_member(HFILE archive, uint32_t local_header_offset, uint32_t expected_crc32, uint32_t expected_size,
                  inflater* decoder = nullptr);

// Checks every member of the list from first on with verify_member (its CRC-32 and size as the record
// gives them), reading the file file_name through handles of its own, on up to threads threads (at
// most one per member, and kMostWorkerThreads). Result kZipOk, or the status of a member that failed;
// kZipShortRead also when the file cannot be opened or memory runs out.
int verify_members(const WCHAR* file_name, const zip_entry* first, int threads);
