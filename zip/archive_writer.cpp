#include "archive_writer.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "archive_reader.h"
#include "deflate.h"
#include "input_reader.h"
#include "member_names.h"
#include "member_pool.h"
#include "member_verify.h"
#include "read_back.h"
#include "source_file.h"
#include "zip_file_io.h"

zip_writer g_writer;

namespace {

constexpr uint16_t kVersionMadeBy = 0x0B14;
constexpr uint16_t kVersionDeflate = 20;
constexpr uint16_t kVersionStored = 10;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;

int add_opened_member(zip_writer& w, zip_entry& e, HFILE source, uint32_t dos, uint32_t size, bool& left_out);

bool write_local_header(zip_writer& w, const zip_entry& e) {
  size_t n = put_local_header(e, w.io_buffer);
  return write_all(w.temp.get(), w.io_buffer, n);
}

// Cuts the temporary file back to offset, dropping a member written from there on.
int truncate_to(zip_writer& w, uint64_t offset) {
  if (!seek_to(w.temp.get(), offset) || !SetEndOfFile(as_handle(w.temp.get()))) return kZipShortWrite;
  w.out_offset = offset;
  return kZipOk;
}

void free_new_list(zip_writer& w) {
  while (w.new_list) {
    zip_entry* next = w.new_list->next;
    free_entry(w.new_list);
    w.new_list = next;
  }
}

// Ends an update, whatever its outcome: a temporary file still open is closed and deleted (after a
// success it is already the archive), and every record is freed. Returns status.
int end_update(zip_writer& w, int status) {
  if (w.temp) {
    w.temp.reset();
    DeleteFileA(w.temp_name);
  }
  free_directory(w.dir);
  free_new_list(w);
  return status;
}

// Creates the temporary file: the archive name with "$" for its last character.
int create_temp(zip_writer& w) {
  size_t name_length = std::strlen(w.archive_name);
  if (name_length == 0 || name_length >= sizeof w.temp_name) return kZipShortWrite;
  std::memcpy(w.temp_name, w.archive_name, name_length + 1);
  w.temp_name[name_length - 1] = '$';
  w.temp.reset(_lcreat(w.temp_name, 0));
  return w.temp ? kZipOk : kZipShortWrite;
}

// Takes every member of src into the new list, each in front of the one before.
int collect_new_members(zip_writer& w, const member_source& src) {
  const char* path = nullptr;
  const char* name = nullptr;
  while (src.next(&path, &name)) {
    zip_entry* e = new_entry();
    if (!e) return kZipBadSource;
    std::snprintf(e->name, sizeof e->name, "%s", name);
    std::snprintf(e->source_path, sizeof e->source_path, "%s", path);
    e->next = w.new_list;
    w.new_list = e;
  }
  return kZipOk;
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
    if (!write_all(w.temp.get(), w.io_buffer, piece)) return false;
    left -= piece;
  }
  return true;
}

// Copies every old member that no new one replaces; the replaced ones are dropped.
int copy_old_members(zip_writer& w) {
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
    if (!copy_member(w, *e)) return kZipCopyFailed;
    w.central_bytes += central_header_bytes(*e);
    link = &e->next;
  }
  return kZipOk;
}

// How every way of adding a member starts: the name's length, and whether the archive takes one more
// member; false, with left_out set, when it does not.
bool room_for_member(const zip_writer& w, zip_entry& e, bool& left_out) {
  e.name_length = static_cast<uint32_t>(std::strlen(e.name));
  left_out = w.dir.entry_count >= w.member_limit;
  return !left_out;
}

// Puts a member encoded by the pool in place at w.out_offset: the same checks, in the same order, and
// the same bytes as add_member; only the local header is written once, with its final values.
int add_pooled_member(zip_writer& w, zip_entry& e, pooled_member& r, bool& left_out) {
  if (!room_for_member(w, e, left_out)) return kZipOk;
  if (r.status != kZipOk) return r.status;
  const uint64_t data_bytes = r.coded.data_bytes;
  const uint64_t read_bytes = r.coded.bytes_read;
  if (r.too_large || data_bytes > kMaxMemberBytes || read_bytes > kMaxMemberBytes) {
    left_out = true;
    return kZipOk;
  }
  e.version_made_by = kVersionMadeBy;
  e.method = r.method;
  e.version_needed = e.method == kMethodStored ? kVersionStored : kVersionDeflate;
  e.flags = static_cast<uint16_t>(r.flags & ~kFlagDescriptor);
  e.local_flags = e.flags;
  e.dos_time_date = r.dos;
  e.crc32 = r.coded.crc32;
  e.compressed_size = static_cast<uint32_t>(data_bytes);
  e.uncompressed_size = static_cast<uint32_t>(read_bytes);
  e.disk_number_start = 0;
  e.external_attributes = 0;
  e.local_extra_length = 0;
  e.local_header_offset = static_cast<uint32_t>(w.out_offset);
  const uint64_t member_end = w.out_offset + kLocalHeaderBytes + e.name_length + data_bytes;
  if (member_end + w.central_bytes + central_header_bytes(e) + kEndRecordBytes + w.dir.comment_length > w.size_limit) {
    left_out = true;
    return kZipOk;
  }
  name_to_slashes(e.name, e.name_length);
  if (!write_local_header(w, e)) return kZipShortWrite;
  w.out_offset += kLocalHeaderBytes + e.name_length;

  const HFILE spill = as_hfile(r.spill);
  if (!seek_to(spill, r.spill_at)) return kZipShortRead;
  for (uint64_t left = data_bytes; left > 0;) {
    uint32_t piece = left < kCopyBufferBytes ? static_cast<uint32_t>(left) : kCopyBufferBytes;
    if (!read_exact(spill, w.io_buffer, piece)) return kZipShortRead;
    if (!write_all(w.temp.get(), w.io_buffer, piece)) return kZipShortWrite;
    left -= piece;
  }
  if (w.after_member_data) w.after_member_data(w.temp.get(), w.out_offset, data_bytes);
  w.out_offset = member_end;
  return kZipOk;
}

// A member whose source a pool opened: the same checks, in the same order, as add_member.
int add_member_opened_ahead(zip_writer& w, zip_entry& e, pooled_member& r, bool& left_out) {
  if (!room_for_member(w, e, left_out)) return kZipOk;
  if (r.status != kZipOk) return r.status;
  if (r.too_large) {
    left_out = true;
    return kZipOk;
  }
  return add_opened_member(w, e, as_hfile(r.source.get()), r.dos, r.size, left_out);
}

// Adds the new list's first member with add_member, or, with a pool, as the pool encoded it or with the
// source it opened (index i). With a reader, the member is handed to it once it is in place.
int add_next_member(zip_writer& w, const member_source& src, zip_entry**& link, member_pool* pool, size_t i,
                    read_back_thread* reader) {
  zip_entry* e = w.new_list;
  w.new_list = e->next;
  e->next = nullptr;
  e->local_extra_length = 0;
  e->central_extra_length = 0;
  e->comment_length = 0;
  e->internal_attributes = 0;
  bool left_out = false;
  int st = kZipOk;
  if (pool) {
    phase_clock clock(w.times);
    pooled_member& r = pool->take(i);
    if (pool->encodes()) {
      clock.lap(&phase_times::encode);
      st = add_pooled_member(w, *e, r, left_out);
    } else {
      clock.lap(&phase_times::open_sources);
      st = add_member_opened_ahead(w, *e, r, left_out);
    }
    pool->release(i);
  } else {
    st = add_member(w, *e, left_out);
  }
  if (st != kZipOk) {
    free_entry(e);
    return st;
  }
  if (left_out) {
    if (src.keep) src.keep(e->source_path);
    free_entry(e);
    return kZipOk;
  }
  *link = e;
  link = &e->next;
  w.dir.entry_count++;
  w.central_bytes += central_header_bytes(*e);
  if (reader) reader->add(*e);
  return kZipOk;
}

// Adds the new list's members with a pool of threads that encode them, or with one that opens their
// sources ahead of this thread, which encodes; false in pooled when no pool could be had.
int add_pooled_members(zip_writer& w, const member_source& src, zip_entry**& link, size_t count, int threads,
                       pool_work work, read_back_thread* reader, bool& pooled) {
  pooled = false;
  const zip_entry** order = new (std::nothrow) const zip_entry*[count];
  if (!order) return kZipOk;
  size_t n = 0;
  for (const zip_entry* e = w.new_list; e; e = e->next) order[n++] = e;
  int st = kZipOk;
  {
    const uint16_t method = w.method == -1 ? kMethodDeflate : static_cast<uint16_t>(w.method);
    member_pool pool(order, count, work, w.level, method, w.temp_name);
    if (pool.start(threads)) {
      pooled = true;
      for (size_t i = 0; i < count && st == kZipOk; ++i) st = add_next_member(w, src, link, &pool, i, reader);
    }
  }  // every worker is joined here, before the records it may still read are freed
  delete[] order;
  return st;
}

// The threads set for this writer, or with none set, the machine's.
int writer_threads(const zip_writer& w) { return w.threads > 0 ? w.threads : worker_threads_for_machine(); }

// Adds every member of the new list after the old ones; a member left out goes back to src.keep. On one
// thread the members are read back meanwhile, and read_back tells that this was done.
int add_new_members(zip_writer& w, const member_source& src, bool& read_back) {
  read_back = false;
  zip_entry** link = &w.dir.members;
  while (*link) link = &(*link)->next;
  size_t count = 0;
  for (const zip_entry* e = w.new_list; e; e = e->next) ++count;
  const int threads = writer_threads(w);
  if (threads > 1 && count > 1) {
    bool pooled = false;
    int st = add_pooled_members(w, src, link, count, threads, pool_work::encode, nullptr, pooled);
    if (pooled) return st;
  }
  read_back_thread reader(w.temp_name, count);
  read_back_thread* reading = !w.skip_read_back && reader.start() ? &reader : nullptr;
  int st = kZipOk;
  bool pooled = false;
  // On one thread the opens still overlap the coding: under Wine each is a request the server answers
  // in turn, while the coding thread goes on.
  if (count > 1) st = add_pooled_members(w, src, link, count, 1, pool_work::open, reading, pooled);
  while (!pooled && st == kZipOk && w.new_list) st = add_next_member(w, src, link, nullptr, 0, reading);
  if (!reading) return st;
  phase_clock clock(w.times);
  const int read_status = reader.finish();
  // The wait counts as reading back, not as adding.
  if (w.times) w.times->add_new -= clock.lap(&phase_times::read_back);
  read_back = true;
  return st != kZipOk ? st : read_status;
}

// A share of the new members to read back: every step-th from first on, through a handle of its own.
struct verify_share {
  const char* temp_name;
  const zip_entry* const* members;
  size_t count;
  size_t first;
  size_t step;
  int status;
};

DWORD WINAPI verify_members(void* p) {
  verify_share& share = *static_cast<verify_share*>(p);
  UniqueFile temp(CreateFileA(share.temp_name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!temp) {
    share.status = kZipShortRead;
    return 0;
  }
  inflater decoder;
  for (size_t i = share.first; i < share.count && share.status == kZipOk; i += share.step) {
    const zip_entry& e = *share.members[i];
    share.status = verify_member(as_hfile(temp.get()), e.local_header_offset, e.crc32, e.uncompressed_size, &decoder);
  }
  return 0;
}

// Reads every member after the first old_count back from the temporary file (its directory written)
// and decodes it, on several threads when there are several: each must give the CRC-32 and size that
// were read from its source.
int verify_new_members(zip_writer& w, uint32_t old_count) {
  const zip_entry* first = w.dir.members;
  for (uint32_t i = 0; first && i < old_count; ++i) first = first->next;
  size_t count = 0;
  for (const zip_entry* e = first; e; e = e->next) ++count;
  if (count == 0) return kZipOk;
  const zip_entry** members = new (std::nothrow) const zip_entry*[count];
  if (!members) return kZipShortRead;
  size_t n = 0;
  for (const zip_entry* e = first; e; e = e->next) members[n++] = e;

  size_t threads = static_cast<size_t>(writer_threads(w));
  if (threads > count) threads = count;
  if (threads > kMostWorkerThreads) threads = kMostWorkerThreads;
  verify_share shares[kMostWorkerThreads];
  UniqueHandle started[kMostWorkerThreads];
  for (size_t t = 0; t < threads; ++t) shares[t] = {w.temp_name, members, count, t, threads, kZipOk};
  for (size_t t = 1; t < threads; ++t)
    started[t].reset(CreateThread(nullptr, 0, verify_members, &shares[t], 0, nullptr));
  verify_members(&shares[0]);
  int status = shares[0].status;
  for (size_t t = 1; t < threads; ++t) {
    if (started[t])
      WaitForSingleObject(started[t].get(), INFINITE);
    else
      verify_members(&shares[t]);  // no thread for it: this one takes its share
    if (status == kZipOk) status = shares[t].status;
  }
  delete[] members;
  return status;
}

// Writes a central header for every member and then the end record with the old comment.
int write_directory(zip_writer& w) {
  const uint64_t directory_at = w.out_offset;
  uint32_t written = 0;
  for (zip_entry* e = w.dir.members; e; e = e->next) {
    size_t n = put_central_header(*e, w.io_buffer);
    if (!write_all(w.temp.get(), w.io_buffer, n)) return kZipCopyFailed;
    w.out_offset += n;
    written++;
  }
  size_t n = put_end_record(static_cast<uint16_t>(written), static_cast<uint32_t>(w.out_offset - directory_at),
                            static_cast<uint32_t>(directory_at), static_cast<uint16_t>(w.dir.comment_length),
                            w.dir.comment, w.io_buffer);
  if (!write_all(w.temp.get(), w.io_buffer, n)) return kZipCopyFailed;
  w.out_offset += n;
  return kZipOk;
}

// Writes the temporary file to disk and puts it in the archive's place in one step.
int put_in_place(zip_writer& w, UniqueHFile& archive) {
  bool flushed = FlushFileBuffers(as_handle(w.temp.get())) != 0;
  bool closed = w.temp.reset();
  if (!flushed || !closed) {
    DeleteFileA(w.temp_name);
    return kZipShortWrite;
  }
  archive.reset();
  w.archive = HFILE_ERROR;
  BOOL moved = MoveFileExA(w.temp_name, w.archive_name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!moved) DeleteFileA(w.temp_name);
  // Also after a failed move the caller gets a handle to the archive back, as it came in.
  archive.reset(_lopen(w.archive_name, OF_READWRITE));
  w.archive = archive.get();
  if (!moved) return kZipShortWrite;
  return archive ? kZipOk : kZipShortRead;
}

// Fills a new member's record and writes its first local header: sizes not known yet, bit 3 set.
int start_member(zip_writer& w, zip_entry& e, uint32_t dos, uint32_t size) {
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
  e.local_header_offset = static_cast<uint32_t>(w.out_offset);
  name_to_slashes(e.name, e.name_length);
  if (!write_local_header(w, e)) return kZipShortWrite;
  w.out_offset += kLocalHeaderBytes + e.name_length;
  return kZipOk;
}

// Codes the source into member data at the current end of the temporary file; coded tells what the
// encoder wrote, checked against the file position.
int encode_member(zip_writer& w, zip_entry& e, HFILE source, deflate_result& coded) {
  coded = deflate_encode(source, w.temp.get(), w.level, &e.method, &e.flags);
  if (coded.write_failed) return kZipShortWrite;
  if (coded.read_failed) return kZipBadSource;
  uint64_t at = 0;
  // The data must have reached the file exactly as counted.
  if (!file_position(w.temp.get(), at) || at != w.out_offset + coded.data_bytes) return kZipShortWrite;
  if (w.after_member_data) w.after_member_data(w.temp.get(), w.out_offset, coded.data_bytes);
  return kZipOk;
}

// Stores the final values in the record and in the local header written first; where that header
// cannot be reached again, a data descriptor after the data gives them.
int finish_member(zip_writer& w, zip_entry& e, uint16_t first_method) {
  const uint64_t header_at = e.local_header_offset;
  const uint64_t data_end = w.out_offset;
  if (seek_to(w.temp.get(), header_at)) {
    e.version_needed = e.method == kMethodStored ? kVersionStored : kVersionDeflate;
    e.flags &= static_cast<uint16_t>(~kFlagDescriptor);
    e.local_flags = e.flags;
    if (!write_local_header(w, e)) return kZipShortWrite;
    if (!seek_to(w.temp.get(), data_end)) return kZipShortRead;
  } else {
    if (!seek_to(w.temp.get(), data_end)) return kZipShortRead;
    if (e.method != first_method) return kZipShortRead;
    size_t n = put_descriptor(e, w.io_buffer);
    if (!write_all(w.temp.get(), w.io_buffer, n)) return kZipShortWrite;
    w.out_offset += kDescriptorBytes;
    e.flags = e.local_flags;
  }
  e.local_extra_length = 0;
  return kZipOk;
}

// The rest of add_member once the source is open (its DOS time and its size given); the caller closes it.
int add_opened_member(zip_writer& w, zip_entry& e, HFILE source, uint32_t dos, uint32_t size, bool& left_out) {
  const uint64_t header_at = w.out_offset;
  if (int st = start_member(w, e, dos, size)) return st;
  const uint16_t first_method = e.method;
  deflate_result coded{};
  phase_clock clock(w.times);
  int st = encode_member(w, e, source, coded);
  clock.lap(&phase_times::encode);
  if (st != kZipOk) return st;
  const uint64_t data_bytes = coded.data_bytes;
  const uint64_t read_bytes = coded.bytes_read;
  if (data_bytes > kMaxMemberBytes || read_bytes > kMaxMemberBytes) {
    left_out = true;
    return truncate_to(w, header_at);
  }
  w.out_offset += data_bytes;
  e.crc32 = coded.crc32;
  e.compressed_size = static_cast<uint32_t>(data_bytes);
  e.uncompressed_size = static_cast<uint32_t>(read_bytes);
  if ((st = finish_member(w, e, first_method)) != kZipOk) return st;

  uint64_t needed = w.out_offset + w.central_bytes + central_header_bytes(e) + kEndRecordBytes + w.dir.comment_length;
  if (needed > w.size_limit) {
    left_out = true;
    return truncate_to(w, header_at);
  }
  return kZipOk;
}

}  // namespace

void writer_reset(zip_writer& w) {
  w.archive = HFILE_ERROR;
  w.temp.reset();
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
  w.after_member_data = nullptr;
  w.threads = 0;
  w.skip_read_back = false;
  w.times = nullptr;
}

int add_member(zip_writer& w, zip_entry& e, bool& left_out) {
  if (!room_for_member(w, e, left_out)) return kZipOk;
  uint32_t dos = 0, size = 0;
  UniqueFile source;
  phase_clock clock(w.times);
  if (int st = open_source(e.source_path, source, dos, size, left_out)) return st;
  if (left_out) return kZipOk;
  clock.lap(&phase_times::open_sources);
  return add_opened_member(w, e, as_hfile(source.get()), dos, size, left_out);
}

int archive_update(zip_writer& w, UniqueHFile& archive, const member_source& src) {
  w.archive = archive.get();
  w.temp.reset();
  w.new_list = nullptr;
  phase_clock clock(w.times);
  if (read_archive(w.archive, w.dir) != kZipOk) return end_update(w, kZipShortRead);
  if (int st = create_temp(w)) return end_update(w, st);
  if (int st = collect_new_members(w, src)) return end_update(w, st);
  clock.lap(&phase_times::read_archive);
  if (int st = copy_old_members(w)) return end_update(w, st);
  clock.lap(&phase_times::copy_old);
  const uint32_t old_count = w.dir.entry_count;
  bool read_back = false;
  if (int st = add_new_members(w, src, read_back)) return end_update(w, st);
  clock.lap(&phase_times::add_new);
  if (int st = write_directory(w)) return end_update(w, st);
  clock.lap(&phase_times::directory);
  if (!w.skip_read_back && !read_back) {
    if (int st = verify_new_members(w, old_count)) return end_update(w, st);
  }
  clock.lap(&phase_times::read_back);
  int st = put_in_place(w, archive);
  clock.lap(&phase_times::replace);
  return end_update(w, st);
}
