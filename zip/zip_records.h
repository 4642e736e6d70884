#pragma once
// Zip member records and the fixed record layouts, shared by the archive reader and writer.
// All multi-byte fields are stored least significant byte first.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kLocalHeaderSig = 0x04034B50;
constexpr uint32_t kDescriptorSig = 0x08074B50;
constexpr uint32_t kCentralHeaderSig = 0x02014B50;
constexpr uint32_t kEndRecordSig = 0x06054B50;

constexpr uint32_t kLocalHeaderBytes = 30;
constexpr uint32_t kDescriptorBytes = 16;
constexpr uint32_t kCentralHeaderBytes = 46;
constexpr uint32_t kEndRecordBytes = 22;

// Longest member name a record holds (the name field keeps a terminator after it).
constexpr uint32_t kMaxNameBytes = 259;
constexpr uint16_t kFlagDescriptor = 0x0008;
// The name (and comment) is UTF-8 rather than the OEM code page.
constexpr uint16_t kFlagUtf8 = 0x0800;
// A source path in UTF-8: up to 259 UTF-16 units of at most three bytes each.
constexpr uint32_t kMaxSourcePathBytes = 3 * 259;
// The NTFS extra field (id 0x000A) with the three times of its attribute 1: what a new member carries.
constexpr uint16_t kNtfsExtraId = 0x000A;
constexpr uint32_t kNtfsExtraBytes = 36;

struct zip_entry {
  uint16_t version_made_by;
  uint16_t version_needed;
  uint16_t flags;
  uint16_t method;
  uint32_t dos_time_date;  // DOS time in the low half, DOS date in the high half
  uint32_t crc32;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint32_t name_length;
  uint32_t local_extra_length;
  uint32_t central_extra_length;
  uint32_t comment_length;
  uint16_t disk_number_start;
  uint16_t internal_attributes;
  uint16_t local_flags;
  uint32_t external_attributes;
  uint32_t local_header_offset;
  uint8_t* local_extra;
  uint8_t* central_extra;               // may share the local extra's buffer
  uint8_t time_extra[kNtfsExtraBytes];  // a new member's extra field, which both extras then point at
  uint8_t* comment;
  // OEM code page or UTF-8 (flag bit 11); an old member's bytes as its central header has them.
  char name[kMaxNameBytes + 1];
  char* source_path;  // UTF-8 path of the file to add, on the heap (new members only; else null)
  bool utf8_name;     // a new member whose name has no OEM form
  zip_entry* next;
};

// The directory of one archive: its members in archive order and its comment.
struct archive_directory {
  uint32_t comment_length;
  uint32_t entry_count;
  uint8_t* comment;
  zip_entry* members;
};

// A zeroed record on the heap, or null when memory runs out.
zip_entry* new_entry();
void free_entry(zip_entry* entry);
// Sets entry's local and central extra fields to the NTFS field with write_time (FILETIME ticks) as
// its last-write time, and as its access and creation times too: a backup copy's own would not be
// the original's, and a reader that takes them must not get zero.
void set_time_extra(zip_entry& entry, uint64_t write_time);
// Frees every member and the comment; the directory is then empty.
void free_directory(archive_directory& dir);

// Each put_* writes one complete record into out and returns its length in bytes. Names are taken as
// they stand (the writer turns a new member's backslashes into slashes before). out must hold record_bytes of it.
size_t local_header_bytes(const zip_entry& e);
size_t put_local_header(const zip_entry& e, uint8_t* out);
size_t central_header_bytes(const zip_entry& e);
size_t put_central_header(const zip_entry& e, uint8_t* out);
size_t put_descriptor(const zip_entry& e, uint8_t* out);
size_t put_end_record(uint16_t entries, uint32_t directory_size, uint32_t directory_offset, uint16_t comment_length,
                      const uint8_t* comment, uint8_t* out);

inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
