// Drain benchmark: 10,000 small files queued, one BackupAll into a fresh backup tree, under the
// default configuration (two versions kept, filters of the configuration program's default).
//   drain_bench SOURCE_ROOT BACKUP_FOLDER [REPEATS]
// SOURCE_ROOT holds the folders P000 to P099 with the files "Note 00000.txt" ... of 1 to 8 KB (100 a
// folder, numbered on across the folders; see make_bench_files.py). Before each run the backup tree of
// the previous one is renamed out of the way (BACKUP_FOLDER-SPENT-nn, beside it), so every drain
// creates its folders anew. Only BackupAll is timed. Reports files/s and MB/s: the median of the
// repeats with the lowest and highest run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backup_writer.h"
#include "bench_config.h"
#include "bench_measure.h"
#include "engine.h"
#include "pending_list.h"
#include "worker.h"
#include "writer_platform.h"

namespace {

constexpr int kFiles = 10000;
constexpr int kFilesPerFolder = 100;

const char* sourceRoot = nullptr;
int errorBoxes = 0;

class CountedErrorBox : public BackupErrorBox {
 public:
  void Show(DWORD code) override {
    if (errorBoxes++ == 0) std::fprintf(stderr, "error box for code %lu\n", code);
  }
};

// Seconds spent in each of the writer's file operations during a drain: the real operations, timed
// (they are the writer's test seam; the behaviour stays the platform's).
struct OperationTimes {
  double copy = 0, move = 0, attributes = 0, other = 0;
};
OperationTimes operationTimes;

template <typename F>
auto Timed(double& total, F call) {
  const double start = bench::Now();
  auto result = call();
  total += bench::Now() - start;
  return result;
}

class TimedPlatform : public WriterPlatform {
 public:
  BOOL CopyNew(const std::wstring& from, const std::wstring& to) override {
    return Timed(operationTimes.copy, [&] { return real_.CopyNew(from, to); });
  }
  BOOL Move(const std::wstring& from, const std::wstring& to, bool replace) override {
    return Timed(operationTimes.move, [&] { return real_.Move(from, to, replace); });
  }
  BOOL Place(const std::wstring& from, const std::wstring& to) override {
    return Timed(operationTimes.move, [&] { return real_.Place(from, to); });
  }
  BOOL Delete(const std::wstring& path) override {
    return Timed(operationTimes.other, [&] { return real_.Delete(path); });
  }
  BOOL SetAttributes(const std::wstring& path, DWORD attributes) override {
    return Timed(operationTimes.attributes, [&] { return real_.SetAttributes(path, attributes); });
  }
  BOOL StampCreated(const std::wstring& path) override {
    return Timed(operationTimes.attributes, [&] { return real_.StampCreated(path); });
  }
  void CompressFolder(const std::wstring& path) override {
    Timed(operationTimes.other, [&] {
      real_.CompressFolder(path);
      return 0;
    });
  }
  void LocalDate(SYSTEMTIME* now) override { real_.LocalDate(now); }

 private:
  WriterPlatform& real_ = WriterPlatform::Real();
};

void PathOf(int i, char* path) { wsprintfA(path, "%s\\P%03d\\Note %05d.txt", sourceRoot, i / kFilesPerFolder, i); }

long long SizeOf(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The copy of source i in the backup tree below folder.
std::string CopyOf(const char* folder, int i) {
  char path[kPathBytes];
  PathOf(i, path);
  return std::string(folder) + "\\" + path[0] + "\\" + (path + 3);
}

// The platform's share: the same files copied by CopyFileA alone into a tree whose folders exist
// already (a drain can be no faster than this), and the cost of one attribute lookup of a file that
// exists and of one that does not (the writer's checks for folders and versions are such lookups),
// and of one unique temporary file made by GetTempFileNameA, as the writer makes one beside each copy.
struct PlatformReference {
  double copyFilesPerSecond = 0;
  double lookupExistingUs = 0;
  double lookupMissingUs = 0;
  double tempFileUs = 0;
};

bool MeasurePlatform(const char* backup, int run, PlatformReference* out) {
  char root[kPathBytes];
  wsprintfA(root, "%s-REFERENCE-%02d", backup, run);
  if (!CreateDirectoryA(root, nullptr)) return false;
  for (int folder = 0; folder * kFilesPerFolder < kFiles; ++folder) {
    char path[kPathBytes];
    wsprintfA(path, "%s\\P%03d", root, folder);
    if (!CreateDirectoryA(path, nullptr)) return false;
  }
  char source[kPathBytes], target[kPathBytes];
  double start = bench::Now();
  for (int i = 0; i < kFiles; ++i) {
    PathOf(i, source);
    wsprintfA(target, "%s\\P%03d\\Note %05d.txt", root, i / kFilesPerFolder, i);
    if (!CopyFileA(source, target, FALSE)) return false;
  }
  out->copyFilesPerSecond = kFiles / (bench::Now() - start);
  start = bench::Now();
  for (int i = 0; i < kFiles; ++i) {
    PathOf(i, source);
    if (GetFileAttributesA(source) == INVALID_FILE_ATTRIBUTES) return false;
  }
  out->lookupExistingUs = (bench::Now() - start) * 1e6 / kFiles;
  start = bench::Now();
  for (int i = 0; i < kFiles; ++i) {
    wsprintfA(target, "%s\\P%03d\\Note %05d01.txt", root, i / kFilesPerFolder, i);
    if (GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES) return false;
  }
  out->lookupMissingUs = (bench::Now() - start) * 1e6 / kFiles;
  start = bench::Now();
  for (int i = 0; i < kFiles; ++i) {
    wsprintfA(target, "%s\\P%03d", root, i / kFilesPerFolder);
    char temp[kPathBytes];
    if (!GetTempFileNameA(target, "cv~", 0, temp)) return false;
  }
  out->tempFileUs = (bench::Now() - start) * 1e6 / kFiles;
  return true;
}

int PendingCount() {
  int n = 0;
  for (int32_t i = 0; i < PendingFiles.count; ++i) n += PendingFiles.items[i] && PendingFiles.items[i][0] ? 1 : 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: drain_bench SOURCE_ROOT BACKUP_FOLDER [REPEATS]\n");
    return 2;
  }
  sourceRoot = argv[1];
  const char* backup = argv[2];
  const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  long long totalBytes = 0;
  for (int i = 0; i < kFiles; ++i) {
    char path[kPathBytes];
    PathOf(i, path);
    const long long size = SizeOf(path);
    if (size < 0) {
      std::fprintf(stderr, "missing source file %s\n", path);
      return 1;
    }
    totalBytes += size;
  }
  if (!bench::LoadBenchConfiguration(backup)) {
    std::fprintf(stderr, "no usable configuration\n");
    return 1;
  }
  CountedErrorBox countedErrorBox;
  SeamOverride<BackupErrorBox> errorBoxOverride(countedErrorBox);
  TimedPlatform timedPlatform;
  SeamOverride<WriterPlatform> platformOverride(timedPlatform);
  ListBusy = false;  // no worker thread: this thread drains

  std::vector<double> filesPerSecond, megabytesPerSecond, copyAlone, lookupExisting, lookupMissing, tempFile;
  std::vector<double> ratio;  // each run's drain over its own CopyFileA loop, measured right after it
  // Microseconds per file: the whole drain, then its copy, moves, attribute settings, other operations.
  std::vector<double> perFile[5];
  for (int r = 0; r < repeats; ++r) {
    if (GetFileAttributesA(backup) != INVALID_FILE_ATTRIBUTES) {
      char spent[kPathBytes];
      wsprintfA(spent, "%s-SPENT-%02d", backup, r);
      if (!MoveFileA(backup, spent)) {
        std::fprintf(stderr, "cannot move the old backup tree to %s (%lu)\n", spent, GetLastError());
        return 1;
      }
    }
    PendingFiles.Clear();
    for (int i = 0; i < kFiles; ++i) {
      char path[kPathBytes];
      PathOf(i, path);
      if (!PendingFiles.AddFile(path)) {
        std::fprintf(stderr, "not queued: %s\n", path);
        return 1;
      }
    }
    errorBoxes = 0;
    operationTimes = OperationTimes();
    const double start = bench::Now();
    PendingFiles.BackupAll();
    const double seconds = bench::Now() - start;
    const double parts[5] = {seconds, operationTimes.copy, operationTimes.move, operationTimes.attributes,
                             operationTimes.other};
    for (int k = 0; k < 5; ++k) perFile[k].push_back(parts[k] * 1e6 / kFiles);

    const int left = PendingCount();
    char first[kPathBytes];
    PathOf(0, first);
    const bool copied = SizeOf(CopyOf(BackupRoot, 0).c_str()) == SizeOf(first) &&
                        SizeOf(CopyOf(BackupRoot, kFiles - 1).c_str()) >= 1024;
    if (left != 0 || errorBoxes != 0 || !copied) {
      std::fprintf(stderr, "run %d: %d entries left pending, %d error boxes, copies %s\n", r + 1, left, errorBoxes,
                   copied ? "present" : "missing");
      return 1;
    }
    filesPerSecond.push_back(kFiles / seconds);
    megabytesPerSecond.push_back(static_cast<double>(totalBytes) / 1e6 / seconds);
    PlatformReference platform;
    if (!MeasurePlatform(backup, r, &platform)) {
      std::fprintf(stderr, "run %d: the platform reference failed (%lu)\n", r + 1, GetLastError());
      return 1;
    }
    copyAlone.push_back(platform.copyFilesPerSecond);
    lookupExisting.push_back(platform.lookupExistingUs);
    lookupMissing.push_back(platform.lookupMissingUs);
    tempFile.push_back(platform.tempFileUs);
    ratio.push_back(filesPerSecond.back() / copyAlone.back());
    std::printf(
        "run %d: %.2f s, %.0f files/s, %.2f MB/s; CopyFileA alone %.0f files/s (%.2f x), lookups %.1f / %.1f us\n",
        r + 1, seconds, filesPerSecond.back(), megabytesPerSecond.back(), copyAlone.back(), ratio.back(),
        lookupExisting.back(), lookupMissing.back());
  }
  PendingFiles.Clear();

  std::printf("\n%d files, %.1f MB, one BackupAll each run into a fresh tree\n", kFiles, totalBytes / 1e6);
  bench::PrintSpread("drain", bench::SpreadOf(filesPerSecond), "files/s", 0);
  bench::PrintSpread("drain", bench::SpreadOf(megabytesPerSecond), "MB/s", 2);
  const char* const partNames[5] = {"  per file, the whole drain", "  in the copy (CopyFileA)",
                                    "  in moves (with the creation stamp)", "  in attribute settings",
                                    "  in deletions, compression"};
  for (int k = 0; k < 5; ++k) bench::PrintSpread(partNames[k], bench::SpreadOf(perFile[k]), "us", 0);
  double named = 0;
  for (int k = 1; k < 5; ++k) named += bench::SpreadOf(perFile[k]).median;
  std::printf("%-34s %.0f us\n", "  elsewhere (lookups, temp file)", bench::SpreadOf(perFile[0]).median - named);
  bench::PrintSpread("CopyFileA alone, folders made", bench::SpreadOf(copyAlone), "files/s", 0);
  bench::PrintSpread("attribute lookup, existing file", bench::SpreadOf(lookupExisting), "us", 1);
  bench::PrintSpread("attribute lookup, missing file", bench::SpreadOf(lookupMissing), "us", 1);
  bench::PrintSpread("GetTempFileNameA, one new file", bench::SpreadOf(tempFile), "us", 1);
  bench::PrintSpread("drain / CopyFileA, each run", bench::SpreadOf(ratio), "x", 2);
  std::printf("target: >= 2,000 files/s, >= 0.8 x CopyFileA alone\n");
  return 0;
}
