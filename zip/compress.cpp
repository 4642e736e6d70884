#include "compress.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "archive_writer.h"
#include "clock.h"
#include "code_pages.h"
#include "handles.h"
#include "leftovers.h"
#include "phase_times.h"
#include "sweep.h"
#include "zip_file_io.h"

namespace {

constexpr int kDateTextChars = 64;
constexpr int kMostArchivesADay = 99;
constexpr size_t kExtensionChars = 4;  // ".zip", ".zi$"

bool is_name_safe(WCHAR c) { return c >= 32 && std::wcschr(L"\\/:*?\"<>|", c) == nullptr; }

// The narrow forms: the ANSI text in, through the wide form, and its ANSI form back.
template <typename WideCall>
bool narrow_path_call(char* out, size_t out_size, WideCall call) {
  WCHAR wide[MAX_PATH];
  if (out_size > 0) out[0] = '\0';
  return call(wide) && wide_to_ansi(wide, out, out_size);
}

}  // namespace

bool library_attach() {
  writer_reset(g_writer);
  return sweep_attach();
}

void library_detach() { sweep_detach(); }

bool archive_path_for(const WCHAR* backup_root, const WCHAR* date_text, WCHAR* out, size_t out_chars) {
  WCHAR name[kDateTextChars];
  std::swprintf(name, kDateTextChars, L"%ls", date_text);
  for (WCHAR* c = name; *c; ++c)
    if (!is_name_safe(*c)) *c = L'-';
  int n = std::swprintf(out, out_chars, L"%ls\\%ls.zip", backup_root, name);
  return n > 0 && static_cast<size_t>(n) < out_chars;
}

bool archive_path_for(const char* backup_root, const char* date_text, char* out, size_t out_size) {
  WCHAR root[MAX_PATH], date[kDateTextChars];
  if (!ansi_to_wide(backup_root, root, MAX_PATH) || !ansi_to_wide(date_text, date, kDateTextChars)) return false;
  return narrow_path_call(out, out_size, [&](WCHAR* wide) { return archive_path_for(root, date, wide, MAX_PATH); });
}

bool numbered_archive_path(const WCHAR* archive_path, int number, WCHAR* out, size_t out_chars) {
  const size_t n = std::wcslen(archive_path);
  if (n < kExtensionChars || number < 1) return false;
  int written = number == 1 ? std::swprintf(out, out_chars, L"%ls", archive_path)
                            : std::swprintf(out, out_chars, L"%.*ls (%d)%ls", static_cast<int>(n - kExtensionChars),
                                            archive_path, number, archive_path + n - kExtensionChars);
  return written > 0 && static_cast<size_t>(written) < out_chars;
}

bool numbered_archive_path(const char* archive_path, int number, char* out, size_t out_size) {
  WCHAR path[MAX_PATH];
  if (!ansi_to_wide(archive_path, path, MAX_PATH)) return false;
  return narrow_path_call(out, out_size,
                          [&](WCHAR* wide) { return numbered_archive_path(path, number, wide, MAX_PATH); });
}

void strip_archive_number(WCHAR* path) {
  const size_t n = std::wcslen(path);
  if (n < kExtensionChars + 4) return;
  WCHAR* close = path + n - kExtensionChars - 1;
  if (*close != L')') return;
  WCHAR* p = close;
  while (p > path && p[-1] >= L'0' && p[-1] <= L'9') --p;
  if (p == close || p - path < 2 || p[-1] != L'(' || p[-2] != L' ') return;
  std::wmemmove(p - 2, close + 1, std::wcslen(close + 1) + 1);
}

void strip_archive_number(char* path) {
  WCHAR wide[MAX_PATH];
  char narrow[MAX_PATH];
  if (!ansi_to_wide(path, wide, MAX_PATH)) return;
  strip_archive_number(wide);
  if (wide_to_ansi(wide, narrow, sizeof narrow)) std::memcpy(path, narrow, std::strlen(narrow) + 1);
}

bool archive_path_of_day(const WCHAR* backup_root, const SYSTEMTIME& day, WCHAR* out, size_t out_chars) {
  WCHAR date_text[kDateTextChars];
  if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &day, nullptr, date_text, kDateTextChars) == 0) return false;
  return archive_path_for(backup_root, date_text, out, out_chars);
}

bool archive_path_of_day(const char* backup_root, const SYSTEMTIME& day, char* out, size_t out_size) {
  WCHAR root[MAX_PATH];
  if (!ansi_to_wide(backup_root, root, MAX_PATH)) return false;
  return narrow_path_call(out, out_size, [&](WCHAR* wide) { return archive_path_of_day(root, day, wide, MAX_PATH); });
}

int32_t compress_backup(const char* backup_root, const writer_options& options) {
  if (!backup_root || !*backup_root) return -1;
  WCHAR wide_root[MAX_PATH];
  if (!ansi_to_wide(backup_root, wide_root, MAX_PATH)) return -1;
  return compress_backup(wide_root, options);
}

int32_t compress_backup(const WCHAR* backup_root, const writer_options& options) {
  // No root is no tree: an empty one would sweep the root of the current drive.
  if (!backup_root || !*backup_root) return -1;
  const FILETIME now = clock_now();
  SYSTEMTIME today;
  if (!clock_local_of(now, &today)) return 0;
  remove_leftovers(backup_root, today);
  // The tree is walked in UTF-16 and its paths kept in UTF-8, whatever the code page holds.
  char root[kTreePathBytes];
  if (!wide_to_utf8(backup_root, root, sizeof root)) return -1;
  sweep_set_cutoff(now);
  phase_clock clock(options.times);
  int swept = sweep_tree(root, 0);
  clock.lap(&phase_times::sweep);
  if (g_sweep.old_files.count == 0) return swept;

  WCHAR* archive_name = g_writer.archive_name;
  if (!archive_path_of_day(backup_root, today, archive_name, MAX_PATH)) return 0;

  WCHAR first_name[MAX_PATH];
  std::wmemcpy(first_name, archive_name, std::wcslen(archive_name) + 1);
  const member_source source = {next_member, sweep_keep};
  int status = kZipRefused;
  int closed = 0;
  bool created = false;
  // An archive the strict reader refuses stays byte for byte; the day's members go to the next one.
  for (int number = 1; status == kZipRefused && number <= kMostArchivesADay; ++number) {
    if (!numbered_archive_path(first_name, number, archive_name, MAX_PATH)) return 0;
    created = false;
    UniqueHFile archive(open_read_write(archive_name));
    if (!archive) {
      // Only a missing archive is created: one that exists but cannot be opened is never truncated.
      if (GetFileAttributesW(archive_name) != INVALID_FILE_ATTRIBUTES) return 0;
      archive.reset(create_read_write(archive_name));
      if (!archive) return 0;
      created = true;
    }
    status = archive_update(g_writer, archive, source, options);
    // The result of the close, as _lclose gives it: 0, or HFILE_ERROR when the close failed.
    closed = archive.reset() ? 0 : HFILE_ERROR;
    // An archive made for this call and not completed would be an empty file no Zip tool opens.
    if (status != kZipOk && created) DeleteFileW(archive_name);
  }
  if (status != kZipOk) return closed;
  // Every copy was left out (held by another program, gone, too large): nothing was archived, and an
  // archive made for this call holds no member.
  if (sweep_archived_count() == 0) {
    if (created) DeleteFileW(archive_name);
    return swept;
  }
  phase_clock removing(options.times);
  sweep_remove_archived(root);
  removing.lap(&phase_times::remove);
  return g_sweep.seen_folders.count;
}
