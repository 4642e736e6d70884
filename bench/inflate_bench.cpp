// Decoder benchmark: every file of a corpus folder encoded once as a member, then all members decoded
// in-process, timed.
//   inflate_bench CORPUS_DIR [ROUNDS] [MEMBER_FILE]
// The corpus has the subfolders text, binary and compressed (see make_deflate_corpus.py). The members
// are written one after the other into MEMBER_FILE, each behind 30 bytes of room as in an archive.
// Each round decodes every member from that file (CRC-32 and count only, nothing written) and, in
// turn with it, reads the same member data with the CRC-32 of the same number of bytes: the floor
// that reading and checking alone cost. Prints MB/s of output per kind and overall: the median of the
// rounds with the lowest and highest.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_measure.h"
#include "corpus_files.h"
#include "crc32.h"
#include "deflate.h"
#include "handles.h"
#include "inflate.h"
#include "member_reader.h"
#include "zip_exports.h"
#include "zip_file_io.h"

namespace {

const char* const kKinds[] = {"text", "binary", "compressed"};
constexpr int kKindCount = 3;
constexpr uint32_t kHeaderRoomBytes = 30;

struct coded_member {
  std::string path;
  int kind;
  uint64_t offset;  // of the member data in the member file
  uint32_t compressed_size;
  uint32_t size;
  uint32_t crc32;
  uint16_t method;
};

struct round_times {
  double seconds[kKindCount + 1] = {};
  double out_bytes[kKindCount + 1] = {};
};

void add(round_times& t, int kind, double s, double bytes) {
  for (int k : {kind, kKindCount}) {
    t.seconds[k] += s;
    t.out_bytes[k] += bytes;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: inflate_bench CORPUS_DIR [ROUNDS] [MEMBER_FILE]\n");
    return 2;
  }
  std::string root = argv[1];
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  std::string member_path = argc > 3 ? argv[3] : root + "\\inflate-members.tmp";

  UniqueHFile out(_lcreat(member_path.c_str(), 0));
  if (!out) {
    std::fprintf(stderr, "cannot create %s\n", member_path.c_str());
    return 1;
  }
  std::vector<coded_member> members;
  uint64_t at = 0;
  for (int k = 0; k < kKindCount; k++) {
    std::vector<std::string> files;
    bench::collect_files(root + "\\" + kKinds[k], files);
    for (const std::string& path : files) {
      UniqueHFile src(_lopen(path.c_str(), OF_READ));
      if (!src) continue;
      char room[kHeaderRoomBytes] = {};
      _lwrite(out.get(), room, sizeof room);
      at += kHeaderRoomBytes;
      coded_member m = {path, k, at, 0, 0, 0, 8};
      uint16_t flags = 0;
      deflate_result coded = deflate_encode(src.get(), out.get(), kDeflateLevel, &m.method, &flags);
      src.reset();
      if (coded.write_failed || coded.read_failed || coded.data_bytes > kMaxMemberBytes ||
          coded.bytes_read > kMaxMemberBytes) {
        std::fprintf(stderr, "cannot encode %s\n", path.c_str());
        return 1;
      }
      uint64_t written = coded.data_bytes;
      m.compressed_size = static_cast<uint32_t>(written);
      m.size = static_cast<uint32_t>(coded.bytes_read);
      m.crc32 = coded.crc32;
      at += written;
      if (!seek_to(out.get(), at)) return 1;
      members.push_back(m);
    }
  }
  out.reset();
  if (members.empty()) {
    std::fprintf(stderr, "no corpus files under %s\n", root.c_str());
    return 1;
  }

  UniqueHFile in(_lopen(member_path.c_str(), OF_READ));
  inflater decoder;
  discard_sink nothing;
  std::vector<uint8_t> buf(1 << 20);
  std::vector<round_times> decode_rounds, floor_rounds;
  for (int r = 0; r < rounds; r++) {
    round_times dec, flo;
    for (const coded_member& m : members) {
      double t0 = bench::Now();
      int st = decode_member_data(in.get(), m.offset, m.compressed_size, m.method, m.crc32, m.size, decoder, nothing);
      double t1 = bench::Now();
      if (st != kZipOk) {
        std::fprintf(stderr, "the member of %s does not decode: status %d\n", m.path.c_str(), st);
        return 1;
      }
      add(dec, m.kind, t1 - t0, m.size);
      // The floor: the same reads, and the CRC-32 of as many bytes as the member gives.
      t0 = bench::Now();
      seek_to(in.get(), m.offset);
      uint32_t left = m.compressed_size, crc = kCrc32Start;
      while (left > 0) {
        uint32_t n = std::min<uint32_t>(left, 64 * 1024);
        if (!read_exact(in.get(), buf.data(), n)) return 1;
        left -= n;
      }
      for (uint32_t done = 0; done < m.size;) {
        uint32_t n = std::min<uint32_t>(m.size - done, static_cast<uint32_t>(buf.size()));
        crc = crc32_add(crc, buf.data(), n);
        done += n;
      }
      t1 = bench::Now();
      add(flo, m.kind, t1 - t0, m.size);
    }
    std::printf("round %d: decode %.1f MB/s, read and CRC alone %.1f MB/s\n", r + 1,
                dec.out_bytes[kKindCount] / 1e6 / dec.seconds[kKindCount],
                flo.out_bytes[kKindCount] / 1e6 / flo.seconds[kKindCount]);
    decode_rounds.push_back(dec);
    floor_rounds.push_back(flo);
  }
  in.reset();
  DeleteFileA(member_path.c_str());

  std::printf("%-11s %7s %9s %8s %10s %10s %10s %12s\n", "kind", "members", "MB out", "ratio", "MB/s med", "MB/s min",
              "MB/s max", "floor MB/s");
  for (int k = 0; k <= kKindCount; k++) {
    size_t count = 0;
    double in_bytes = 0;
    for (const coded_member& m : members) {
      if (k == kKindCount || m.kind == k) {
        count++;
        in_bytes += m.compressed_size;
      }
    }
    if (count == 0) continue;
    std::vector<double> speed, floor;
    for (const round_times& t : decode_rounds) speed.push_back(t.out_bytes[k] / 1e6 / t.seconds[k]);
    for (const round_times& t : floor_rounds) floor.push_back(t.out_bytes[k] / 1e6 / t.seconds[k]);
    bench::Spread s = bench::SpreadOf(speed);
    std::printf("%-11s %7zu %9.1f %8.4f %10.1f %10.1f %10.1f %12.1f\n", k == kKindCount ? "all" : kKinds[k], count,
                decode_rounds[0].out_bytes[k] / 1e6, in_bytes / decode_rounds[0].out_bytes[k], s.median, s.low, s.high,
                bench::SpreadOf(floor).median);
  }
  return 0;
}
