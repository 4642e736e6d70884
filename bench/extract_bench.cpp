// Restore benchmark: every member of one archive extracted to a folder in one call of the row
// extraction, against a bare CopyFileA loop over the same files, in turn in the same run.
//   extract_bench FOLDER [FILES] [ROUNDS]
// Makes FILES files of 1 to 64 KB of text-like bytes in FOLDER\src (once), packs them into
// FOLDER\bench.zip with the archive writer, and then, each round, copies every file into a fresh
// folder with CopyFileA and extracts every row into another with extract_rows (targets named as the
// copies are). The folders are emptied between rounds, untimed. Prints the median seconds of both with
// their spread, files per second, and the ratio copy / extract (1.0: extraction as fast as copying).
// With a per-row loop (zip_extract_member_at, the directory read again each time) over the first 100
// rows for comparison.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "bench_measure.h"
#include "handles.h"
#include "member_access.h"
#include "zip_exports.h"

namespace {

std::vector<std::string> g_sources;  // UTF-8 paths (ASCII here)
std::vector<std::string> g_names;
size_t g_next = 0;

bool next_source(const char** path, const char** name) {
  if (g_next >= g_sources.size()) return false;
  *path = g_sources[g_next].c_str();
  *name = g_names[g_next].c_str();
  ++g_next;
  return true;
}
void keep_source(const char*) {}

std::string file_text(size_t bytes, uint32_t seed) {
  static const char* const kWords[] = {"backup ", "copy ",     "the ",  "folder ",  "of ",
                                       "report ", "2027 ",     "and ",  "version ", "drive\r\n",
                                       "a ",      "restored ", "file ", "time ",    "zip "};
  std::string out;
  uint32_t x = seed * 2654435761u + 1;
  while (out.size() < bytes) {
    x = x * 1103515245u + 12345u;
    out += kWords[(x >> 16) % 15];
  }
  out.resize(bytes);
  return out;
}

bool write_whole(const std::string& path, const std::string& data) {
  UniqueFile f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD done = 0;
  return f && WriteFile(f.get(), data.data(), static_cast<DWORD>(data.size()), &done, nullptr) && done == data.size();
}

void empty_folder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (search) {
    do {
      if (found.cFileName[0] != '.') DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search.get(), &found));
  }
}

std::wstring wide_of(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: extract_bench FOLDER [FILES] [ROUNDS]\n");
    return 2;
  }
  const std::string root = argv[1];
  const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1015;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::string src = root + "\\src", copies = root + "\\copies", restored = root + "\\restored";
  const std::string archive = root + "\\bench.zip";
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA(src.c_str(), nullptr);
  CreateDirectoryA(copies.c_str(), nullptr);
  CreateDirectoryA(restored.c_str(), nullptr);

  uint64_t total_bytes = 0;
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    const size_t bytes = 1024 + (static_cast<size_t>(i) * 7919u) % (63 * 1024);
    total_bytes += bytes;
    g_sources.push_back(src + "\\" + name);
    g_names.push_back(std::string("C\\Docs\\") + name);
    if (GetFileAttributesA(g_sources.back().c_str()) == INVALID_FILE_ATTRIBUTES &&
        !write_whole(g_sources.back(), file_text(bytes, static_cast<uint32_t>(i)))) {
      std::fprintf(stderr, "cannot write %s\n", g_sources.back().c_str());
      return 1;
    }
  }
  DeleteFileA(archive.c_str());
  writer_reset(g_writer);
  std::snprintf(g_writer.archive_name, sizeof g_writer.archive_name, "%s", archive.c_str());
  UniqueHFile out(_lcreat(archive.c_str(), 0));
  const member_source source = {next_source, keep_source};
  if (!out || archive_update(g_writer, out, source) != kZipOk) {
    std::fprintf(stderr, "cannot write the archive %s\n", archive.c_str());
    return 1;
  }
  out.reset();

  std::vector<std::wstring> targets;
  std::vector<std::string> copy_targets;
  for (int i = 0; i < files; ++i) {
    const std::string name = g_sources[i].substr(src.size() + 1);
    targets.push_back(wide_of(restored + "\\" + name));
    copy_targets.push_back(copies + "\\" + name);
  }
  const std::wstring wide_archive = wide_of(archive);
  std::vector<double> copy_runs, extract_runs, single_runs;
  for (int r = 0; r < rounds; ++r) {
    double t0 = bench::Now();
    for (int i = 0; i < files; ++i)
      if (!CopyFileA(g_sources[i].c_str(), copy_targets[i].c_str(), FALSE)) return 1;
    copy_runs.push_back(bench::Now() - t0);

    std::vector<ZipRowTarget> rows;
    for (int i = 0; i < files; ++i) rows.push_back({static_cast<uint32_t>(i), -1, targets[i].c_str()});
    t0 = bench::Now();
    int st = extract_rows(wide_archive.c_str(), rows.data(), static_cast<uint32_t>(rows.size()), nullptr, nullptr);
    extract_runs.push_back(bench::Now() - t0);
    for (const ZipRowTarget& row : rows) st = st ? st : row.status;
    if (st != kZipOk) {
      std::fprintf(stderr, "extraction failed: %d\n", st);
      return 1;
    }
    empty_folder(restored);
    const int singles = files < 100 ? files : 100;
    t0 = bench::Now();
    for (int i = 0; i < singles; ++i)
      if (extract_member_at(wide_archive.c_str(), static_cast<uint32_t>(i), targets[i].c_str()) != kZipOk) return 1;
    single_runs.push_back((bench::Now() - t0) / singles);
    empty_folder(restored);
    empty_folder(copies);
  }
  const bench::Spread copy = bench::SpreadOf(copy_runs), extract = bench::SpreadOf(extract_runs),
                      single = bench::SpreadOf(single_runs);
  std::printf("%d files, %.1f MB, %d rounds\n", files, static_cast<double>(total_bytes) / 1e6, rounds);
  bench::PrintSpread("CopyFileA loop", copy, "s", 3);
  bench::PrintSpread("extract_rows, all rows", extract, "s", 3);
  std::printf("%-34s %.0f files/s\n", "extraction", files / extract.median);
  bench::PrintSpread("one row a call (per row)", single, "s", 4);
  std::printf("%-34s %.2f (target >= 0.8)\n", "copy time / extraction time", copy.median / extract.median);
  return 0;
}
