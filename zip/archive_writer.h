#pragma once
// Brings a day's archive up to date: old members are copied byte for byte into a temporary file
// (the archive name with its last character turned into "$"), new members are compressed after them,
// then the central directory and the end record. Every new member is read back and decoded (on one
// encoder thread, while the next ones are coded; on several, once all are written); only when each gives
// the CRC-32 and size read from its source does the temporary file replace the archive.

#include <windows.h>

#include <cstdint>

#include "handles.h"
#include "writer_options.h"
#include "zip_exports.h"
#include "zip_records.h"

constexpr uint32_t kCopyBufferBytes = 262144;

class replaced_members;

// Where new members come from: next hands out a source path and a member name (both UTF-8, backslashes
// as separators) until it returns false; keep is told of every handed-out file that was left out of
// the archive (it could not be opened or read, it is too large to describe, it would have pushed the
// archive past its limits, or its name has no stored form or is another new member's); an old member
// that such a file was to replace stays in the archive. A name is stored in the OEM code page when it
// reads back from it as the same text, else in UTF-8 with flag bit 11.
struct member_source {
  bool (*next)(const char** full_path, const char** member_name);
  void (*keep)(const char* full_path);
};

struct zip_writer {
  uint8_t io_buffer[kCopyBufferBytes];  // copies old members; holds each header while it is built
  HFILE archive;                        // the caller's handle of the archive being rebuilt, HFILE_ERROR when none
  UniqueHFile temp;                     // the temporary file while an update writes it
  uint64_t out_offset;                  // bytes written so far to the temporary file
  int32_t method;                       // -1: not chosen, taken as 8 (Deflate)
  int32_t level;
  archive_directory dir;
  zip_entry* new_list;
  // Central directory bytes of the members now in the archive, and all the bytes of the old members
  // held back (replaced_members.h), whose room stays taken until their replacement is in.
  uint64_t central_bytes;
  replaced_members* replaced;  // old members held back during an update (replaced_members.h); else null
  WCHAR temp_name[MAX_PATH];
  WCHAR archive_name[MAX_PATH];
  writer_options options;  // as handed to the update in progress
};

extern zip_writer g_writer;

// State at load: level 9, method not chosen, no handles, no members, the default options.
void writer_reset(zip_writer& writer);

// Rebuilds writer.archive_name from the archive open behind archive (read/write) plus the members of
// source, as options say (the defaults: the product's update). Result kZipOk or a status. On success archive is a fresh
// read/write handle to the rebuilt archive; on failure it is the handle that came in, or none when that had to be
// closed and the archive could not be opened again. The archive on disk is replaced only when everything was written
// and flushed; on failure it is left as it was and the temporary file is gone. kZipRefused when the strict
// reader refuses the archive: nothing of source was taken then. Frees the member records.
int archive_update(zip_writer& writer, UniqueHFile& archive, const member_source& source,
                   const writer_options& options = writer_options());
