#include "zip_records.h"

#include <cstdlib>
#include <cstring>

zip_entry* new_entry() { return static_cast<zip_entry*>(std::calloc(1, sizeof(zip_entry))); }

void free_entry(zip_entry* entry) {
  if (!entry) return;
  if (entry->local_extra_length != 0 && entry->local_extra != entry->time_extra) std::free(entry->local_extra);
  if (entry->central_extra_length != 0 && entry->central_extra != entry->local_extra &&
      entry->central_extra != entry->time_extra)
    std::free(entry->central_extra);
  if (entry->comment_length != 0) std::free(entry->comment);
  std::free(entry->source_path);
  std::free(entry);
}

void free_directory(archive_directory& dir) {
  while (dir.members) {
    zip_entry* next = dir.members->next;
    free_entry(dir.members);
    dir.members = next;
  }
  std::free(dir.comment);
  dir.comment = nullptr;
  dir.comment_length = 0;
  dir.entry_count = 0;
}

namespace {

struct record_out {
  uint8_t* p;
  void u16(uint32_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void bytes(const void* src, size_t n) {
    if (n) std::memcpy(p, src, n);
    p += n;
  }
};

}  // namespace

void set_time_extra(zip_entry& entry, uint64_t write_time) {
  record_out r{entry.time_extra};
  r.u16(kNtfsExtraId);
  r.u16(kNtfsExtraBytes - 4);
  r.u32(0);  // reserved
  r.u16(1);  // attribute 1: the three times
  r.u16(24);
  for (int i = 0; i < 3; ++i) {
    r.u32(static_cast<uint32_t>(write_time));
    r.u32(static_cast<uint32_t>(write_time >> 32));
  }
  entry.local_extra = entry.central_extra = entry.time_extra;
  entry.local_extra_length = entry.central_extra_length = kNtfsExtraBytes;
}

size_t local_header_bytes(const zip_entry& e) { return kLocalHeaderBytes + e.name_length + e.local_extra_length; }

size_t put_local_header(const zip_entry& e, uint8_t* out) {
  record_out r{out};
  r.u32(kLocalHeaderSig);
  r.u16(e.version_needed);
  r.u16(e.local_flags);
  r.u16(e.method);
  r.u32(e.dos_time_date);
  r.u32(e.crc32);
  r.u32(e.compressed_size);
  r.u32(e.uncompressed_size);
  r.u16(e.name_length);
  r.u16(e.local_extra_length);
  r.bytes(e.name, e.name_length);
  r.bytes(e.local_extra, e.local_extra_length);
  return static_cast<size_t>(r.p - out);
}

size_t central_header_bytes(const zip_entry& e) {
  return kCentralHeaderBytes + e.name_length + e.central_extra_length + e.comment_length;
}

size_t put_central_header(const zip_entry& e, uint8_t* out) {
  record_out r{out};
  r.u32(kCentralHeaderSig);
  r.u16(e.version_made_by);
  r.u16(e.version_needed);
  r.u16(e.flags);
  r.u16(e.method);
  r.u32(e.dos_time_date);
  r.u32(e.crc32);
  r.u32(e.compressed_size);
  r.u32(e.uncompressed_size);
  r.u16(e.name_length);
  r.u16(e.central_extra_length);
  r.u16(e.comment_length);
  r.u16(e.disk_number_start);
  r.u16(e.internal_attributes);
  r.u32(e.external_attributes);
  r.u32(e.local_header_offset);
  r.bytes(e.name, e.name_length);
  r.bytes(e.central_extra, e.central_extra_length);
  r.bytes(e.comment, e.comment_length);
  return static_cast<size_t>(r.p - out);
}

size_t put_descriptor(const zip_entry& e, uint8_t* out) {
  record_out r{out};
  r.u32(kDescriptorSig);
  r.u32(e.crc32);
  r.u32(e.compressed_size);
  r.u32(e.uncompressed_size);
  return static_cast<size_t>(r.p - out);
}

size_t put_end_record(uint16_t entries, uint32_t directory_size, uint32_t directory_offset, uint16_t comment_length,
                      const uint8_t* comment, uint8_t* out) {
  record_out r{out};
  r.u32(kEndRecordSig);
  r.u16(0);
  r.u16(0);
  r.u16(entries);
  r.u16(entries);
  r.u32(directory_size);
  r.u32(directory_offset);
  r.u16(comment_length);
  r.bytes(comment, comment_length);
  return static_cast<size_t>(r.p - out);
}
