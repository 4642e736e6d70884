#include "archive_writer.h"

#include <cstdio>
#include <cstring>

#include "archive_reader.h"
#include "deflate.h"
#include "input_reader.h"
#include "member_names.h"
#include "zip_file_io.h"

zip_writer g_writer;

namespace {

constexpr uint16_t kVersionMadeBy = 0x0B14;
constexpr uint16_t kVersionDeflate = 20;
constexpr uint16_t kVersionStored = 10;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;

bool write_local_header(zip_writer& w, const zip_entry& e) {
  size_t n = put_local_header(e, w.io_buffer);
  return write_all(w.temp, w.io_buffer, n);
}

// The DOS form of a last-write time, clamped to what DOS dates hold (1980 to 2107).
bool dos_time_of(const FILETIME& utc, uint32_t& dos) {
  FILETIME local;
  if (!FileTimeToLocalFileTime(&utc, &local)) return false;
  static const SYSTEMTIME kFirst = {1980, 1, 2, 1, 0, 0, 0, 0};
  static const SYSTEMTIME kLast = {2107, 12, 6, 31, 23, 59, 58, 0};
  FILETIME first, last;
  if (!SystemTimeToFileTime(&kFirst, &first) || !SystemTimeToFileTime(&kLast, &last)) return false;
  if (CompareFileTime(&local, &first) < 0) local = first;
  if (CompareFileTime(&local, &last) > 0) local = last;
  WORD date = 0, time = 0;
  if (!FileTimeToDosDateTime(&local, &date, &time)) return false;
  dos = (static_cast<uint32_t>(date) << 16) | time;
  return true;
}

// Date and size of a source file. left_out when it is too large to describe (4 GiB or more).
int take_source_facts(const char* path, uint32_t& dos, uint32_t& size, bool& left_out) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return kZipBadSource;
  FILETIME written;
  LARGE_INTEGER length;
  bool ok = GetFileTime(f, nullptr, nullptr, &written) && GetFileSizeEx(f, &length) && dos_time_of(written, dos);
  CloseHandle(f);
  if (!ok || dos == 0) return kZipBadSource;
  if (static_cast<uint64_t>(length.QuadPart) > 0xFFFFFFFF) left_out = true;
  size = static_cast<uint32_t>(length.QuadPart);
  return kZipOk;
}

// Drops a member written from offset on: the temporary file is cut back there.
int take_back(zip_writer& w, uint64_t offset) {
  if (!seek_to(w.temp, offset) || !SetEndOfFile(as_handle(w.temp))) return kZipShortWrite;
  w.out_offset = offset;
  return kZipOk;
}

void close_temp(zip_writer& w) {
  if (w.temp != 0) {
    _lclose(w.temp);
    DeleteFileA(w.temp_name);
    w.temp = 0;
  }
}

void free_new_list(zip_writer& w) {
  while (w.new_list) {
    zip_entry* next = w.new_list->next;
    free_entry(w.new_list);
    w.new_list = next;
  }
}

int fail(zip_writer& w, int status) {
  close_temp(w);
  free_directory(w.dir);
  free_new_list(w);
  return status;
}

bool named_in_new_list(const zip_writer& w, const zip_entry& e) {
  for (const zip_entry* n = w.new_list; n; n = n->next)
    if (same_member_name(n->name, e.name)) return true;
  return false;
}

// Copies an old member's local header, data and descriptor unchanged to the temporary file.
bool copy_member(zip_writer& w, zip_entry& e) {
  if (!seek_to(w.archive, e.local_header_offset)) return false;
  uint64_t left = uint64_t{kLocalHeaderBytes} + e.name_length + e.local_extra_length + e.compressed_size;
  if (e.local_flags & kFlagDescriptor) left += kDescriptorBytes;
  e.local_header_offset = static_cast<uint32_t>(w.out_offset);
  w.out_offset += left;
  while (left > 0) {
    uint32_t piece = left < kCopyBufferBytes ? static_cast<uint32_t>(left) : kCopyBufferBytes;
    // The reader has seen all of these bytes; a short read means the archive changed under us.
    if (!read_exact(w.archive, w.io_buffer, piece)) return false;
    if (!write_all(w.temp, w.io_buffer, piece)) return false;
    left -= piece;
  }
  return true;
}

// Writes the temporary file to disk and puts it in the archive's place in one step.
int put_in_place(zip_writer& w, HFILE& archive) {
  bool flushed = FlushFileBuffers(as_handle(w.temp)) != 0;
  bool closed = _lclose(w.temp) == 0;
  w.temp = 0;
  if (!flushed || !closed) {
    DeleteFileA(w.temp_name);
    return kZipShortWrite;
  }
  _lclose(archive);
  BOOL moved = MoveFileExA(w.temp_name, w.archive_name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!moved) DeleteFileA(w.temp_name);
  // Also after a failed move the caller gets a handle to the archive back, as it came in.
  archive = _lopen(w.archive_name, OF_READWRITE);
  w.archive = archive;
  if (!moved) return kZipShortWrite;
  return archive == HFILE_ERROR ? kZipShortRead : kZipOk;
}

}  // namespace

void writer_reset(zip_writer& w) {
  w.archive = 0;
  w.temp = 0;
  w.out_offset = 0;
  w.method = -1;
  w.level = 9;
  w.dir = archive_directory{};
  w.new_list = nullptr;
  w.central_bytes = 0;
  w.size_limit = kLargestArchiveBytes;
  w.member_limit = kMostMembers;
  w.temp_name[0] = '\0';
  w.archive_name[0] = '\0';
}

int add_member(zip_writer& w, zip_entry& e, bool& left_out) {
  left_out = false;
  e.name_length = static_cast<uint32_t>(std::strlen(e.name));
  if (w.dir.entry_count >= w.member_limit) {
    left_out = true;
    return kZipOk;
  }
  uint32_t dos = 0, size = 0;
  if (int st = take_source_facts(e.source_path, dos, size, left_out)) return st;
  if (left_out) return kZipOk;
  HFILE source = _lopen(e.source_path, OF_READ);
  if (source == HFILE_ERROR) return kZipBadSource;

  e.version_made_by = kVersionMadeBy;
  e.version_needed = kVersionDeflate;
  e.crc32 = 0;
  e.flags = e.local_flags = kFlagDescriptor;
  e.method = w.method == -1 ? kMethodDeflate : static_cast<uint16_t>(w.method);
  e.dos_time_date = dos;
  e.compressed_size = 0;
  e.uncompressed_size = static_cast<int32_t>(size) < 0 ? 0 : size;
  e.disk_number_start = 0;
  e.external_attributes = 0;
  const uint64_t header_at = w.out_offset;
  e.local_header_offset = static_cast<uint32_t>(header_at);
  name_to_slashes(e.name, e.name_length);
  if (!write_local_header(w, e)) {
    _lclose(source);
    return kZipShortWrite;
  }
  const uint64_t data_at = header_at + kLocalHeaderBytes + e.name_length;
  w.out_offset = data_at;

  const uint16_t written_method = e.method;
  const deflate_result coded = deflate_encode(source, w.temp, w.level, &e.method, &e.flags);
  _lclose(source);

  if (coded.write_failed) return kZipShortWrite;
  if (coded.read_failed) return kZipBadSource;
  const uint64_t data_bytes = coded.data_bytes;
  uint64_t data_end = data_at + data_bytes;
  uint64_t at = 0;
  // The data must have reached the file exactly as counted.
  if (!file_position(w.temp, at) || at != data_end) return kZipShortWrite;
  const uint64_t read_bytes = coded.bytes_read;
  if (data_bytes > kMaxMemberBytes || read_bytes > kMaxMemberBytes) {
    left_out = true;
    return take_back(w, header_at);
  }
  w.out_offset = data_end;
  e.crc32 = coded.crc32;
  e.compressed_size = static_cast<uint32_t>(data_bytes);
  e.uncompressed_size = static_cast<uint32_t>(read_bytes);

  if (seek_to(w.temp, header_at)) {
    e.version_needed = e.method == kMethodStored ? kVersionStored : kVersionDeflate;
    e.flags &= static_cast<uint16_t>(~kFlagDescriptor);
    e.local_flags = e.flags;
    if (!write_local_header(w, e)) return kZipShortWrite;
    if (!seek_to(w.temp, data_end)) return kZipShortRead;
  } else {
    // The header stays as first written; a descriptor after the data gives the values.
    if (!seek_to(w.temp, data_end)) return kZipShortRead;
    if (e.method != written_method) return kZipShortRead;
    size_t n = put_descriptor(e, w.io_buffer);
    if (!write_all(w.temp, w.io_buffer, n)) return kZipShortWrite;
    w.out_offset += kDescriptorBytes;
    e.flags = e.local_flags;
  }
  e.local_extra_length = 0;

  uint64_t needed = w.out_offset + w.central_bytes + central_header_bytes(e) + kEndRecordBytes + w.dir.comment_length;
  if (needed > w.size_limit) {
    left_out = true;
    return take_back(w, header_at);
  }
  return kZipOk;
}

int archive_update(zip_writer& w, HFILE& archive, const member_source& src) {
  w.archive = archive;
  w.temp = 0;
  w.new_list = nullptr;
  if (read_archive(archive, w.dir) != kZipOk) return fail(w, kZipShortRead);

  size_t name_length = std::strlen(w.archive_name);
  if (name_length == 0 || name_length >= sizeof w.temp_name) return fail(w, kZipShortWrite);
  std::memcpy(w.temp_name, w.archive_name, name_length + 1);
  w.temp_name[name_length - 1] = '$';
  w.temp = _lcreat(w.temp_name, 0);
  if (w.temp == HFILE_ERROR) {
    w.temp = 0;
    return fail(w, kZipShortWrite);
  }

  const char* path = nullptr;
  const char* name = nullptr;
  while (src.next(&path, &name)) {
    zip_entry* e = new_entry();
    if (!e) return fail(w, kZipBadSource);
    std::snprintf(e->name, sizeof e->name, "%s", name);
    std::snprintf(e->source_path, sizeof e->source_path, "%s", path);
    e->next = w.new_list;
    w.new_list = e;
  }

  w.out_offset = 0;
  w.central_bytes = 0;
  zip_entry** link = &w.dir.members;
  while (*link) {
    zip_entry* e = *link;
    if (named_in_new_list(w, *e)) {
      *link = e->next;
      free_entry(e);
      w.dir.entry_count--;
      continue;
    }
    if (!copy_member(w, *e)) return fail(w, kZipCopyFailed);
    w.central_bytes += central_header_bytes(*e);
    link = &e->next;
  }

  while (w.new_list) {
    zip_entry* e = w.new_list;
    w.new_list = e->next;
    e->next = nullptr;
    e->local_extra_length = 0;
    e->central_extra_length = 0;
    e->comment_length = 0;
    e->internal_attributes = 0;
    bool left_out = false;
    int st = add_member(w, *e, left_out);
    if (st != kZipOk) {
      free_entry(e);
      return fail(w, st);
    }
    if (left_out) {
      if (src.keep) src.keep(e->source_path);
      free_entry(e);
      continue;
    }
    *link = e;
    link = &e->next;
    w.dir.entry_count++;
    w.central_bytes += central_header_bytes(*e);
  }

  const uint64_t directory_at = w.out_offset;
  uint32_t written = 0;
  for (zip_entry* e = w.dir.members; e; e = e->next) {
    size_t n = put_central_header(*e, w.io_buffer);
    if (!write_all(w.temp, w.io_buffer, n)) return fail(w, kZipCopyFailed);
    w.out_offset += n;
    written++;
  }
  size_t n = put_end_record(static_cast<uint16_t>(written), static_cast<uint32_t>(w.out_offset - directory_at),
                            static_cast<uint32_t>(directory_at), static_cast<uint16_t>(w.dir.comment_length),
                            w.dir.comment, w.io_buffer);
  if (!write_all(w.temp, w.io_buffer, n)) return fail(w, kZipCopyFailed);
  w.out_offset += n;

  int st = put_in_place(w, archive);
  return fail(w, st);
}
