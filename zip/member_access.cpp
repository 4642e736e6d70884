#include "member_access.h"

#include <cstring>
#include <cwchar>

#include "archive_reader.h"
#include "code_pages.h"
#include "handles.h"
#include "local_time.h"
#include "member_names.h"
#include "member_reader.h"
#include "zip_exports.h"
#include "zip_file_io.h"

namespace {

// Writes decoded bytes to a file opened with CreateFileA.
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

// Owns the directory that read_archive fills.
struct directory_holder {
  archive_directory dir{};
  ~directory_holder() { free_directory(dir); }
};

int read_directory(const WCHAR* archive_path, UniqueFile& file, directory_holder& holder) {
  if (!archive_path) return kZipNoArchive;
  file = open_archive(archive_path);
  if (!file) return kZipNoArchive;
  return read_archive(as_hfile(file.get()), holder.dir);
}

// A file that is deleted when it goes, unless it was kept.
struct temp_file {
  WCHAR path[MAX_PATH] = {};
  bool made = false;
  ~temp_file() {
    if (made) DeleteFileW(path);
  }
};

// Makes an empty file of a fresh name in the folder of target.
bool make_temp_beside(const WCHAR* target, temp_file& temp) {
  WCHAR folder[MAX_PATH];
  size_t n = std::wcslen(target);
  if (n == 0 || n >= MAX_PATH) return false;
  std::wcscpy(folder, target);
  WCHAR* cut = nullptr;
  for (WCHAR* p = folder; *p; ++p)
    if (*p == L'\\' || *p == L'/') cut = p;
  if (!cut) {
    std::wcscpy(folder, L".");
  } else if (cut == folder || cut[-1] == L':') {
    cut[1] = L'\0';  // a drive's or the current drive's root keeps its backslash
  } else {
    *cut = L'\0';
  }
  if (!GetTempFileNameW(folder, L"zmx", 0, temp.path)) return false;
  temp.made = true;
  return true;
}

// A DOS time that names no valid moment (a foreign archive's) leaves the file its own time.
bool set_dos_time(HANDLE file, uint32_t dos_time) {
  FILETIME utc;
  if (!MomentOfDosTime(dos_time, &utc)) return true;
  return SetFileTime(file, nullptr, nullptr, &utc) != FALSE;
}

// Decodes member to target_path through a temporary file beside it.
int32_t extract_to(UniqueFile& file, const zip_entry& member, const WCHAR* target_path) {
  if (member.method != 0 && member.method != 8) return kZipUnsupportedMethod;
  temp_file temp;
  if (!make_temp_beside(target_path, temp)) return kZipTargetFailed;
  UniqueFile out(CreateFileW(temp.path, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return kZipTargetFailed;
  inflater decoder;
  handle_sink sink(out.get());
  if (int st = decode_member(as_hfile(file.get()), member, decoder, sink)) return st;
  if (!set_dos_time(out.get(), member.dos_time_date)) return kZipTargetFailed;
  if (!out.reset()) return kZipTargetFailed;
  if (!MoveFileExW(temp.path, target_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return kZipTargetFailed;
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
  UniqueFile file;
  directory_holder holder;
  if (int st = read_directory(archive_path, file, holder)) return st;
  uint32_t index = 0;
  for (const zip_entry* e = holder.dir.members; e && each; e = e->next, ++index) {
    ZipMemberInfo info = {};
    std::memcpy(info.name, e->name, e->name_length);
    info.name[e->name_length] = '\0';
    // By character: a double-byte name's trail byte stays; a UTF-8 name has no byte of '\' but the separator.
    if (e->flags & kFlagUtf8) {
      for (uint32_t i = 0; i < e->name_length; ++i)
        if (info.name[i] == '\\') info.name[i] = '/';
    } else {
      name_to_slashes(info.name, e->name_length);
    }
    info.compressed_size = e->compressed_size;
    info.size = e->uncompressed_size;
    info.dos_time = e->dos_time_date;
    info.crc32 = e->crc32;
    info.method = e->method;
    info.index = index;
    info.flags = e->flags;
    if (unicode_member_name(*e, info.wide_name))
      for (WCHAR* c = info.wide_name; *c; ++c)
        if (*c == L'\\') *c = L'/';
    if (each(&info, context) == 0) break;
  }
  return kZipOk;
}

int32_t extract_member(const char* archive_path, const char* member_name, const char* target_path) {
  if (!member_name || !target_path) return kZipNotFound;
  WCHAR archive[MAX_PATH], target[MAX_PATH];
  if (!wide_path(archive_path, archive)) return kZipNoArchive;
  if (!wide_path(target_path, target)) return kZipTargetFailed;
  UniqueFile file;
  directory_holder holder;
  if (int st = read_directory(archive, file, holder)) return st;
  const zip_entry* member = holder.dir.members;
  while (member && !same_member_name(member->name, member_name)) member = member->next;
  if (!member) return kZipNotFound;
  return extract_to(file, *member, target);
}

int32_t extract_member_at(const WCHAR* archive_path, uint32_t index, const WCHAR* target_path) {
  if (!target_path) return kZipTargetFailed;
  UniqueFile file;
  directory_holder holder;
  if (int st = read_directory(archive_path, file, holder)) return st;
  const zip_entry* member = holder.dir.members;
  for (uint32_t i = 0; member && i < index; ++i) member = member->next;
  if (!member) return kZipNotFound;
  return extract_to(file, *member, target_path);
}
