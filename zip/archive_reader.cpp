#include "archive_reader.h"

#include <cstdlib>
#include <cstring>

#include "central_directory.h"
#include "member_names.h"
#include "zip_file_io.h"

namespace {

// The highest version needed to extract that other readers take (6.3); 0xFFFF and the like they refuse.
constexpr uint16_t kHighestVersionNeeded = 63;
constexpr uint64_t kLargestArchive = 0xFFFFFFFF;
constexpr uint32_t kScanChunkBytes = 4096;

// Reads n bytes into a fresh heap buffer stored in *out (none for n == 0).
int read_block(HFILE file, uint32_t n, uint8_t** out) {
  *out = nullptr;
  if (n == 0) return kZipOk;
  *out = static_cast<uint8_t*>(std::malloc(n));
  if (!*out) return kZipShortRead;
  return read_exact(file, *out, n) ? kZipOk : kZipShortRead;
}

int read_signature(HFILE file, uint32_t& sig) {
  uint8_t b[4];
  if (!read_exact(file, b, 4)) return kZipShortRead;
  sig = get32(b);
  return kZipOk;
}

// Finds the first data descriptor signature at or after from that has a whole descriptor behind it
// within the file. The scan gives up at the end of the file (kZipBadLayout).
int scan_for_descriptor(HFILE file, uint64_t from, uint64_t size, uint64_t& found) {
  uint8_t chunk[kScanChunkBytes + 3];  // on the stack: readers of other threads may scan at the same time
  uint64_t pos = from;
  while (pos + kDescriptorBytes <= size) {
    uint64_t left = size - pos;
    uint32_t n = left < sizeof chunk ? static_cast<uint32_t>(left) : static_cast<uint32_t>(sizeof chunk);
    if (!seek_to(file, pos) || !read_exact(file, chunk, n)) return kZipShortRead;
    for (uint32_t i = 0; i + 4 <= n; ++i) {
      if (get32(chunk + i) == kDescriptorSig) {
        if (pos + i + kDescriptorBytes > size) return kZipBadLayout;
        found = pos + i;
        return kZipOk;
      }
    }
    if (n < 4) break;
    pos += n - 3;  // a signature may straddle two chunks
  }
  return kZipBadLayout;
}

// Reads the members' local headers, from offset 0 on. On return sig holds the first signature after them
// and running the offset where the central directory must begin.
int read_local_headers(HFILE file, uint64_t size, uint64_t most, archive_directory& dir, uint32_t& sig,
                       uint64_t& running) {
  zip_entry** tail = &dir.members;
  while (sig == kLocalHeaderSig) {
    // More members than the directory lists: a record each would cost memory beyond it.
    if (dir.entry_count >= most) return kZipBadLayout;
    zip_entry* e = new_entry();
    if (!e) return kZipShortRead;
    *tail = e;
    tail = &e->next;

    uint8_t h[26];
    if (!read_exact(file, h, sizeof h)) return kZipShortRead;
    e->version_needed = get16(h + 0);
    e->local_flags = e->flags = get16(h + 2);
    e->method = get16(h + 4);
    e->dos_time_date = get32(h + 6);
    e->crc32 = get32(h + 10);
    e->compressed_size = get32(h + 14);
    e->uncompressed_size = get32(h + 18);
    e->name_length = get16(h + 22);
    uint32_t extra_length = get16(h + 24);

    if (e->name_length == 0 || e->name_length > kMaxNameBytes) return kZipBadLayout;
    if ((e->version_needed & 0xFF) > kHighestVersionNeeded) return kZipBadLayout;
    if (!read_exact(file, e->name, e->name_length)) return kZipShortRead;
    e->name[e->name_length] = '\0';
    if ((e->flags & kFlagUtf8) &&
        !MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, e->name, static_cast<int>(e->name_length), nullptr, 0))
      return kZipBadLayout;
    e->local_extra_length = extra_length;
    if (int st = read_block(file, extra_length, &e->local_extra)) return st;
    if (!extra_fields_well_formed(e->local_extra, extra_length)) return kZipBadLayout;

    uint64_t member_end = running + kLocalHeaderBytes + e->name_length + extra_length + e->compressed_size;
    if (member_end > size) return kZipShortRead;
    if (e->compressed_size != 0 && !seek_to(file, member_end)) return kZipShortRead;
    e->local_header_offset = static_cast<uint32_t>(running);
    running = member_end;
    dir.entry_count++;

    if (e->local_flags & kFlagDescriptor) {
      uint8_t d[kDescriptorBytes];
      if (e->compressed_size != 0) {
        if (!seek_to(file, running) || !read_exact(file, d, sizeof d)) return kZipShortRead;
        if (get32(d) != kDescriptorSig) return kZipBadLayout;
        // The copy of this member relies on the descriptor's size; it must be the one skipped.
        if (get32(d + 8) != e->compressed_size) return kZipBadLayout;
      } else {
        uint64_t at = 0;
        if (int st = scan_for_descriptor(file, running, size, at)) return st;
        if (!seek_to(file, at) || !read_exact(file, d, sizeof d)) return kZipShortRead;
        if (at != running + get32(d + 8)) return kZipBadLayout;
        running = at;
      }
      e->crc32 = get32(d + 4);
      e->compressed_size = get32(d + 8);
      e->uncompressed_size = get32(d + 12);
      running += kDescriptorBytes;
    }
    if (running > size) return kZipShortRead;
    if (int st = read_signature(file, sig)) return st;
  }
  return kZipOk;
}

int read_central_headers(HFILE file, archive_directory& dir, uint32_t& sig) {
  zip_entry* e = dir.members;
  while (sig == kCentralHeaderSig) {
    if (!e) return kZipBadLayout;
    uint8_t h[42];
    if (!read_exact(file, h, sizeof h)) return kZipShortRead;
    // Version needed through name length must match the local header; flag bits 13 to 15 aside.
    uint8_t local[24];
    local[0] = static_cast<uint8_t>(e->version_needed);
    local[1] = static_cast<uint8_t>(e->version_needed >> 8);
    local[2] = static_cast<uint8_t>(e->flags);
    local[3] = static_cast<uint8_t>((e->flags >> 8) & 0x1F);
    local[4] = static_cast<uint8_t>(e->method);
    local[5] = static_cast<uint8_t>(e->method >> 8);
    for (int i = 0; i < 4; ++i) {
      local[6 + i] = static_cast<uint8_t>(e->dos_time_date >> (8 * i));
      local[10 + i] = static_cast<uint8_t>(e->crc32 >> (8 * i));
      local[14 + i] = static_cast<uint8_t>(e->compressed_size >> (8 * i));
      local[18 + i] = static_cast<uint8_t>(e->uncompressed_size >> (8 * i));
    }
    local[22] = static_cast<uint8_t>(e->name_length);
    local[23] = static_cast<uint8_t>(e->name_length >> 8);
    uint8_t central[24];
    std::memcpy(central, h + 2, sizeof central);
    central[3] &= 0x1F;
    if (std::memcmp(local, central, sizeof local) != 0) return kZipBadLayout;

    e->version_made_by = get16(h + 0);
    e->version_needed = get16(h + 2);
    e->flags = get16(h + 4);
    e->method = get16(h + 6);
    e->dos_time_date = get32(h + 8);
    e->crc32 = get32(h + 12);
    e->compressed_size = get32(h + 16);
    e->uncompressed_size = get32(h + 20);
    e->name_length = get16(h + 24);
    e->central_extra_length = get16(h + 26);
    e->comment_length = get16(h + 28);
    e->disk_number_start = get16(h + 30);
    e->internal_attributes = get16(h + 32);
    e->external_attributes = get32(h + 34);
    if (get32(h + 38) != e->local_header_offset) return kZipBadLayout;

    char name[kMaxNameBytes + 1];
    if (!read_exact(file, name, e->name_length)) return kZipShortRead;
    if (!equal_but_separators(name, e->name, e->name_length)) return kZipBadLayout;
    // The record keeps the central directory's bytes: they are what the rebuilt directory repeats.
    std::memcpy(e->name, name, e->name_length);

    if (int st = read_block(file, e->central_extra_length, &e->central_extra)) return st;
    if (!extra_fields_well_formed(e->central_extra, e->central_extra_length)) return kZipBadLayout;
    if (e->central_extra && e->central_extra_length == e->local_extra_length &&
        std::memcmp(e->central_extra, e->local_extra, e->local_extra_length) == 0) {
      std::free(e->central_extra);
      e->central_extra = e->local_extra;
    }
    if (int st = read_block(file, e->comment_length, &e->comment)) return st;

    e = e->next;
    if (int st = read_signature(file, sig)) return st;
  }
  return e ? kZipBadLayout : kZipOk;
}

// An archive without members: its end record alone, with its comment.
int read_empty_archive(HFILE file, uint64_t size, archive_directory& dir) {
  uint8_t end[kEndRecordBytes];
  if (size < kEndRecordBytes) return kZipBadLayout;
  if (!seek_to(file, 0) || !read_exact(file, end, sizeof end)) return kZipShortRead;
  if (get32(end) != kEndRecordSig || get16(end + 8) != 0 || get16(end + 10) != 0 || get32(end + 12) != 0 ||
      get32(end + 16) != 0 || kEndRecordBytes + get16(end + 20) != size)
    return kZipBadLayout;
  dir.comment_length = get16(end + 20);
  return read_block(file, dir.comment_length, &dir.comment);
}

}  // namespace

int read_archive(HFILE handle, archive_directory& dir) {
  free_directory(dir);
  uint64_t size = 0;
  if (!file_size(handle, size)) return kZipShortRead;
  // A file this library just made; else an archive needs at least its end record.
  if (size == 0) return kZipOk;
  if (size < kEndRecordBytes + kLocalHeaderBytes) return read_empty_archive(handle, size, dir);
  // Sizes and offsets are 32 bits wide: a larger file is not one of ours, and never taken as empty.
  if (size > kLargestArchive) return kZipShortRead;

  uint32_t sig = 0;
  if (!seek_to(handle, 0)) return kZipShortRead;
  if (int st = read_signature(handle, sig)) return st;
  if (sig != kLocalHeaderSig) return kZipShortRead;

  uint64_t running = 0;
  // The directory first, as other readers take it: an archive they cannot read is refused here, and
  // the walk below holds no more records than it lists.
  uint64_t listed = 0;
  {
    central_directory found;
    if (int st = found.read(as_handle(handle))) return st;
    listed = found.count();
  }
  if (!seek_to(handle, 4)) return kZipShortRead;
  if (int st = read_local_headers(handle, size, listed, dir, sig, running)) return st;
  if (int st = read_central_headers(handle, dir, sig)) return st;
  if (sig != kEndRecordSig) return kZipBadLayout;

  uint8_t end[18];
  if (!read_exact(handle, end, sizeof end)) return kZipShortRead;
  if (get16(end + 4) != static_cast<uint16_t>(dir.entry_count)) return kZipBadLayout;
  if (get32(end + 12) != running) return kZipBadLayout;
  dir.comment_length = get16(end + 16);
  return read_block(handle, dir.comment_length, &dir.comment);
}
