#include "central_directory.h"

#include <cstring>
#include <new>

#include "zip_records.h"

namespace {

constexpr uint32_t kZip64EndSig = 0x06064B50;
constexpr uint32_t kZip64LocatorSig = 0x07064B50;
constexpr uint32_t kZip64LocatorBytes = 20;
constexpr uint32_t kZip64EndBytes = 56;
constexpr uint32_t kLongestComment = 0xFFFF;
constexpr uint16_t kZip64FieldId = 0x0001;
constexpr uint16_t kNtfsFieldId = 0x000A;
constexpr uint16_t kNtfsTimesTag = 0x0001;
constexpr uint16_t kNtfsTimesBytes = 24;
// A directory is read whole into memory: one larger than this is no archive a restore can hold.
constexpr uint64_t kLargestDirectory = 0x40000000;

inline uint64_t get64(const uint8_t* p) { return get32(p) | (static_cast<uint64_t>(get32(p + 4)) << 32); }

bool read_at(HANDLE file, uint64_t at, void* out, uint32_t n) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(at);
  if (!SetFilePointerEx(file, to, nullptr, FILE_BEGIN)) return false;
  auto* p = static_cast<uint8_t*>(out);
  while (n > 0) {
    DWORD got = 0;
    if (!ReadFile(file, p, n, &got, nullptr) || got == 0) return false;
    p += got;
    n -= got;
  }
  return true;
}

// Where the end record begins in the file's last tail_length bytes (tail), or -1. The record whose
// comment reaches the end of the file exactly is taken first; else the last one whose comment fits;
// else the last one, its comment cut short.
int64_t find_end_record(const uint8_t* tail, uint32_t tail_length) {
  if (tail_length < kEndRecordBytes) return -1;
  for (int pass = 0; pass < 3; ++pass) {
    for (int64_t i = tail_length - kEndRecordBytes; i >= 0; --i) {
      const uint8_t* p = tail + i;
      if (get32(p) != kEndRecordSig) continue;
      const uint64_t end = static_cast<uint64_t>(i) + kEndRecordBytes + get16(p + 20);
      if (pass == 2 || (pass == 0 ? end == tail_length : end < tail_length)) return i;
    }
  }
  return -1;
}

// What the end records say about the directory.
struct directory_place {
  uint64_t entries;
  uint64_t size;
  uint64_t stated_offset;  // as the records give it, without a prefix
  uint64_t ends_at;        // where the directory ends in the file: the first end record after it
};

// The Zip64 end record's fields, when its locator stands right before the end record at end_at.
int read_zip64(HANDLE file, uint64_t end_at, directory_place& place, bool& found) {
  found = false;
  if (end_at < kZip64LocatorBytes + kZip64EndBytes) return kZipOk;
  uint8_t locator[kZip64LocatorBytes];
  if (!read_at(file, end_at - kZip64LocatorBytes, locator, sizeof locator)) return kZipShortRead;
  if (get32(locator) != kZip64LocatorSig) return kZipOk;
  // With a prefix the stated offset is short of the record; right before the locator is where a writer
  // without an extensible data sector put it.
  const uint64_t before_locator = end_at - kZip64LocatorBytes - kZip64EndBytes;
  uint8_t record[kZip64EndBytes];
  uint64_t at = get64(locator + 8);
  if (at > before_locator || !read_at(file, at, record, sizeof record) || get32(record) != kZip64EndSig) {
    at = before_locator;
    if (!read_at(file, at, record, sizeof record)) return kZipShortRead;
    // Bytes that only look like a locator (a name or comment of the last member's): the plain end
    // record holds.
    if (get32(record) != kZip64EndSig) return kZipOk;
  }
  place.entries = get64(record + 32);
  place.size = get64(record + 40);
  place.stated_offset = get64(record + 48);
  place.ends_at = at;
  found = true;
  return kZipOk;
}

// Takes the Zip64 extra field's values for the fields that hold all ones, in the note's order.
bool apply_zip64(const uint8_t* extra, uint16_t length, uint32_t size32, uint32_t compressed32, uint32_t offset32,
                 directory_row& r) {
  const bool wants = size32 == 0xFFFFFFFF || compressed32 == 0xFFFFFFFF || offset32 == 0xFFFFFFFF;
  if (!wants) return true;
  const uint8_t* data = nullptr;
  uint16_t n = 0;
  if (!find_extra_field(extra, length, kZip64FieldId, &data, &n)) return false;
  uint16_t at = 0;
  auto take = [&](uint64_t& field) {
    if (at + 8 > n) return false;
    field = get64(data + at);
    at += 8;
    return true;
  };
  if (size32 == 0xFFFFFFFF && !take(r.size)) return false;
  if (compressed32 == 0xFFFFFFFF && !take(r.compressed_size)) return false;
  if (offset32 == 0xFFFFFFFF && !take(r.local_header_at)) return false;
  return true;
}

// The last-write time of the NTFS extra field, or 0.
uint64_t ntfs_write_time(const uint8_t* extra, uint16_t length) {
  const uint8_t* data = nullptr;
  uint16_t n = 0;
  if (!find_extra_field(extra, length, kNtfsFieldId, &data, &n)) return 0;
  for (uint32_t at = 4; at + 4 <= n;) {  // four reserved bytes, then tagged attributes
    const uint16_t tag = get16(data + at);
    const uint16_t size = get16(data + at + 2);
    if (at + 4 + size > n) return 0;
    if (tag == kNtfsTimesTag && size >= kNtfsTimesBytes) return get64(data + at + 4);
    at += 4 + size;
  }
  return 0;
}

}  // namespace

bool find_extra_field(const uint8_t* extra, uint32_t length, uint16_t id, const uint8_t** data, uint16_t* size) {
  for (uint32_t at = 0; at + 4 <= length;) {
    const uint16_t field = get16(extra + at);
    const uint16_t n = get16(extra + at + 2);
    if (at + 4 + n > length) return false;
    if (field == id) {
      *data = extra + at + 4;
      *size = n;
      return true;
    }
    at += 4 + n;
  }
  return false;
}

bool extra_fields_well_formed(const uint8_t* extra, uint32_t length) {
  // Fewer than four bytes left over are no field, and other readers pass over them.
  for (uint32_t at = 0; at + 4 <= length;) {
    const uint32_t n = get16(extra + at + 2);
    if (at + 4 + n > length) return false;
    at += 4 + n;
  }
  return true;
}

int central_directory::read(HANDLE file) {
  bytes_.clear();
  rows_.clear();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return kZipShortRead;
  file_size_ = static_cast<uint64_t>(size.QuadPart);
  // Too short to hold an end record: no archive, not an empty one.
  if (file_size_ < kEndRecordBytes) return kZipShortRead;

  // Most archives have no comment: the last 22 bytes are the end record. Else the longest comment's
  // room is searched.
  uint8_t last[kEndRecordBytes];
  std::vector<uint8_t> longer;
  const uint8_t* tail = last;
  uint32_t tail_length = kEndRecordBytes;
  if (!read_at(file, file_size_ - kEndRecordBytes, last, kEndRecordBytes)) return kZipShortRead;
  int64_t found = find_end_record(last, kEndRecordBytes);
  if (found < 0) {
    const uint64_t most = uint64_t{kEndRecordBytes} + kLongestComment;
    tail_length = static_cast<uint32_t>(file_size_ < most ? file_size_ : most);
    try {
      longer.resize(tail_length);
    } catch (const std::bad_alloc&) {
      return kZipShortRead;
    }
    if (!read_at(file, file_size_ - tail_length, longer.data(), tail_length)) return kZipShortRead;
    tail = longer.data();
    found = find_end_record(tail, tail_length);
    if (found < 0) return kZipShortRead;
  }
  const uint8_t* end = tail + found;
  const uint64_t end_at = file_size_ - tail_length + static_cast<uint64_t>(found);

  directory_place place = {get16(end + 10), get32(end + 12), get32(end + 16), end_at};
  bool zip64 = false;
  if (int st = read_zip64(file, end_at, place, zip64)) return st;
  if (place.size > place.ends_at || place.size > kLargestDirectory) return kZipBadLayout;
  const uint64_t directory_at = place.ends_at - place.size;

  // Offsets count from the start of the archive; with bytes before it (a self-extracting program) the
  // directory lies that much further on than its stated offset says.
  if (place.stated_offset > directory_at) return kZipBadLayout;
  const uint64_t shift = directory_at - place.stated_offset;

  try {
    bytes_.resize(static_cast<size_t>(place.size));
    if (place.size > 0 && !read_at(file, directory_at, bytes_.data(), static_cast<uint32_t>(place.size)))
      return kZipShortRead;
    const uint64_t most_rows = place.size / kCentralHeaderBytes;
    rows_.reserve(static_cast<size_t>(place.entries < most_rows ? place.entries : most_rows));
    for (uint64_t at = 0; at < place.size;) {
      if (place.size - at < kCentralHeaderBytes) return kZipBadLayout;
      const uint8_t* h = bytes_.data() + at;
      if (get32(h) != kCentralHeaderSig) return kZipBadLayout;
      directory_row r = {};
      r.flags = get16(h + 8);
      r.method = get16(h + 10);
      r.dos_time = get32(h + 12);
      r.crc32 = get32(h + 16);
      const uint32_t compressed32 = get32(h + 20), size32 = get32(h + 24), offset32 = get32(h + 42);
      r.compressed_size = compressed32;
      r.size = size32;
      r.local_header_at = offset32;
      r.name_length = get16(h + 28);
      r.extra_length = get16(h + 30);
      const uint32_t comment_length = get16(h + 32);
      const uint64_t record = uint64_t{kCentralHeaderBytes} + r.name_length + r.extra_length + comment_length;
      if (record > place.size - at) return kZipBadLayout;
      r.name_at = static_cast<uint32_t>(at + kCentralHeaderBytes);
      r.extra_at = r.name_at + r.name_length;
      const uint8_t* extra = bytes_.data() + r.extra_at;
      if (!apply_zip64(extra, r.extra_length, size32, compressed32, offset32, r)) return kZipBadLayout;
      r.exact_time = ntfs_write_time(extra, r.extra_length);
      r.local_header_at += shift;
      if (r.local_header_at > directory_at || directory_at - r.local_header_at < kLocalHeaderBytes)
        return kZipBadLayout;
      rows_.push_back(r);
      at += record;
    }
  } catch (const std::bad_alloc&) {
    bytes_.clear();
    rows_.clear();
    return kZipShortRead;
  }
  // With a prefix assumed, the first member must be where it says; else the stated offset was wrong.
  if (shift != 0 && !rows_.empty()) {
    uint8_t sig[4];
    if (!read_at(file, rows_[0].local_header_at, sig, sizeof sig)) return kZipShortRead;
    if (get32(sig) != kLocalHeaderSig) return kZipBadLayout;
  }
  return kZipOk;
}
