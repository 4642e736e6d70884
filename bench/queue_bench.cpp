// Queueing benchmark: n distinct paths queued with AddFile into an empty pending list, n = 10,000 and
// 100,000, under the default configuration's filters.
//   queue_bench SOURCE_ROOT BACKUP_FOLDER [REPEATS]
// SOURCE_ROOT holds the folders P0000 to P0999 with the files "Report 000000.docx" ... (100 a folder,
// numbered on across the folders; see make_bench_files.py). The same paths are queued twice: as the
// existing files they are, and moved to a drive letter that is not mapped, where the conversion to the
// long form fails at once; the second shows the list's own cost without the platform's file lookups.
// Reports the cost per path at both sizes and their ratio, the long-name conversion alone, and the
// process's private bytes with 100,000 paths pending (Wine's figure for its own process, its anonymous
// resident memory) beside what 100,000 entry buffers of the earlier 260-byte layout take alone: medians of
// the repeats with their spread.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_config.h"
#include "bench_measure.h"
#include "engine.h"
#include "long_name.h"
#include "pending_list.h"

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
constexpr int kFilesPerFolder = 100;

const char* sourceRoot = nullptr;
char unmappedDrive = 0;  // a drive letter without a root folder, or 0 for none

// Path i of the source files; with the unmapped drive's letter in place of the source's drive.
void PathOf(int i, char* path, bool unmapped = false) {
  wsprintfA(path, "%s\\P%04d\\Report %06d.docx", sourceRoot, i / kFilesPerFolder, i);
  if (unmapped) path[0] = unmappedDrive;
}

char FindUnmappedDrive() {
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    const char root[] = {letter, ':', '\\', 0};
    if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) return letter;
  }
  return 0;
}

// Seconds to queue paths 0 to n - 1 into the emptied pending list; -1 when one was not newly queued.
double TimeQueueing(int n, bool unmapped) {
  // The list's index of the previous run is rebuilt at the first queueing after a Clear: pay for
  // that here, outside the timing.
  char path[kPathBytes];
  PendingFiles.Clear();
  wsprintfA(path, "%c:\\reset", unmappedDrive);
  PendingFiles.AddFile(path);
  PendingFiles.Clear();
  int queued = 0;
  const double start = bench::Now();
  for (int i = 0; i < n; ++i) {
    PathOf(i, path, unmapped);
    if (PendingFiles.AddFile(path)) ++queued;
  }
  const double seconds = bench::Now() - start;
  if (queued != n) {
    std::fprintf(stderr, "only %d of %d paths were queued\n", queued, n);
    return -1;
  }
  return seconds;
}

// Seconds for the conversion to the long form alone, which AddFile does first for every path.
double TimeLongNames(int n) {
  char path[kPathBytes];
  const double start = bench::Now();
  for (int i = 0; i < n; ++i) {
    PathOf(i, path);
    MakeLongName(path);
  }
  return bench::Now() - start;
}

// Private MB that 100,000 bare entries of the earlier layout take: a 260-byte heap buffer a path, as
// the pending list kept them before its entries took the exact length of their UTF-16 text; for
// comparison. Freed again afterwards.
double BareEntriesMB(double baseMB) {
  std::vector<char*> entries(kLarge);
  char path[kPathBytes];
  for (int i = 0; i < kLarge; ++i) {
    entries[i] = static_cast<char*>(std::malloc(kPathBytes));
    if (!entries[i]) return -1;
    PathOf(i, path);
    lstrcpynA(entries[i], path, kPathBytes);
  }
  const double grown = bench::OwnFigures().privateMB - baseMB - entries.size() * sizeof(char*) / (1024.0 * 1024.0);
  for (char* entry : entries) std::free(entry);
  return grown;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: queue_bench SOURCE_ROOT BACKUP_FOLDER [REPEATS]\n");
    return 2;
  }
  sourceRoot = argv[1];
  const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  char last[kPathBytes];
  PathOf(kLarge - 1, last);
  if (GetFileAttributesA(last) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "missing source files (%s)\n", last);
    return 1;
  }
  if (!bench::LoadBenchConfiguration(argv[2])) {
    std::fprintf(stderr, "no usable configuration\n");
    return 1;
  }
  ListBusy = false;  // no worker runs: a hold has nothing to wait for

  unmappedDrive = FindUnmappedDrive();
  if (!unmappedDrive) {
    std::fprintf(stderr, "no unmapped drive letter between Q: and Y:\n");
    return 1;
  }

  const bench::ProcessFigures before = bench::OwnFigures();
  const double bareEntriesMB = BareEntriesMB(before.privateMB);
  // [0]: existing files, [1]: the unmapped drive
  std::vector<double> small[2], large[2], longNames, privateMB, workingSetMB;
  for (int r = 0; r < repeats; ++r) {
    for (int unmapped = 0; unmapped < 2; ++unmapped) {
      const double tLarge = TimeQueueing(kLarge, unmapped != 0);
      if (!unmapped) {
        const bench::ProcessFigures full = bench::OwnFigures();
        privateMB.push_back(full.privateMB);
        workingSetMB.push_back(full.workingSetMB);
      }
      const double tSmall = TimeQueueing(kSmall, unmapped != 0);
      if (tLarge < 0 || tSmall < 0) return 1;
      large[unmapped].push_back(tLarge * 1e6 / kLarge);
      small[unmapped].push_back(tSmall * 1e6 / kSmall);
    }
    longNames.push_back(TimeLongNames(kSmall) * 1e6 / kSmall);
    std::printf(
        "run %d: files %.2f / %.2f us/path at 10,000 / 100,000; unmapped drive %.2f / %.2f; "
        "long names %.2f us/path; %.1f MB private\n",
        r + 1, small[0].back(), large[0].back(), small[1].back(), large[1].back(), longNames.back(), privateMB.back());
  }
  PendingFiles.Clear();

  std::printf("\n");
  const char* const kinds[2] = {"existing files", "unmapped drive"};
  for (int k = 0; k < 2; ++k) {
    const bench::Spread s = bench::SpreadOf(small[k]), l = bench::SpreadOf(large[k]);
    std::printf("AddFile, %s (drive %c:)\n", kinds[k], k ? unmappedDrive : sourceRoot[0]);
    bench::PrintSpread("  10,000 paths", s, "us/path", 2);
    bench::PrintSpread("  100,000 paths", l, "us/path", 2);
    std::printf("%-34s %.2f x\n", "  cost ratio 100,000 : 10,000", l.median / s.median);
  }
  bench::PrintSpread("long-name conversion alone", bench::SpreadOf(longNames), "us/path", 2);
  std::printf("%-34s %.1f MB private, %.1f MB working set\n", "before queueing", before.privateMB, before.workingSetMB);
  bench::PrintSpread("private bytes, 100,000 pending", bench::SpreadOf(privateMB), "MB", 1);
  std::printf("%-34s %.1f MB\n", "  grown since before queueing", bench::SpreadOf(privateMB).median - before.privateMB);
  std::printf("%-34s %.1f MB\n", "  100,000 bare 260-byte entries", bareEntriesMB);
  bench::PrintSpread("working set, 100,000 pending", bench::SpreadOf(workingSetMB), "MB", 1);
  std::printf("targets: cost ratio <= 2 x; <= 40 MB private bytes with 100,000 pending\n");
  return 0;
}
