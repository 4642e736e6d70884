#include "archive_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "archive_reader.h"
#include "deflate.h"
#include "member_names.h"
#include "member_pool.h"
#include "name_index.h"
#include "member_verify.h"
#include "phase_times.h"
#include "read_back.h"
#include "replaced_members.h"
#include "source_file.h"
#include "zip_file_io.h"

zip_writer g_writer;

namespace {

constexpr uint16_t kVersionMadeBy = 0x0B14;
constexpr uint16_t kVersionDeflate = 20;
constexpr uint16_t kVersionStored = 10;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;

bool write_local_header(zip_writer& writer, const zip_entry& entry) {
  size_t n = put_local_header(entry, writer.io_buffer);
  return write_all(writer.temp.get(), writer.io_buffer, n);
}

// Cuts the temporary file back to offset, dropping a member written from there on.
int truncate_to(zip_writer& writer, uint64_t offset) {
  if (!seek_to(writer.temp.get(), offset) || !SetEndOfFile(as_handle(writer.temp.get()))) return kZipShortWrite;
  writer.out_offset = offset;
  return kZipOk;
}

void free_new_list(zip_writer& writer) {
  while (writer.new_list) {
    zip_entry* next = writer.new_list->next;
    free_entry(writer.new_list);
    writer.new_list = next;
  }
}

// Ends an update, whatever its outcome: a temporary file still open is closed and deleted (after a
// success it is already the archive), and every record is freed. Returns status.
int end_update(zip_writer& writer, int status) {
  if (writer.temp) {
    writer.temp.reset();
    DeleteFileW(writer.temp_name);
  }
  free_directory(writer.dir);
  free_new_list(writer);
  writer.replaced = nullptr;
  return status;
}

// Creates the temporary file: the archive name with "$" for its last character.
int create_temp(zip_writer& writer) {
  size_t name_length = std::wcslen(writer.archive_name);
  if (name_length == 0 || name_length >= MAX_PATH) return kZipShortWrite;
  std::wmemcpy(writer.temp_name, writer.archive_name, name_length + 1);
  writer.temp_name[name_length - 1] = L'$';
  writer.temp.reset(create_read_write(writer.temp_name));
  return writer.temp ? kZipOk : kZipShortWrite;
}

// Takes every member of source into the new list, each in front of the one before. A file whose name
// has no stored form, or whose name a member handed out before it already has, stays where it is
// (source.keep): the first of a name is archived, a later one waits for the next call. names gets the
// new members' names.
int collect_new_members(zip_writer& writer, const member_source& source, name_index& names) {
  const char* path = nullptr;
  const char* name = nullptr;
  while (source.next(&path, &name)) {
    zip_entry* e = new_entry();
    if (!e) return kZipBadSource;
    const size_t path_bytes = std::strlen(path);
    wchar_t text[kMaxNameBytes + 1];
    const bool named = path_bytes > 0 && path_bytes <= kMaxSourcePathBytes &&
                       stored_member_name(name, e->name, e->name_length, e->utf8_name, text);
    bool taken = false;
    if (named && !names.add(*e, text, 0, &taken)) {
      free_entry(e);
      return kZipBadSource;
    }
    if (!named || taken) {
      if (source.keep) source.keep(path);
      free_entry(e);
      continue;
    }
    e->source_path = static_cast<char*>(std::malloc(path_bytes + 1));
    if (!e->source_path) {
      free_entry(e);
      return kZipBadSource;
    }
    std::memcpy(e->source_path, path, path_bytes + 1);
    e->next = writer.new_list;
    writer.new_list = e;
  }
  return kZipOk;
}

// Copies an old member's local header, data and descriptor unchanged to the temporary file.
bool copy_member(zip_writer& writer, zip_entry& entry) {
  if (!seek_to(writer.archive, entry.local_header_offset)) return false;
  uint64_t left = uint64_t{kLocalHeaderBytes} + entry.name_length + entry.local_extra_length + entry.compressed_size;
  if (entry.local_flags & kFlagDescriptor) left += kDescriptorBytes;
  entry.local_header_offset = static_cast<uint32_t>(writer.out_offset);
  writer.out_offset += left;
  while (left > 0) {
    uint32_t piece = left < kCopyBufferBytes ? static_cast<uint32_t>(left) : kCopyBufferBytes;
    // The reader has seen all of these bytes; a short read means the archive changed under us.
    if (!read_exact(writer.archive, writer.io_buffer, piece)) return false;
    if (!write_all(writer.temp.get(), writer.io_buffer, piece)) return false;
    left -= piece;
  }
  return true;
}

// Copies every old member that no new one replaces. A new member replaces the old one of its name,
// which is held back (writer.replaced) until the new one is in; where the archive already holds a name
// twice (a foreign writer's), those members stay as they are and the new one comes after them. A held
// member still counts against the archive's limits.
int copy_old_members(zip_writer& writer, const name_index& new_names) {
  writer.out_offset = 0;
  writer.central_bytes = 0;
  name_index old_names;
  if (!old_names.reserve(writer.dir.entry_count) || !writer.replaced->reserve(writer.dir.entry_count))
    return kZipCopyFailed;
  wchar_t text[kMaxNameBytes + 1];
  for (zip_entry* e = writer.dir.members; e; e = e->next) {
    unicode_member_name(*e, text);
    if (!old_names.add(*e, text)) return kZipCopyFailed;
  }
  zip_entry** link = &writer.dir.members;
  while (*link) {
    zip_entry* e = *link;
    unicode_member_name(*e, text);
    if (new_names.find(text) && old_names.holders(text) == 1) {
      *link = e->next;
      if (!writer.replaced->hold(e, text)) {
        free_entry(e);
        return kZipCopyFailed;
      }
      writer.central_bytes += archived_bytes(*e);
      continue;
    }
    if (!copy_member(writer, *e)) return kZipCopyFailed;
    writer.central_bytes += central_header_bytes(*e);
    link = &e->next;
  }
  return kZipOk;
}

// The method new members are coded with.
uint16_t chosen_method(const zip_writer& writer) {
  return writer.method == -1 ? kMethodDeflate : static_cast<uint16_t>(writer.method);
}

// The header fields of a new member whose local header goes at header_at: what the encoder left
// (method, flags, CRC-32 and sizes), or before the coding, what stands in for it.
void set_member_fields(zip_entry& entry, uint64_t header_at, uint16_t method, uint16_t flags, uint32_t dos_time_date,
                       uint32_t crc32, uint32_t compressed_size, uint32_t uncompressed_size) {
  entry.version_made_by = kVersionMadeBy;
  entry.version_needed = method == kMethodStored ? kVersionStored : kVersionDeflate;
  entry.method = method;
  if (entry.utf8_name) flags |= kFlagUtf8;
  entry.flags = flags;
  entry.local_flags = flags;
  entry.dos_time_date = dos_time_date;
  entry.crc32 = crc32;
  entry.compressed_size = compressed_size;
  entry.uncompressed_size = uncompressed_size;
  entry.disk_number_start = 0;
  entry.external_attributes = 0;
  entry.local_header_offset = static_cast<uint32_t>(header_at);
}

// Whether coded member data can be described in the archive: its sizes are 32 bits.
bool describable(const deflate_result& coded) {
  return coded.data_bytes <= kMaxMemberBytes && coded.bytes_read <= kMaxMemberBytes;
}

// Whether the archive stays within its size limit with entry's data ending at member_end, its central
// header added.
bool within_size_limit(const zip_writer& writer, const zip_entry& entry, uint64_t member_end) {
  return member_end + writer.central_bytes + central_header_bytes(entry) + kEndRecordBytes +
             writer.dir.comment_length <=
         writer.options.size_limit;
}

// Codes the source into member data at the current end of the temporary file; coded tells what the
// encoder wrote, checked against the file position.
int encode_member(zip_writer& writer, zip_entry& entry, HFILE source, deflate_result& coded) {
  coded = deflate_encode(source, writer.temp.get(), writer.level, &entry.method, &entry.flags);
  if (coded.write_failed) return kZipShortWrite;
  if (coded.read_failed) return kZipBadSource;
  uint64_t at = 0;
  // The data must have reached the file exactly as counted.
  if (!file_position(writer.temp.get(), at) || at != writer.out_offset + coded.data_bytes) return kZipShortWrite;
  if (writer.options.after_member_data)
    writer.options.after_member_data(writer.temp.get(), writer.out_offset, coded.data_bytes);
  return kZipOk;
}

// Stores the final values in the record and in the local header written first; where that header
// cannot be reached again, a data descriptor after the data gives them.
int finish_member(zip_writer& writer, zip_entry& entry, uint16_t first_method, const deflate_result& coded) {
  const uint64_t header_at = entry.local_header_offset;
  const uint64_t data_end = writer.out_offset;
  const uint32_t compressed_size = static_cast<uint32_t>(coded.data_bytes);
  const uint32_t uncompressed_size = static_cast<uint32_t>(coded.bytes_read);
  if (seek_to(writer.temp.get(), header_at)) {
    set_member_fields(entry, header_at, entry.method, static_cast<uint16_t>(entry.flags & ~kFlagDescriptor),
                      entry.dos_time_date, coded.crc32, compressed_size, uncompressed_size);
    if (!write_local_header(writer, entry)) return kZipShortWrite;
    if (!seek_to(writer.temp.get(), data_end)) return kZipShortRead;
    return kZipOk;
  }
  if (!seek_to(writer.temp.get(), data_end)) return kZipShortRead;
  // The first header stays: it must tell the method the data has.
  if (entry.method != first_method) return kZipShortRead;
  set_member_fields(entry, header_at, first_method, kFlagDescriptor, entry.dos_time_date, coded.crc32, compressed_size,
                    uncompressed_size);
  size_t n = put_descriptor(entry, writer.io_buffer);
  if (!write_all(writer.temp.get(), writer.io_buffer, n)) return kZipShortWrite;
  writer.out_offset += kDescriptorBytes;
  return kZipOk;
}

// A member coded here: a first local header (sizes not known yet, bit 3 set), the source coded after
// it, then the final values. Cut back and left out when its data cannot be described or the archive
// would pass its size limit.
int code_member(zip_writer& writer, zip_entry& entry, HFILE source, uint32_t dos_time_date, uint32_t size,
                bool& left_out) {
  const uint64_t header_at = writer.out_offset;
  const uint16_t first_method = chosen_method(writer);
  set_member_fields(entry, header_at, first_method, kFlagDescriptor, dos_time_date, 0, 0,
                    static_cast<int32_t>(size) < 0 ? 0 : size);
  if (!write_local_header(writer, entry)) return kZipShortWrite;
  writer.out_offset += local_header_bytes(entry);

  deflate_result coded{};
  phase_clock clock(writer.options.times);
  int st = encode_member(writer, entry, source, coded);
  clock.lap(&phase_times::encode);
  if (st == kZipBadSource) {
    left_out = true;
    return truncate_to(writer, header_at);
  }
  if (st != kZipOk) return st;
  if (!describable(coded)) {
    left_out = true;
    return truncate_to(writer, header_at);
  }
  writer.out_offset += coded.data_bytes;
  if ((st = finish_member(writer, entry, first_method, coded)) != kZipOk) return st;
  if (!within_size_limit(writer, entry, writer.out_offset)) {
    left_out = true;
    return truncate_to(writer, header_at);
  }
  return kZipOk;
}

// A member a pool coded: checked before anything is written, then its local header, written once with
// its final values, and its data copied from the spill file.
int place_coded_member(zip_writer& writer, zip_entry& entry, const pooled_member& pooled, bool& left_out) {
  const uint64_t data_bytes = pooled.coded.data_bytes;
  if (!describable(pooled.coded)) {
    left_out = true;
    return kZipOk;
  }
  set_member_fields(entry, writer.out_offset, pooled.method, static_cast<uint16_t>(pooled.flags & ~kFlagDescriptor),
                    pooled.dos, pooled.coded.crc32, static_cast<uint32_t>(data_bytes),
                    static_cast<uint32_t>(pooled.coded.bytes_read));
  if (pooled.write_time) set_time_extra(entry, pooled.write_time);
  const uint64_t member_end = writer.out_offset + local_header_bytes(entry) + data_bytes;
  if (!within_size_limit(writer, entry, member_end)) {
    left_out = true;
    return kZipOk;
  }
  if (!write_local_header(writer, entry)) return kZipShortWrite;
  writer.out_offset += local_header_bytes(entry);

  const HFILE spill = as_hfile(pooled.spill);
  if (!seek_to(spill, pooled.spill_at)) return kZipShortRead;
  for (uint64_t left = data_bytes; left > 0;) {
    uint32_t piece = left < kCopyBufferBytes ? static_cast<uint32_t>(left) : kCopyBufferBytes;
    if (!read_exact(spill, writer.io_buffer, piece)) return kZipShortRead;
    if (!write_all(writer.temp.get(), writer.io_buffer, piece)) return kZipShortWrite;
    left -= piece;
  }
  if (writer.options.after_member_data)
    writer.options.after_member_data(writer.temp.get(), writer.out_offset, data_bytes);
  writer.out_offset = member_end;
  return kZipOk;
}

// The one path of every new member, however it comes: its source opened here (pooled null), opened
// ahead by a pool, or coded by one (coded_by_pool). The same checks in the same order for all, and the
// same header fields. Appends entry at out_offset; sets left_out instead when the archive takes no more
// members, the source cannot be opened or read (held by another program, gone, no access), is 4 GiB or
// more, its data cannot be described or the archive would pass its size limit: nothing of the member is
// then left in the temporary file.
int add_new_member(zip_writer& writer, zip_entry& entry, const pooled_member* pooled, bool coded_by_pool,
                   bool& left_out) {
  left_out = writer.dir.entry_count >= writer.options.member_limit;
  if (left_out) return kZipOk;
  UniqueFile opened;
  HFILE source = HFILE_ERROR;
  uint32_t dos_time_date = 0;
  uint32_t size = 0;
  uint64_t write_time = 0;
  if (pooled) {
    left_out = pooled->status == kZipBadSource;
    if (left_out) return kZipOk;
    if (pooled->status != kZipOk) return pooled->status;
    left_out = pooled->too_large;
    if (left_out) return kZipOk;
    if (coded_by_pool) return place_coded_member(writer, entry, *pooled, left_out);
    source = as_hfile(pooled->source.get());
    dos_time_date = pooled->dos;
    size = pooled->size;
    write_time = pooled->write_time;
  } else {
    phase_clock clock(writer.options.times);
    const int st = open_source(entry.source_path, opened, dos_time_date, size, left_out, &write_time);
    if (st == kZipBadSource) left_out = true;
    if (left_out) return kZipOk;
    if (st != kZipOk) return st;
    clock.lap(&phase_times::open_sources);
    source = as_hfile(opened.get());
  }
  // The exact time goes with the member, for restores that give it back to the tick.
  if (write_time) set_time_extra(entry, write_time);
  return code_member(writer, entry, source, dos_time_date, size, left_out);
}

// Adds the new list's first member, or with a pool, member index of the pool, as the pool coded it or
// with the source it opened. With a reader, the member is handed to it once it is in place.
int add_next_member(zip_writer& writer, const member_source& source, zip_entry**& link, member_pool* pool, size_t index,
                    read_back_thread* reader) {
  zip_entry* e = writer.new_list;
  writer.new_list = e->next;
  e->next = nullptr;
  e->local_extra_length = 0;
  e->central_extra_length = 0;
  e->comment_length = 0;
  e->internal_attributes = 0;
  bool left_out = false;
  int st = kZipOk;
  if (pool) {
    phase_clock clock(writer.options.times);
    const pooled_member& pooled = pool->take(index);
    clock.lap(pool->encodes() ? &phase_times::encode : &phase_times::open_sources);
    st = add_new_member(writer, *e, &pooled, pool->encodes(), left_out);
    pool->release(index);
  } else {
    st = add_new_member(writer, *e, nullptr, false, left_out);
  }
  if (st != kZipOk) {
    free_entry(e);
    return st;
  }
  if (left_out) {
    if (source.keep) source.keep(e->source_path);
    free_entry(e);
    return kZipOk;
  }
  *link = e;
  link = &e->next;
  writer.dir.entry_count++;
  writer.central_bytes += central_header_bytes(*e);
  uint64_t freed = 0;
  if (writer.replaced && writer.replaced->drop_replaced_by(*e, freed)) {
    writer.dir.entry_count--;
    writer.central_bytes -= freed;
  }
  if (reader) reader->add(*e);
  return kZipOk;
}

// Adds the new list's members with a pool of threads that encode them, or with one that opens their
// sources ahead of this thread, which encodes; false in pooled when no pool could be had.
int add_pooled_members(zip_writer& writer, const member_source& source, zip_entry**& link, size_t count, int threads,
                       pool_work work, read_back_thread* reader, bool& pooled) {
  pooled = false;
  const zip_entry** order = new (std::nothrow) const zip_entry*[count];
  if (!order) return kZipOk;
  size_t n = 0;
  for (const zip_entry* e = writer.new_list; e; e = e->next) order[n++] = e;
  int st = kZipOk;
  {
    member_pool pool(order, count, work, writer.level, chosen_method(writer), writer.temp_name);
    if (pool.start(threads)) {
      pooled = true;
      for (size_t i = 0; i < count && st == kZipOk; ++i) st = add_next_member(writer, source, link, &pool, i, reader);
    }
  }  // every worker is joined here, before the records it may still read are freed
  delete[] order;
  return st;
}

// The threads the options ask for, or with none asked for, the machine's.
int writer_threads(const zip_writer& writer) {
  return writer.options.threads > 0 ? writer.options.threads : worker_threads_for_machine();
}

// Adds every member of the new list after the old ones; a member left out goes back to source.keep. On
// one thread the members are read back meanwhile, and read_back tells that this was done.
int add_new_members(zip_writer& writer, const member_source& source, bool& read_back) {
  read_back = false;
  zip_entry** link = &writer.dir.members;
  while (*link) link = &(*link)->next;
  size_t count = 0;
  for (const zip_entry* e = writer.new_list; e; e = e->next) ++count;
  const int threads = writer_threads(writer);
  if (threads > 1 && count > 1) {
    bool pooled = false;
    int st = add_pooled_members(writer, source, link, count, threads, pool_work::kEncode, nullptr, pooled);
    if (pooled) return st;
  }
  read_back_thread reader(writer.temp_name, count);
  read_back_thread* reading = writer.options.read_back && reader.start() ? &reader : nullptr;
  int st = kZipOk;
  bool pooled = false;
  // On one thread the opens still overlap the coding: under Wine each is a request the server answers
  // in turn, while the coding thread goes on.
  if (count > 1) st = add_pooled_members(writer, source, link, count, 1, pool_work::kOpen, reading, pooled);
  while (!pooled && st == kZipOk && writer.new_list) st = add_next_member(writer, source, link, nullptr, 0, reading);
  if (!reading) return st;
  phase_clock clock(writer.options.times);
  const int read_status = reader.finish();
  // The wait counts as reading back, not as adding.
  if (writer.options.times) writer.options.times->add_new -= clock.lap(&phase_times::read_back);
  read_back = true;
  return st != kZipOk ? st : read_status;
}

// Writes a central header for every member and then the end record with the old comment.
int write_directory(zip_writer& writer) {
  const uint64_t directory_at = writer.out_offset;
  uint32_t written = 0;
  for (zip_entry* e = writer.dir.members; e; e = e->next) {
    size_t n = put_central_header(*e, writer.io_buffer);
    if (!write_all(writer.temp.get(), writer.io_buffer, n)) return kZipCopyFailed;
    writer.out_offset += n;
    written++;
  }
  size_t n = put_end_record(static_cast<uint16_t>(written), static_cast<uint32_t>(writer.out_offset - directory_at),
                            static_cast<uint32_t>(directory_at), static_cast<uint16_t>(writer.dir.comment_length),
                            writer.dir.comment, writer.io_buffer);
  if (!write_all(writer.temp.get(), writer.io_buffer, n)) return kZipCopyFailed;
  writer.out_offset += n;
  return kZipOk;
}

// Copies after the new members every old member whose replacement did not go in.
int restore_replaced(zip_writer& writer) {
  zip_entry** link = &writer.dir.members;
  while (*link) link = &(*link)->next;
  while (zip_entry* e = writer.replaced->take_next()) {
    *link = e;
    link = &e->next;
    writer.central_bytes -= archived_bytes(*e) - central_header_bytes(*e);
    if (!copy_member(writer, *e)) return kZipCopyFailed;
  }
  return kZipOk;
}

// The members after the first old_count, the new ones.
const zip_entry* first_new_member(const zip_writer& writer, uint32_t old_count) {
  const zip_entry* first = writer.dir.members;
  for (uint32_t i = 0; first && i < old_count; ++i) first = first->next;
  return first;
}

// Writes the temporary file to disk and puts it in the archive's place in one step.
int put_in_place(zip_writer& writer, UniqueHFile& archive) {
  bool flushed = FlushFileBuffers(as_handle(writer.temp.get())) != 0;
  bool closed = writer.temp.reset();
  if (!flushed || !closed) {
    DeleteFileW(writer.temp_name);
    return kZipShortWrite;
  }
  archive.reset();
  writer.archive = HFILE_ERROR;
  BOOL moved = MoveFileExW(writer.temp_name, writer.archive_name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!moved) DeleteFileW(writer.temp_name);
  // Also after a failed move the caller gets a handle to the archive back, as it came in.
  archive.reset(open_read_write(writer.archive_name));
  writer.archive = archive.get();
  if (!moved) return kZipShortWrite;
  return archive ? kZipOk : kZipShortRead;
}

}  // namespace

void writer_reset(zip_writer& writer) {
  writer.archive = HFILE_ERROR;
  writer.temp.reset();
  writer.out_offset = 0;
  writer.method = -1;
  writer.level = 9;
  writer.dir = archive_directory{};
  writer.new_list = nullptr;
  writer.central_bytes = 0;
  writer.replaced = nullptr;
  writer.temp_name[0] = L'\0';
  writer.archive_name[0] = L'\0';
  writer.options = writer_options{};
}

int archive_update(zip_writer& writer, UniqueHFile& archive, const member_source& source,
                   const writer_options& options) {
  writer.options = options;
  writer.archive = archive.get();
  writer.temp.reset();
  writer.new_list = nullptr;
  phase_clock clock(options.times);
  // Nothing is built on an archive that other readers might refuse: the caller starts another.
  if (read_archive(writer.archive, writer.dir) != kZipOk) return end_update(writer, kZipRefused);
  if (int st = create_temp(writer)) return end_update(writer, st);
  name_index new_names;
  if (int st = collect_new_members(writer, source, new_names)) return end_update(writer, st);
  clock.lap(&phase_times::read_archive);
  replaced_members replaced;
  writer.replaced = &replaced;
  if (int st = copy_old_members(writer, new_names)) return end_update(writer, st);
  clock.lap(&phase_times::copy_old);
  const uint32_t old_count = writer.dir.entry_count - static_cast<uint32_t>(replaced.held());
  bool read_back = false;
  if (int st = add_new_members(writer, source, read_back)) return end_update(writer, st);
  clock.lap(&phase_times::add_new);
  // The new members are checked before the old ones whose replacement did not go in come after them.
  if (options.read_back && !read_back) {
    if (int st = verify_members(writer.temp_name, first_new_member(writer, old_count), writer_threads(writer)))
      return end_update(writer, st);
  }
  clock.lap(&phase_times::read_back);
  if (int st = restore_replaced(writer)) return end_update(writer, st);
  clock.lap(&phase_times::copy_old);
  if (int st = write_directory(writer)) return end_update(writer, st);
  clock.lap(&phase_times::directory);
  int st = put_in_place(writer, archive);
  clock.lap(&phase_times::replace);
  return end_update(writer, st);
}
