// Encoder benchmark: every file of a corpus folder encoded as one member, timed in-process.
//   deflate_bench CORPUS_DIR [REPEATS] [OUTPUT_FILE]
// The corpus has the subfolders text, binary and compressed (see make_deflate_corpus.py); files of
// each kind are timed apart. Prints input MB/s and output/input ratio per kind and overall: the
// median over the repeats with the lowest and highest run, beside the figures before the encoder's
// speed work and before its latest round. Also prints a digest of every member's method and data
// (the sum of one hash per member, so the order of the folder listing does not matter): two builds
// whose digests agree wrote the same bytes for the whole corpus.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "deflate.h"
#include "handles.h"

namespace {

struct CorpusFile {
  std::string path;
  int kind;
};

const char* const kKinds[] = {"text", "binary", "compressed"};
constexpr int kKindCount = 3;
// MB/s per kind and overall before the speed work, and before its latest round (text prefix levels,
// 16 KB output buffer, folded CRC-32): medians of interleaved runs on the 15-core development
// machine, under Wine.
constexpr double kBeforeMBps[kKindCount + 1] = {33.2, 20.8, 35.0, 25.6};
constexpr double kPreviousMBps[kKindCount + 1] = {37.0, 22.2, 67.3, 29.6};

// FNV-1a, 64 bits.
constexpr uint64_t kDigestStart = 0xcbf29ce484222325ull;
inline uint64_t digest_add(uint64_t h, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

struct Totals {
  double seconds[kKindCount + 1] = {};
  double in_bytes[kKindCount + 1] = {};
  double out_bytes[kKindCount + 1] = {};
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: deflate_bench CORPUS_DIR [REPEATS] [OUTPUT_FILE]\n");
    return 2;
  }
  std::string root = argv[1];
  int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::string out_path = argc > 3 ? argv[3] : root + "\\bench-output.tmp";

  std::vector<CorpusFile> files;
  for (int k = 0; k < kKindCount; k++) {
    std::vector<std::string> paths;
    bench::collect_files(root + "\\" + kKinds[k], paths);
    for (const std::string& path : paths) files.push_back({path, k});
  }
  if (files.empty()) {
    std::fprintf(stderr, "no corpus files under %s\n", root.c_str());
    return 1;
  }
  UniqueHFile out(_lcreat(out_path.c_str(), 0));
  if (!out) {
    std::fprintf(stderr, "cannot create %s\n", out_path.c_str());
    return 1;
  }

  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  std::vector<Totals> runs;
  std::vector<uint8_t> data;
  uint64_t digest = 0;
  for (int r = 0; r < repeats; r++) {
    Totals t;
    uint64_t run_digest = 0;
    for (const CorpusFile& f : files) {
      UniqueHFile src(_lopen(f.path.c_str(), OF_READ));
      if (!src) continue;
      char header_room[30] = {};
      _llseek(out.get(), 0, FILE_BEGIN);
      _lwrite(out.get(), header_room, sizeof header_room);
      uint16_t method = 8, flags = 0;
      LARGE_INTEGER start, end;
      QueryPerformanceCounter(&start);
      const deflate_result coded = deflate_encode(src.get(), out.get(), kDeflateLevel, &method, &flags);
      QueryPerformanceCounter(&end);
      src.reset();
      if (coded.write_failed || coded.read_failed) {
        std::fprintf(stderr, "failed: %s\n", f.path.c_str());
        return 1;
      }
      data.resize(coded.data_bytes);
      _llseek(out.get(), sizeof header_room, FILE_BEGIN);
      if (!data.empty() && _lread(out.get(), data.data(), static_cast<UINT>(data.size())) != data.size()) {
        std::fprintf(stderr, "cannot read back the member of %s\n", f.path.c_str());
        return 1;
      }
      const uint8_t method_byte = static_cast<uint8_t>(method);
      run_digest += digest_add(digest_add(kDigestStart, &method_byte, 1), data.data(), data.size());
      double s = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart);
      double in = static_cast<double>(coded.bytes_read);
      for (int k : {f.kind, kKindCount}) {
        t.seconds[k] += s;
        t.in_bytes[k] += in;
        t.out_bytes[k] += static_cast<double>(coded.data_bytes);
      }
    }
    std::printf("run %d: %.2f MB/s overall, digest %016llx\n", r + 1,
                t.in_bytes[kKindCount] / 1e6 / t.seconds[kKindCount], static_cast<unsigned long long>(run_digest));
    if (r > 0 && run_digest != digest) {
      std::fprintf(stderr, "the output changed between runs\n");
      return 1;
    }
    digest = run_digest;
    runs.push_back(t);
  }
  out.reset();
  DeleteFileA(out_path.c_str());

  std::printf("%-11s %8s %8s %10s %10s %10s %10s %10s %7s\n", "kind", "files", "MB", "MB/s med", "MB/s min", "MB/s max",
              "before", "previous", "ratio");
  for (int k = 0; k <= kKindCount; k++) {
    size_t count = 0;
    for (const CorpusFile& f : files) count += (k == kKindCount || f.kind == k) ? 1 : 0;
    if (runs[0].in_bytes[k] == 0) continue;
    std::vector<double> speed;
    for (const Totals& t : runs) speed.push_back(t.in_bytes[k] / 1e6 / t.seconds[k]);
    std::printf("%-11s %8zu %8.1f %10.2f %10.2f %10.2f %10.1f %10.1f %7.4f\n", k == kKindCount ? "all" : kKinds[k],
                count, runs[0].in_bytes[k] / 1e6, median(speed), *std::min_element(speed.begin(), speed.end()),
                *std::max_element(speed.begin(), speed.end()), kBeforeMBps[k], kPreviousMBps[k],
                runs[0].out_bytes[k] / runs[0].in_bytes[k]);
  }
  std::printf("digest %016llx\n", static_cast<unsigned long long>(digest));
  return 0;
}
