#pragma once
// The tolerant reader used to get files back: it finds the end record (and Zip64's), reads the central
// directory in one read and describes each member from it alone. It opens what other readers open: a
// prefix before the archive (offsets then count from where the directory really lies), Zip64 sizes and
// offsets, descriptors with or without their signature, a local name that differs from the central one,
// empty names. Memory is the directory's bytes and a small record per member, never more; a member's
// local header is read only when that member is extracted. The strict reader of archive_reader.h stays
// the one that compress builds on.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "zip_exports.h"

// One member as its central header describes it.
struct directory_row {
  uint64_t compressed_size;
  uint64_t size;
  uint64_t local_header_at;  // in the file, the prefix counted in
  uint64_t exact_time;       // the last-write FILETIME of the NTFS extra field; 0 when there is none
  uint32_t crc32;
  uint32_t dos_time;
  uint32_t name_at;  // in the directory's bytes
  uint32_t extra_at;
  uint16_t name_length;
  uint16_t extra_length;
  uint16_t flags;
  uint16_t method;
};

class central_directory {
 public:
  // Reads the directory of the archive behind file (open for reading). kZipOk; kZipShortRead when the
  // file is too short to hold an end record, has none, or a read fails; kZipBadLayout when the records
  // contradict each other or point outside the file.
  int read(HANDLE file);

  size_t count() const { return rows_.size(); }
  const directory_row& row(size_t i) const { return rows_[i]; }
  const uint8_t* name_of(const directory_row& r) const { return bytes_.data() + r.name_at; }
  const uint8_t* extra_of(const directory_row& r) const { return bytes_.data() + r.extra_at; }
  uint64_t file_size() const { return file_size_; }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<directory_row> rows_;
  uint64_t file_size_ = 0;
};

// The field with header id in an extra field block of length bytes: its data and size. False when the
// block has none, or its fields do not fill it exactly.
bool find_extra_field(const uint8_t* extra, uint32_t length, uint16_t id, const uint8_t** data, uint16_t* size);

// True when every extra field of a block lies within it (bytes too few for a field header may follow).
bool extra_fields_well_formed(const uint8_t* extra, uint32_t length);
