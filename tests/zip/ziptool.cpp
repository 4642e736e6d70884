// Test helper run under Wine by the library's end-to-end tests.
//   ziptool update ARCHIVE [--limit BYTES] [SOURCE NAME]...   archive update with these new members
//   ziptool read ARCHIVE                                       the directory as the reader sees it
//   ziptool compress DLL ROOT...                               loads DLL by its path and calls export 2
//                                                              once per root, with a fresh load each,
//                                                              and prints the result and the call's time
//   ziptool list DLL ARCHIVE                                   the members through export 3
//   ziptool extract DLL ARCHIVE [NAME TARGET]...               each member through export 4
//   ziptool rows DLL ARCHIVE [ROW TARGET]...                   all the rows in one call of export 7
//   ziptool compress-in ROOT THREADS READ_BACK                 the same call in this process, on THREADS
//                                                              encoder threads (0: one per core), with
//                                                              (1) or without (0) the read-back
// Prints its findings on stdout, tab-separated.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "archive_writer.h"
#include "code_pages.h"
#include "compress.h"
#include "handles.h"
#include "member_access.h"
#include "phase_times.h"
#include "zip_exports.h"

namespace {

char** g_pairs;
int g_pair_count;
int g_next_pair;

bool next_pair(const char** path, const char** name) {
  if (g_next_pair >= g_pair_count) return false;
  *path = g_pairs[2 * g_next_pair];
  *name = g_pairs[2 * g_next_pair + 1];
  g_next_pair++;
  return true;
}

void kept(const char* path) { std::printf("kept\t%s\n", path); }

int update(int argc, char** argv) {
  if (!library_attach()) return 2;
  int first = 3;
  writer_options options;
  if (argc > 4 && std::strcmp(argv[3], "--limit") == 0) {
    options.size_limit = std::strtoull(argv[4], nullptr, 0);
    first = 5;
  }
  g_pairs = argv + first;
  g_pair_count = (argc - first) / 2;
  ansi_to_wide(argv[2], g_writer.archive_name, MAX_PATH);
  UniqueHFile archive(_lopen(argv[2], OF_READWRITE));
  if (!archive) archive.reset(_lcreat(argv[2], 0));
  if (!archive) return 3;
  const member_source source = {next_pair, kept};
  int status = archive_update(g_writer, archive, source, options);
  archive.reset();
  std::printf("status\t%d\n", status);
  library_detach();
  return 0;
}

int read(const char* path) {
  UniqueHFile archive(_lopen(path, OF_READ));
  if (!archive) return 3;
  archive_directory dir{};
  int status = read_archive(archive.get(), dir);
  archive.reset();
  std::printf("status\t%d\n", status);
  for (zip_entry* e = dir.members; e; e = e->next)
    std::printf("member\t%s\t%u\t%u\t%u\t%u\t0x%08x\t0x%04x\t0x%04x\t%u\n", e->name, e->local_header_offset, e->method,
                e->compressed_size, e->uncompressed_size, e->crc32, e->flags, e->local_flags, e->version_needed);
  std::printf("comment\t%u\n", dir.comment_length);
  free_directory(dir);
  return 0;
}

int call_export(int argc, char** argv) {
  for (int i = 3; i < argc; ++i) {
    UniqueModule lib(LoadLibraryA(argv[2]));
    if (!lib) return 4;
    auto fn = reinterpret_cast<ZipCompressFn>(
        reinterpret_cast<void*>(GetProcAddress(lib.get(), MAKEINTRESOURCEA(kZipCompressOrdinal))));
    if (!fn) return 5;
    LARGE_INTEGER freq, start, end;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    int32_t result = fn(argv[i]);
    QueryPerformanceCounter(&end);
    lib.reset();
    std::printf("result\t%ld\n", static_cast<long>(result));
    std::printf("seconds\t%.3f\n",
                static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart));
    std::fflush(stdout);
  }
  return 0;
}

// compress-w DLL ROOT...: compress_w (ordinal 8) on each root, taken from the UTF-16 command line so
// that a root outside the code page arrives whole.
int call_wide_export(int argc) {
  int wide_count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &wide_count);
  if (!wide || wide_count != argc) return 6;
  for (int i = 3; i < argc; ++i) {
    UniqueModule lib(LoadLibraryW(wide[2]));
    if (!lib) return 4;
    auto fn = reinterpret_cast<ZipCompressWideFn>(
        reinterpret_cast<void*>(GetProcAddress(lib.get(), MAKEINTRESOURCEA(kZipCompressWideOrdinal))));
    if (!fn) return 5;
    std::printf("result\t%ld\n", static_cast<long>(fn(wide[i])));
    std::fflush(stdout);
  }
  LocalFree(wide);
  return 0;
}

int32_t WINAPI print_member(const ZipMemberInfo* m, void*) {
  std::printf("member\t%s\t%u\t%u\t0x%08x\t0x%08x\t%u\n", m->name, m->compressed_size, m->size, m->dos_time, m->crc32,
              m->method);
  return 1;
}

int member_exports(int argc, char** argv) {
  UniqueModule lib(LoadLibraryA(argv[2]));
  if (!lib) return 4;
  auto list = reinterpret_cast<ZipListMembersFn>(
      reinterpret_cast<void*>(GetProcAddress(lib.get(), MAKEINTRESOURCEA(kZipListMembersOrdinal))));
  auto extract = reinterpret_cast<ZipExtractMemberFn>(
      reinterpret_cast<void*>(GetProcAddress(lib.get(), MAKEINTRESOURCEA(kZipExtractMemberOrdinal))));
  if (!list || !extract) return 5;
  if (std::strcmp(argv[1], "list") == 0) {
    std::printf("status\t%ld\n", static_cast<long>(list(argv[3], print_member, nullptr)));
  } else {
    for (int i = 4; i + 1 < argc; i += 2)
      std::printf("extract\t%s\t%ld\n", argv[i], static_cast<long>(extract(argv[3], argv[i], argv[i + 1])));
  }
  return 0;
}

// Paths of the command line (ANSI) in UTF-16.
std::wstring wide_arg(const char* s) {
  WCHAR out[MAX_PATH];
  return MultiByteToWideChar(CP_ACP, 0, s, -1, out, MAX_PATH) ? std::wstring(out) : std::wstring();
}

int extract_rows_export(int argc, char** argv) {
  UniqueModule lib(LoadLibraryA(argv[2]));
  if (!lib) return 4;
  auto rows_fn = reinterpret_cast<ZipExtractRowsFn>(
      reinterpret_cast<void*>(GetProcAddress(lib.get(), MAKEINTRESOURCEA(kZipExtractRowsOrdinal))));
  if (!rows_fn) return 5;
  std::vector<std::wstring> targets;
  std::vector<ZipRowTarget> rows;
  for (int i = 4; i + 1 < argc; i += 2) targets.push_back(wide_arg(argv[i + 1]));
  for (int i = 4, k = 0; i + 1 < argc; i += 2, ++k)
    rows.push_back({static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)), -1, targets[k].c_str()});
  const int32_t result =
      rows_fn(wide_arg(argv[3]).c_str(), rows.data(), static_cast<uint32_t>(rows.size()), nullptr, nullptr);
  std::printf("result\t%ld\n", static_cast<long>(result));
  for (const ZipRowTarget& r : rows) std::printf("row\t%u\t%ld\n", r.index, static_cast<long>(r.status));
  return 0;
}

int call_in_process(char** argv) {
  if (!library_attach()) return 2;
  writer_options options;
  options.threads = std::atoi(argv[3]);
  options.read_back = std::atoi(argv[4]) != 0;
  phase_times times{};
  options.times = &times;
  LARGE_INTEGER freq, start, end;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&start);
  int32_t result = compress_backup(argv[2], options);
  QueryPerformanceCounter(&end);
  library_detach();
  std::printf("result\t%ld\n", static_cast<long>(result));
  std::printf("seconds\t%.3f\n",
              static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart));
  const struct {
    const char* name;
    double seconds;
  } phases[] = {
      {"sweep", times.sweep},         {"read archive", times.read_archive},
      {"copy old", times.copy_old},   {"open sources", times.open_sources},
      {"encode", times.encode},       {"add other", times.add_new - times.open_sources - times.encode},
      {"directory", times.directory}, {"read back", times.read_back},
      {"replace", times.replace},     {"remove", times.remove},
  };
  for (const auto& p : phases) std::printf("phase %s\t%.3f\n", p.name, p.seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "update") == 0) return update(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "read") == 0) return read(argv[2]);
  if (argc >= 4 && std::strcmp(argv[1], "compress") == 0) return call_export(argc, argv);
  if (argc >= 4 && std::strcmp(argv[1], "compress-w") == 0) return call_wide_export(argc);
  if (argc >= 4 && (std::strcmp(argv[1], "list") == 0 || std::strcmp(argv[1], "extract") == 0))
    return member_exports(argc, argv);
  if (argc >= 4 && std::strcmp(argv[1], "rows") == 0) return extract_rows_export(argc, argv);
  if (argc == 5 && std::strcmp(argv[1], "compress-in") == 0) return call_in_process(argv);
  std::fprintf(stderr, "usage: ziptool update|read|compress|compress-in|list|extract|rows ...\n");
  return 1;
}
