#include "compress.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "archive_writer.h"
#include "clock.h"
#include "code_pages.h"
#include "handles.h"
#include "leftovers.h"
#include "phase_times.h"
#include "sweep.h"

namespace {

constexpr int kDateTextBytes = 64;
constexpr int kMostArchivesADay = 99;
constexpr size_t kExtensionChars = 4;  // ".zip", ".zi$"

bool is_name_safe(unsigned char c) { return c >= 32 && std::strchr("\\/:*?\"<>|", c) == nullptr; }

}  // namespace

bool library_attach() {
  writer_reset(g_writer);
  return sweep_attach();
}

void library_detach() { sweep_detach(); }

bool archive_path_for(const char* backup_root, const char* date_text, char* out, size_t out_size) {
  char name[kDateTextBytes];
  std::snprintf(name, sizeof name, "%s", date_text);
  for (char* c = name; *c;) {
    char* next = next_char(text_kind::kAnsi, c);
    if (next - c == 1 && !is_name_safe(static_cast<unsigned char>(*c))) *c = '-';
    c = next;
  }
  int n = std::snprintf(out, out_size, "%s\\%s.zip", backup_root, name);
  return n > 0 && static_cast<size_t>(n) < out_size;
}

bool numbered_archive_path(const char* archive_path, int number, char* out, size_t out_size) {
  const size_t n = std::strlen(archive_path);
  if (n < kExtensionChars || number < 1) return false;
  int written = number == 1 ? std::snprintf(out, out_size, "%s", archive_path)
                            : std::snprintf(out, out_size, "%.*s (%d)%s", static_cast<int>(n - kExtensionChars),
                                            archive_path, number, archive_path + n - kExtensionChars);
  return written > 0 && static_cast<size_t>(written) < out_size;
}

void strip_archive_number(char* path) {
  const size_t n = std::strlen(path);
  if (n < kExtensionChars + 4) return;
  char* close = path + n - kExtensionChars - 1;
  if (*close != ')') return;
  char* p = close;
  while (p > path && p[-1] >= '0' && p[-1] <= '9') --p;
  if (p == close || p - path < 2 || p[-1] != '(' || p[-2] != ' ') return;
  std::memmove(p - 2, close + 1, std::strlen(close + 1) + 1);
}

bool archive_path_of_day(const char* backup_root, const SYSTEMTIME& day, char* out, size_t out_size) {
  char date_text[kDateTextBytes];
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &day, nullptr, date_text, sizeof date_text) == 0) return false;
  return archive_path_for(backup_root, date_text, out, out_size);
}

int32_t compress_backup(const char* backup_root, const writer_options& options) {
  // No root is no tree: an empty one would sweep the root of the current drive.
  if (!backup_root || !*backup_root) return -1;
  const FILETIME now = clock_now();
  SYSTEMTIME today;
  if (!clock_local_of(now, &today)) return 0;
  remove_leftovers(backup_root, today);
  // The tree is walked in UTF-16 and its paths kept in UTF-8, whatever the code page holds.
  WCHAR wide_root[MAX_PATH];
  char root[kTreePathBytes];
  if (!ansi_to_wide(backup_root, wide_root, MAX_PATH) || !wide_to_utf8(wide_root, root, sizeof root)) return -1;
  sweep_set_cutoff(now);
  phase_clock clock(options.times);
  int swept = sweep_tree(root, 0);
  clock.lap(&phase_times::sweep);
  if (g_sweep.old_files.count == 0) return swept;

  char* archive_name = g_writer.archive_name;
  if (!archive_path_of_day(backup_root, today, archive_name, sizeof g_writer.archive_name)) return 0;

  char first_name[sizeof g_writer.archive_name];
  std::snprintf(first_name, sizeof first_name, "%s", archive_name);
  const member_source source = {next_member, sweep_keep};
  int status = kZipRefused;
  int closed = 0;
  bool created = false;
  // An archive the strict reader refuses stays byte for byte; the day's members go to the next one.
  for (int number = 1; status == kZipRefused && number <= kMostArchivesADay; ++number) {
    if (!numbered_archive_path(first_name, number, archive_name, sizeof g_writer.archive_name)) return 0;
    created = false;
    UniqueHFile archive(_lopen(archive_name, OF_READWRITE));
    if (!archive) {
      // Only a missing archive is created: one that exists but cannot be opened is never truncated.
      if (GetFileAttributesA(archive_name) != INVALID_FILE_ATTRIBUTES) return 0;
      archive.reset(_lcreat(archive_name, 0));
      if (!archive) return 0;
      created = true;
    }
    status = archive_update(g_writer, archive, source, options);
    // The result of the close, as _lclose gives it: 0, or HFILE_ERROR when the close failed.
    closed = archive.reset() ? 0 : HFILE_ERROR;
    // An archive made for this call and not completed would be an empty file no Zip tool opens.
    if (status != kZipOk && created) DeleteFileA(archive_name);
  }
  if (status != kZipOk) return closed;
  // Every copy was left out (held by another program, gone, too large): nothing was archived, and an
  // archive made for this call holds no member.
  if (sweep_archived_count() == 0) {
    if (created) DeleteFileA(archive_name);
    return swept;
  }
  phase_clock removing(options.times);
  sweep_remove_archived(root);
  removing.lap(&phase_times::remove);
  return g_sweep.seen_folders.count;
}
