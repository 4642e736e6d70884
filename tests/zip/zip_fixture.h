#pragma once
// Test fixture for archives built byte by byte from record fields, and small helpers that damage
// them, for the reader's and writer's tests. Files live on the test drive T:.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "handles.h"
#include "zip_exports.h"

namespace fixture {

// Where each field of a record lies, counted from its signature.
namespace local_field {
// The fixed part is 30 bytes, so the name starts there, the extra field at 30 plus the name
// length, and the data after both.
constexpr size_t version_needed = 4, flags = 6, method = 8, time = 10, date = 12, crc = 14, compressed_size = 18,
                 uncompressed_size = 22, name_length = 26, extra_length = 28, name = 30;
}
namespace descriptor_field {
constexpr size_t crc = 4, compressed_size = 8, uncompressed_size = 12, end = 16;
}
namespace central_field {
// flags_high is the second byte of the little-endian flags, for changing bits 8 to 15 alone. The
// reader ignores the top three of them, bits 13 to 15, when it compares the two headers.
constexpr size_t made_by = 4, version_needed = 6, flags = 8, flags_high = 9, method = 10, time = 12, date = 14,
                 crc = 16, compressed_size = 20, uncompressed_size = 24, name_length = 28, extra_length = 30,
                 comment_length = 32, local_offset = 42, name = 46;
}
namespace end_field {
constexpr size_t disk_entries = 8, total_entries = 10, directory_size = 12, directory_offset = 16, comment_length = 20,
                 end = 22;
}

using bytes = std::vector<uint8_t>;

// Computes the CRC-32 bit by bit, without a table. Where the low bit is set, 0u - 1 gives a mask
// of all ones and the polynomial is mixed in; otherwise the mask is 0. Empty data gives 0.
inline uint32_t crc32_of(const bytes& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Low byte first, as ZIP stores numbers: 0x0B14 becomes 14 0B. Bits above the 16th are dropped.
inline void put16(bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// Overwrites in place and never grows the vector, so at + 1 must lie inside it.
inline void set16(bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void set32(bytes& b, size_t at, uint32_t v) {
  set16(b, at, v & 0xFFFF);
  set16(b, at + 2, v >> 16);
}
inline uint16_t get16(const bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t get32(const bytes& b, size_t at) {
  // The upper half is widened before the shift; as an int, a half of 0x8000 or more would run into
  // the sign bit.
  return get16(b, at) | (static_cast<uint32_t>(get16(b, at + 2)) << 16);
}
inline void append(bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }
inline void append(bytes& out, const bytes& s) { out.insert(out.end(), s.begin(), s.end()); }
inline bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }

// One member as stored (the data is taken as already coded; method is only recorded).
struct member {
  std::string name;  // as written, with slashes
  bytes data;
  uint16_t method = 0;
  uint16_t flags = 0;
  bool descriptor = false;           // a data descriptor follows the data
  bool sizes_in_local = true;        // with a descriptor: the local header also carries CRC and sizes
  bool descriptor_signature = true;  // the descriptor begins with its (optional) signature
  const char* local_name = nullptr;  // the local header's name where it differs from the central one
  bytes local_extra, central_extra;
  std::string comment;
  uint32_t time_date = 0x5B96A000;  // 2025-12-22 20:00
  uint16_t version_needed = 10;
  uint16_t made_by = 0x0B14;
  uint32_t external_attributes = 0;
};

// Where build() put each record.
struct layout {
  std::vector<size_t> local_at;    // local header of each member
  std::vector<size_t> member_end;  // first byte after data (and descriptor)
  std::vector<size_t> central_at;  // central header of each member
  size_t directory_at = 0;
  size_t end_at = 0;
};

inline bytes build(const std::vector<member>& members, const std::string& comment = "", layout* where = nullptr) {
  layout l;
  bytes out;
  for (const member& m : members) {
    l.local_at.push_back(out.size());
    uint32_t crc = crc32_of(m.data);
    bool zero = m.descriptor && !m.sizes_in_local;
    uint16_t flags = static_cast<uint16_t>(m.flags | (m.descriptor ? 8 : 0));
    put32(out, 0x04034B50);
    put16(out, m.version_needed);
    put16(out, flags);
    put16(out, m.method);
    put32(out, m.time_date);
    put32(out, zero ? 0 : crc);
    put32(out, zero ? 0 : static_cast<uint32_t>(m.data.size()));
    put32(out, zero ? 0 : static_cast<uint32_t>(m.data.size()));
    const std::string local_name = m.local_name ? m.local_name : m.name;
    put16(out, static_cast<uint32_t>(local_name.size()));
    put16(out, static_cast<uint32_t>(m.local_extra.size()));
    append(out, local_name);
    append(out, m.local_extra);
    append(out, m.data);
    if (m.descriptor) {
      if (m.descriptor_signature) put32(out, 0x08074B50);
      put32(out, crc);
      put32(out, static_cast<uint32_t>(m.data.size()));
      put32(out, static_cast<uint32_t>(m.data.size()));
    }
    l.member_end.push_back(out.size());
  }
  l.directory_at = out.size();
  for (size_t i = 0; i < members.size(); ++i) {
    const member& m = members[i];
    l.central_at.push_back(out.size());
    put32(out, 0x02014B50);
    put16(out, m.made_by);
    put16(out, m.version_needed);
    put16(out, static_cast<uint16_t>(m.flags | (m.descriptor ? 8 : 0)));
    put16(out, m.method);
    put32(out, m.time_date);
    put32(out, crc32_of(m.data));
    put32(out, static_cast<uint32_t>(m.data.size()));
    put32(out, static_cast<uint32_t>(m.data.size()));
    put16(out, static_cast<uint32_t>(m.name.size()));
    put16(out, static_cast<uint32_t>(m.central_extra.size()));
    put16(out, static_cast<uint32_t>(m.comment.size()));
    put16(out, 0);
    put16(out, 0);
    put32(out, m.external_attributes);
    put32(out, static_cast<uint32_t>(l.local_at[i]));
    append(out, m.name);
    append(out, m.central_extra);
    append(out, m.comment);
  }
  l.end_at = out.size();
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(members.size()));
  put16(out, static_cast<uint32_t>(members.size()));
  put32(out, static_cast<uint32_t>(l.end_at - l.directory_at));
  put32(out, static_cast<uint32_t>(l.directory_at));
  put16(out, static_cast<uint32_t>(comment.size()));
  append(out, comment);
  if (where) *where = l;
  return out;
}

inline std::string drive_path(const std::string& name) { return "T:\\" + name; }

inline bool write_file(const std::string& path, const bytes& data) {
  UniqueFile f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  DWORD done = 0;
  BOOL ok = data.empty() || WriteFile(f.get(), data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
  f.reset();
  return ok && done == data.size();
}

inline bytes read_file(const std::string& path) {
  bytes out;
  UniqueFile f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return out;
  uint8_t buf[65536];
  DWORD got = 0;
  while (ReadFile(f.get(), buf, sizeof buf, &got, nullptr) && got > 0) out.insert(out.end(), buf, buf + got);
  f.reset();
  return out;
}

inline bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Makes folder a drive folder of a backup tree as the monitor's writer leaves it: with its mark
// "cv~drive.mrk", hidden, and old, so that only its name can keep it from being archived.
inline bool mark_drive_folder(const std::string& folder) {
  for (size_t i = 3; i <= folder.size(); ++i)
    if (i == folder.size() || folder[i] == '\\') CreateDirectoryA(folder.substr(0, i).c_str(), nullptr);
  const std::string mark = folder + "\\cv~drive.mrk";
  if (!write_file(mark, text("drive folder"))) return false;
  const FILETIME long_ago = {0x256D4000, 0x01BF53EB};  // 1 January 2000
  SetFileAttributesA(mark.c_str(), FILE_ATTRIBUTE_HIDDEN);
  UniqueFile f(CreateFileA(mark.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  return f && SetFileTime(f.get(), nullptr, nullptr, &long_ago);
}

// text (in code page) in UTF-8, the form in which the sweep hands names to the writer.
inline std::string utf8_of(UINT code_page, const std::string& text) {
  wchar_t wide[1024];
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide, 1024);
  char out[3072];
  int m = WideCharToMultiByte(CP_UTF8, 0, wide, n, out, sizeof out, nullptr, nullptr);
  return std::string(out, m > 0 ? m : 0);
}

// The names in folder, "." and ".." left out, sorted.
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> out;
  WIN32_FIND_DATAA found;
  UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!search) return out;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") out.push_back(name);
  } while (FindNextFileA(search.get(), &found));
  std::sort(out.begin(), out.end());
  return out;
}

// Sets a file's last-write time.
inline bool set_write_time(const std::string& path, const FILETIME& t) {
  UniqueFile f(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!f) return false;
  BOOL ok = SetFileTime(f.get(), nullptr, nullptr, &t);
  return ok != 0;
}

inline FILETIME filetime_of(uint64_t ticks) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(ticks);
  t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return t;
}
inline uint64_t ticks_of(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// FILETIME counts 100-nanosecond ticks: 86,400 seconds times 10,000,000.
constexpr uint64_t kTicksPerDay = 864000000000ull;

// A writer seam (after_member_data): flips one bit in the middle of each new member's data, as a fault
// between the encoder and the disk would.
inline void flip_member_byte(HFILE temp, uint64_t data_at, uint64_t data_bytes) {
  // Without data there is no byte to flip, and the one at data_at would not belong to the member.
  if (data_bytes == 0) return;
  HANDLE f = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(temp));
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(data_at + data_bytes / 2);
  uint8_t b = 0;
  DWORD n = 0;
  SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
  ReadFile(f, &b, 1, &n, nullptr);
  b ^= 0x10;
  // The read moved the file pointer on by one, so it has to go back to hit the same byte.
  SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
  WriteFile(f, &b, 1, &n, nullptr);
  // The writer puts the next header at the current position without seeking when members come from
  // the encoder pool, so the pointer must end up right behind the data.
  at.QuadPart = static_cast<LONGLONG>(data_at + data_bytes);
  SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
}

}  // namespace fixture
