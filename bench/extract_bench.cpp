// Restore benchmark: every member of one archive extracted to a folder in one call of the row
// extraction, against a bare CopyFileA loop over the same files, in turn in the same run.
//   extract_bench FOLDER [FILES] [ROUNDS]
//   extract_bench FOLDER list [ROUNDS]
// Makes FILES files of 1 to 64 KB of text-like bytes in FOLDER\src (once), packs them into
// FOLDER\bench.zip with the archive writer, and then, each round, copies every file into a fresh
// folder with CopyFileA and extracts every row into another with extract_rows (targets named as the
// copies are). The folders are emptied between rounds, untimed. Prints the median seconds of both with
// their spread, files per second, and the ratio copy / extract (1.0: extraction as fast as copying).
// With a per-row loop (zip_extract_member_at, the directory read again each time) over the first 100
// rows for comparison.
// With "list": the listing alone, of one archive of 200,000 empty members (time and the peak of
// committed memory it adds) and of 365 archives of 3,000 members each (a file's versions across a year
// of daily archives: every archive opened and its directory listed once), archives written byte by byte.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "code_pages.h"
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

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// An archive of that many empty stored members named "C/Docs/Folder<k>/file<i>.txt".
std::string empty_members_archive(int members) {
  std::string local, central;
  for (int i = 0; i < members; ++i) {
    char name[64];
    const int n = std::snprintf(name, sizeof name, "C/Docs/Folder%03d/file%06d.txt", i % 500, i);
    const uint32_t at = static_cast<uint32_t>(local.size());
    put32(local, 0x04034B50);
    put16(local, 10);
    local.append(4, '\0');
    put32(local, 0x5B96A000);
    local.append(12, '\0');
    put16(local, static_cast<uint32_t>(n));
    put16(local, 0);
    local.append(name, static_cast<size_t>(n));
    put32(central, 0x02014B50);
    put16(central, 0x0B14);
    put16(central, 10);
    central.append(4, '\0');
    put32(central, 0x5B96A000);
    central.append(12, '\0');
    put16(central, static_cast<uint32_t>(n));
    central.append(12, '\0');
    put32(central, at);
    central.append(name, static_cast<size_t>(n));
  }
  std::string out = local + central;
  put32(out, 0x06054B50);
  put32(out, 0);
  put16(out, members > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(members));
  put16(out, members > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(members));
  put32(out, static_cast<uint32_t>(central.size()));
  put32(out, static_cast<uint32_t>(local.size()));
  put16(out, 0);
  return out;
}

struct listing_count {
  uint64_t seen = 0;
  SIZE_T most_committed = 0;  // the working set, sampled while the directory is held
};

SIZE_T committed_now() {
  PROCESS_MEMORY_COUNTERS m = {};
  GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
  return m.WorkingSetSize;
}

int32_t WINAPI count_member(const ZipMemberInfo* info, void* context) {
  listing_count* count = static_cast<listing_count*>(context);
  if (count->seen % 10000 == 0) count->most_committed = std::max(count->most_committed, committed_now());
  count->seen += 1 + (info->name[0] == 'x');  // the name is looked at, as a caller's match would
  return 1;
}

int list_figures(const std::string& root, int rounds) {
  CreateDirectoryA(root.c_str(), nullptr);
  const std::string big = root + "\\big.zip";
  // Made once and kept: a run that finds them measures memory without the writing's heap behind it.
  const bool fresh = GetFileAttributesA(big.c_str()) == INVALID_FILE_ATTRIBUTES;
  if (fresh && !write_whole(big, empty_members_archive(200000))) return 1;
  const std::string year = root + "\\year";
  CreateDirectoryA(year.c_str(), nullptr);
  const std::string day = fresh ? empty_members_archive(3000) : std::string();
  std::vector<std::wstring> days;
  for (int d = 0; d < 365; ++d) {
    const std::string path = year + "\\day" + std::to_string(d) + ".zip";
    if (fresh && !write_whole(path, day)) return 1;
    days.push_back(wide_of(path));
  }
  std::vector<double> big_runs, year_runs;
  double added_mb = 0;
  for (int r = 0; r < rounds; ++r) {
    listing_count big_count;
    const SIZE_T before = committed_now();
    double t0 = bench::Now();
    if (list_members(wide_of(big).c_str(), count_member, &big_count) != kZipOk || big_count.seen != 200000) return 1;
    big_runs.push_back(bench::Now() - t0);
    if (big_count.most_committed > before)
      added_mb = std::max(added_mb, static_cast<double>(big_count.most_committed - before) / 1048576.0);
    listing_count year_count;
    t0 = bench::Now();
    for (const std::wstring& d : days)
      if (list_members(d.c_str(), count_member, &year_count) != kZipOk) return 1;
    year_runs.push_back(bench::Now() - t0);
    if (year_count.seen != 365u * 3000u) return 1;
  }
  bench::PrintSpread("list 200,000 members", bench::SpreadOf(big_runs), "s", 3);
  std::printf("%-34s %.1f MB%s\n", "memory held while listing it", added_mb,
              fresh ? " (archives just written: run again for this figure)" : "");
  bench::PrintSpread("list 365 archives x 3,000", bench::SpreadOf(year_runs), "s", 3);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: extract_bench FOLDER [FILES] [ROUNDS]\n");
    return 2;
  }
  const std::string root = argv[1];
  if (argc > 2 && std::strcmp(argv[2], "list") == 0)
    return list_figures(root, argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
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
  ansi_to_wide(archive.c_str(), g_writer.archive_name, MAX_PATH);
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
