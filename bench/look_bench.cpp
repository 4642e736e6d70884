// Look-by-comparison benchmark.
//   look_bench walk ROOT RECORD_FOLDER [REPEATS]
//     ROOT is a drive of 100,000 files that do not change (see run_look_bench.sh). A first look makes
//     the record; then, in turns, a bare FindFirstFileExW walk of the same tree (large fetches, basic
//     information, the folders' paths built) and a whole look (the record read, every file compared,
//     the new record written). Reports files a second for each, the look's speed as a share of the
//     walk's (median of the pairs) and the files handed over, which must be 0.
//   look_bench memory first|unchanged|replaced RECORD_FOLDER
//     One look over 1,000,000 synthetic files, without a file system: with no record (a first look),
//     against a record of the same files, and against a record of 1,000,000 other paths (the worst
//     case: both sets of keys are held at once). Run each in a process of its own; "unchanged" and
//     "replaced" read the record "first" wrote. Reports the bytes of keys held at the look's peak
//     (when every file is judged, before the new record is merged into its file), the process's private
//     bytes then, and the record's size on disk. MB here are 2^20 bytes, as in every benchmark.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_measure.h"
#include "drive_look.h"
#include "file_time.h"
#include "handles.h"
#include "look_comparison.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

constexpr uint64_t kSyntheticFiles = 1000000;

uint64_t NowTicks() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return TicksOf(now);
}

// The floor: every folder listed, every entry looked at, nothing else.
uint64_t BareWalk(const std::wstring& root) {
  std::vector<std::wstring> folders{root};
  uint64_t files = 0;
  while (!folders.empty()) {
    const std::wstring folder = std::move(folders.back());
    folders.pop_back();
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileExW(WidePath(folder + L"\\*").ForPlatform().c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) continue;
    do {
      const wchar_t* n = found.cFileName;
      if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        folders.push_back(folder + L"\\" + n);
      } else {
        ++files;
      }
    } while (FindNextFileW(search.get(), &found));
  }
  return files;
}

class CountingSink : public LookSink {
 public:
  bool StopRequested() override { return false; }
  void Progress(uint64_t) override {}
  void Changed(const std::wstring&) override { ++changed; }
  uint64_t changed = 0;
};

bool AllInScope(const std::wstring&, LookItem) { return true; }

uint64_t FileBytes(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

int Walk(const std::wstring& root, const std::wstring& recordFolder, int repeats) {
  const std::wstring record = DriveRecordPath(recordFolder, root[0]);
  DeleteFileW(record.c_str());
  CountingSink firstSink;
  double start = bench::Now();
  const LookResult first = LookAndRecord(root, record, AllInScope, firstSink, NowTicks());
  const double firstSeconds = bench::Now() - start;
  if (!first.recordMade) {
    std::fprintf(stderr, "the first look made no record\n");
    return 1;
  }
  std::vector<double> walkRates, lookRates, shares;
  uint64_t files = 0, changed = firstSink.changed, walked = 0;
  const bench::ProcessFigures before = bench::OwnFigures();
  for (int run = 0; run < repeats; ++run) {
    double walkSeconds = 0, lookSeconds = 0;
    for (int turn = 0; turn < 2; ++turn) {
      // Each pair in the other order, so that neither side always meets the warmer cache.
      if ((turn == 0) == (run % 2 == 0)) {
        start = bench::Now();
        walked = BareWalk(root.substr(0, 2));
        walkSeconds = bench::Now() - start;
      } else {
        CountingSink sink;
        start = bench::Now();
        const LookResult look = LookAndRecord(root, record, AllInScope, sink, NowTicks());
        lookSeconds = bench::Now() - start;
        files = look.filesMet;
        changed += sink.changed;
        if (!look.recordMade || !look.notes.empty()) {
          std::fprintf(stderr, "a look did not serve: record %d, %zu notes\n", look.recordMade, look.notes.size());
          return 1;
        }
      }
    }
    walkRates.push_back(static_cast<double>(walked) / walkSeconds);
    lookRates.push_back(static_cast<double>(files) / lookSeconds);
    shares.push_back(walkSeconds / lookSeconds);
  }
  const bench::ProcessFigures after = bench::OwnFigures();
  std::printf("look over %llu files (bare walk: %llu), %d pairs, interleaved\n", static_cast<unsigned long long>(files),
              static_cast<unsigned long long>(walked), repeats);
  std::printf("%-34s %.2f s\n", "first look (makes the record)", firstSeconds);
  bench::PrintSpread("bare FindFirstFileExW walk", bench::SpreadOf(walkRates), "files/s", 0);
  bench::PrintSpread("look, record read and written", bench::SpreadOf(lookRates), "files/s", 0);
  bench::PrintSpread("look's speed / walk's speed", bench::SpreadOf(shares), "x", 2);
  std::printf("%-34s %llu\n", "files handed over (must be 0)", static_cast<unsigned long long>(changed));
  std::printf("%-34s %llu bytes\n", "record on disk", static_cast<unsigned long long>(FileBytes(record)));
  std::printf("%-34s %.1f MB before, %.1f MB after\n", "private bytes", before.privateMB, after.privateMB);
  return changed == 0 ? 0 : 1;
}

// The synthetic files: path hashes and states that a look would compute, distinct for each i.
uint64_t SyntheticPath(uint64_t i, uint64_t set) { return (i + 1) * 0x9e3779b97f4a7c15ull ^ (set << 56); }
FileState SyntheticState(uint64_t i) {
  return FileState{133000000000000000ull + i * 7919, 132000000000000000ull, i % 65536};
}

double MiB(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

int Memory(const std::string& kind, const std::wstring& recordFolder) {
  const std::wstring record = DriveRecordPath(recordFolder, L'S');
  const bench::ProcessFigures before = bench::OwnFigures();
  RecordLoad previous;
  if (kind != "first") {
    previous = LoadDriveRecord(record, NowTicks());
    if (previous.condition != RecordCondition::kWhole || previous.record.size() != kSyntheticFiles) {
      std::fprintf(stderr, "run \"memory first\" before \"memory %s\"\n", kind.c_str());
      return 2;
    }
  }
  const size_t recordBytes = previous.record.MemoryBytes();
  const bool usable = previous.usable();
  LookComparison comparison(std::move(previous.record), usable);
  const uint64_t set = kind == "replaced" ? 1 : 0;
  uint64_t changed = 0;
  for (uint64_t i = 0; i < kSyntheticFiles; ++i) {
    changed += comparison.Judge(SyntheticPath(i, set), SyntheticState(i)) == LookVerdict::kChanged;
  }
  const size_t lookBytes = comparison.MemoryBytes();
  const bench::ProcessFigures during = bench::OwnFigures();
  uint64_t files = 0;
  const std::wstring written = kind == "first" ? record : record + L".next";
  const double start = bench::Now();
  const DWORD error = comparison.FinishInto(written, NowTicks(), false, &files);
  const double seconds = bench::Now() - start;
  const bench::ProcessFigures after = bench::OwnFigures();
  if (error != 0) {
    std::fprintf(stderr, "the record could not be written: %lu\n", error);
    return 1;
  }
  std::printf("memory of a look over %llu synthetic files, %s\n", static_cast<unsigned long long>(kSyntheticFiles),
              kind == "first"       ? "no record (a first look)"
              : kind == "unchanged" ? "against a record of the same files"
                                    : "against a record of as many other paths");
  std::printf("%-34s %.1f MB\n", "record read", MiB(recordBytes));
  std::printf("%-34s %.1f MB\n", "keys held at the peak", MiB(lookBytes));
  std::printf("%-34s %llu\n", "files changed", static_cast<unsigned long long>(changed));
  // Wine's peak figure lags behind the current one, so the figure that counts is read at the peak.
  std::printf("%-34s %.1f MB before, %.1f MB at the peak, %.1f MB after\n", "private bytes", before.privateMB,
              during.privateMB, after.privateMB);
  std::printf("%-34s %.1f MB (%llu files), written in %.3f s\n", "record on disk", MiB(FileBytes(written)),
              static_cast<unsigned long long>(files), seconds);
  if (kind != "first") DeleteFileW(written.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "walk") == 0) {
    return Walk(WideFromUtf8(argv[2]), WideFromUtf8(argv[3]), argc > 4 ? std::atoi(argv[4]) : 5);
  }
  if (argc >= 4 && std::strcmp(argv[1], "memory") == 0) return Memory(argv[2], WideFromUtf8(argv[3]));
  std::fprintf(stderr,
               "usage: look_bench walk ROOT RECORD_FOLDER [REPEATS]\n"
               "       look_bench memory first|unchanged|replaced RECORD_FOLDER\n");
  return 2;
}
