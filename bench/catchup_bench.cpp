// Catch-up scan benchmark: one ScanTree over 100,000 files that are already backed up.
//   catchup_bench SOURCE_ROOT BACKUP_FOLDER [REPEATS]
// SOURCE_ROOT holds the queueing benchmark's 100,000 files; BACKUP_FOLDER a copy of each, as new as
// its file (see run_catchup_bench.sh). Two scans are timed in turns: one looking back to now, where no
// file changed after the moment (the folder listing alone), and one looking back a day, where every
// file changed after it and its copy is looked up and found current. Neither may queue anything.
// Reports files checked per second (median, lowest and highest run) and the private bytes before the
// first and after the last run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_measure.h"
#include "catchup_scan.h"
#include "engine.h"
#include "unicode_text.h"

namespace {

class CountingSink : public ScanSink {
 public:
  bool StopRequested() override { return false; }
  void Progress(uint64_t) override {}
  void Queue(const std::wstring&) override { ++queued; }
  uint64_t queued = 0;
};

FILETIME SecondsAgo(uint64_t seconds) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks =
      ((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) - seconds * 10000000ull;
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(ticks);
  t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: catchup_bench SOURCE_ROOT BACKUP_FOLDER [REPEATS]\n");
    return 2;
  }
  const char* source = argv[1];
  const char* backup = argv[2];
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
  BackupRoot = _strdup(backup);
  CharUpperA(BackupRoot);

  const bench::ProcessFigures before = bench::OwnFigures();
  std::vector<double> unchangedRates, backedUpRates;
  uint64_t files = 0, queued = 0;
  for (int run = 0; run < repeats; ++run) {
    for (int kind = 0; kind < 2; ++kind) {
      CountingSink sink;
      const FILETIME since = kind == 0 ? SecondsAgo(0) : SecondsAgo(86400);
      const double start = bench::Now();
      files = ScanTree(WideFromAnsi(source), since, WideFromAnsi(backup), sink);
      const double seconds = bench::Now() - start;
      queued += sink.queued;
      (kind == 0 ? unchangedRates : backedUpRates).push_back(static_cast<double>(files) / seconds);
    }
  }
  const bench::ProcessFigures after = bench::OwnFigures();
  std::printf("catch-up scan over %llu files, %d runs each, interleaved\n", static_cast<unsigned long long>(files),
              repeats);
  bench::PrintSpread("unchanged since the moment", bench::SpreadOf(unchangedRates), "files/s", 0);
  bench::PrintSpread("changed, copy current", bench::SpreadOf(backedUpRates), "files/s", 0);
  std::printf("%-34s %llu\n", "files queued (must be 0)", static_cast<unsigned long long>(queued));
  std::printf("%-34s %.1f MB before, %.1f MB after\n", "private bytes", before.privateMB, after.privateMB);
  return queued == 0 ? 0 : 1;
}
