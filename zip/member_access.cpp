#include "member_access.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "central_directory.h"
#include "code_pages.h"
#include "handles.h"
#include "local_time.h"
#include "member_names.h"
#include "member_reader.h"
#include "zip_exports.h"
#include "zip_file_io.h"

namespace {

constexpr uint16_t kFlagEncrypted = 0x0001;

// Writes decoded bytes to a file opened with CreateFileW.
class handle_sink final : public inflate_sink {
 public:
  explicit handle_sink(HANDLE file) : file_(file) {}
  bool put(const uint8_t* data, size_t n) override {
    while (n > 0) {
      DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
      DWORD done = 0;
      if (!WriteFile(file_, data, chunk, &done, nullptr) || done != chunk) return false;
      data += chunk;
      n -= chunk;
    }
    return true;
  }

 private:
  HANDLE file_;
};

// The archive opened for reading without keeping a compression from writing, replacing or deleting it.
UniqueFile open_archive(const WCHAR* path) {
  return UniqueFile(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// An ANSI path of a caller in UTF-16; false when it has none.
bool wide_path(const char* ansi, WCHAR (&out)[MAX_PATH]) { return ansi && ansi_to_wide(ansi, out, MAX_PATH); }

// One archive opened and its directory read.
struct open_archive_state {
  UniqueFile file;
  central_directory dir;
};

int open_and_read(const WCHAR* archive_path, open_archive_state& a) {
  if (!archive_path) return kZipNoArchive;
  a.file = open_archive(archive_path);
  if (!a.file) return kZipNoArchive;
  return a.dir.read(a.file.get());
}

// A row's name in a member record, as the name functions take it. False when the stored name is too
// long for a record (it is then listed without one).
bool name_record(const central_directory& dir, const directory_row& r, zip_entry& e) {
  e.name_length = 0;
  e.name[0] = '\0';
  e.flags = r.flags;
  e.central_extra = const_cast<uint8_t*>(dir.extra_of(r));
  e.central_extra_length = r.extra_length;
  e.local_extra = nullptr;
  e.local_extra_length = 0;
  if (r.name_length > kMaxNameBytes) return false;
  std::memcpy(e.name, dir.name_of(r), r.name_length);
  e.name[r.name_length] = '\0';
  e.name_length = r.name_length;
  return true;
}

void fill_info(const central_directory& dir, size_t index, ZipMemberInfo& info) {
  const directory_row& r = dir.row(index);
  info = ZipMemberInfo{};
  zip_entry e;
  if (name_record(dir, r, e)) {
    std::memcpy(info.name, e.name, e.name_length + 1);
    // By character: a double-byte name's trail byte stays; a UTF-8 name has no byte of '\' but the separator.
    if (e.flags & kFlagUtf8) {
      for (uint32_t i = 0; i < e.name_length; ++i)
        if (info.name[i] == '\\') info.name[i] = '/';
    } else {
      name_to_slashes(info.name, e.name_length);
    }
    if (unicode_member_name(e, info.wide_name))
      for (WCHAR* c = info.wide_name; *c; ++c)
        if (*c == L'\\') *c = L'/';
  }
  info.compressed_size = r.compressed_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(r.compressed_size);
  info.size = r.size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(r.size);
  info.dos_time = r.dos_time;
  info.crc32 = r.crc32;
  info.method = r.method;
  info.index = static_cast<uint32_t>(index);
  info.flags = r.flags;
  info.size64 = r.size;
  info.compressed_size64 = r.compressed_size;
  info.write_time = r.exact_time;
}

// The text of a name too long for a member record ('/' between folders): UTF-8 under flag bit 11, else
// the OEM code page (a Unicode path field is not looked for: the writers that leave one write short
// names). False when it does not convert.
bool whole_name(const central_directory& dir, const directory_row& r, std::vector<WCHAR>& out) {
  out.assign(static_cast<size_t>(r.name_length) + 1, L'\0');
  const UINT code_page = (r.flags & kFlagUtf8) ? CP_UTF8 : code_page_of(text_kind::kOem);
  if (!bytes_to_wide(code_page, reinterpret_cast<const char*>(dir.name_of(r)), r.name_length, out.data(), out.size()))
    return false;
  for (WCHAR& c : out)
    if (c == L'\\') c = L'/';
  return true;
}

// A file that is deleted when it goes, unless it was kept.
struct temp_file {
  std::wstring path;
  bool made = false;
  ~temp_file() {
    if (made) DeleteFileW(path.c_str());
  }
};

// Creates a fresh file beside target (its name with a suffix) and opens it for writing.
UniqueFile create_temp_beside(const WCHAR* target, temp_file& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp.path = target;
    temp.path += L".zx";
    temp.path += std::to_wstring(attempt);
    temp.path += L'~';
    UniqueFile out(
        CreateFileW(temp.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (out) {
      temp.made = true;
      return out;
    }
    // Only a name already taken is worth another try.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  // A target whose name leaves no room for the suffix: a short fresh name in its folder.
  std::wstring folder = target;
  const size_t cut = folder.find_last_of(L"\\/");
  if (cut == std::wstring::npos) {
    folder = L".";
  } else if (cut == 0 || folder[cut - 1] == L':') {
    folder.resize(cut + 1);  // a drive's or the current drive's root keeps its backslash
  } else {
    folder.resize(cut);
  }
  WCHAR name[MAX_PATH];
  if (folder.size() >= MAX_PATH - 14 || !GetTempFileNameW(folder.c_str(), L"zmx", 0, name)) return UniqueFile();
  temp.path = name;
  temp.made = true;
  return UniqueFile(CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The exact time where the member carries one; else its DOS time. A DOS time that names no valid
// moment (a foreign archive's) leaves the file its own time.
bool set_member_time(HANDLE file, const directory_row& r) {
  FILETIME utc;
  if (r.exact_time != 0) {
    utc.dwLowDateTime = static_cast<DWORD>(r.exact_time);
    utc.dwHighDateTime = static_cast<DWORD>(r.exact_time >> 32);
  } else if (!MomentOfDosTime(r.dos_time, &utc)) {
    return true;
  }
  return SetFileTime(file, nullptr, nullptr, &utc) != FALSE;
}

// Where the row's data begins, from its local header (whose name and sizes are not relied on: the
// central header's hold).
int data_offset_of(const open_archive_state& a, const directory_row& r, uint64_t& data_at) {
  local_header_facts local;
  if (int st = read_local_header(as_hfile(a.file.get()), r.local_header_at, local)) return st;
  data_at = local.data_offset;
  if (data_at > a.dir.file_size() || a.dir.file_size() - data_at < r.compressed_size) return kZipShortRead;
  return kZipOk;
}

// Decodes row to target_path through a temporary file beside it, which replaces the target only when
// CRC-32 and size match.
int32_t extract_row(open_archive_state& a, size_t index, const WCHAR* target_path, inflater& decoder) {
  if (!target_path || !*target_path) return kZipTargetFailed;
  const directory_row& r = a.dir.row(index);
  if (r.method != 0 && r.method != 8) return kZipUnsupportedMethod;
  if (r.flags & kFlagEncrypted) return kZipUnsupportedMethod;
  uint64_t data_at = 0;
  if (int st = data_offset_of(a, r, data_at)) return st;
  temp_file temp;
  UniqueFile out = create_temp_beside(target_path, temp);
  if (!out) return kZipTargetFailed;
  handle_sink sink(out.get());
  if (int st = decode_member_data(as_hfile(a.file.get()), data_at, r.compressed_size, r.method, r.crc32, r.size,
                                  decoder, sink))
    return st;
  if (!set_member_time(out.get(), r)) return kZipTargetFailed;
  if (!out.reset()) return kZipTargetFailed;
  if (!MoveFileExW(temp.path.c_str(), target_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return kZipTargetFailed;
  temp.made = false;
  return kZipOk;
}

}  // namespace

int32_t list_members(const char* archive_path, ZipMemberCallback each, void* context) {
  WCHAR archive[MAX_PATH];
  if (!wide_path(archive_path, archive)) return kZipNoArchive;
  return list_members(archive, each, context);
}

int32_t list_members(const WCHAR* archive_path, ZipMemberCallback each, void* context) {
  open_archive_state a;
  if (int st = open_and_read(archive_path, a)) return st;
  std::vector<WCHAR> long_name;
  for (size_t i = 0; i < a.dir.count() && each; ++i) {
    ZipMemberInfo info;
    fill_info(a.dir, i, info);
    if (info.wide_name[0] != L'\0' || a.dir.row(i).name_length == 0)
      info.full_name = info.wide_name;
    else if (whole_name(a.dir, a.dir.row(i), long_name))
      info.full_name = long_name.data();
    if (each(&info, context) == 0) break;
  }
  return kZipOk;
}

int32_t extract_member(const char* archive_path, const char* member_name, const char* target_path) {
  if (!member_name || !target_path) return kZipNotFound;
  WCHAR archive[MAX_PATH], target[MAX_PATH];
  if (!wide_path(archive_path, archive)) return kZipNoArchive;
  if (!wide_path(target_path, target)) return kZipTargetFailed;
  open_archive_state a;
  if (int st = open_and_read(archive, a)) return st;
  for (size_t i = 0; i < a.dir.count(); ++i) {
    zip_entry e;
    if (!name_record(a.dir, a.dir.row(i), e) || !same_member_name(e.name, member_name)) continue;
    inflater decoder;
    return extract_row(a, i, target, decoder);
  }
  return kZipNotFound;
}

int32_t extract_member_at(const WCHAR* archive_path, uint32_t index, const WCHAR* target_path) {
  if (!target_path) return kZipTargetFailed;
  open_archive_state a;
  if (int st = open_and_read(archive_path, a)) return st;
  if (index >= a.dir.count()) return kZipNotFound;
  inflater decoder;
  return extract_row(a, index, target_path, decoder);
}

int32_t extract_rows(const WCHAR* archive_path, ZipRowTarget* rows, uint32_t count, ZipRowDoneCallback done,
                     void* context) {
  if (!rows && count > 0) return kZipNotFound;
  for (uint32_t i = 0; i < count; ++i) rows[i].status = kZipStopped;
  open_archive_state a;
  const int st = open_and_read(archive_path, a);
  if (st != kZipOk) {
    for (uint32_t i = 0; i < count; ++i) rows[i].status = st;
    return st;
  }
  inflater decoder;
  for (uint32_t i = 0; i < count; ++i) {
    ZipRowTarget& row = rows[i];
    row.status = row.index < a.dir.count() ? extract_row(a, row.index, row.target, decoder) : kZipNotFound;
    if (done && done(&row, context) == 0) return kZipStopped;
  }
  return kZipOk;
}
