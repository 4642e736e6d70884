// Encodes each input file as one member, the way the archive writer drives the encoder.
//   deflate_encode IN OUT [IN OUT ...]
// OUT holds 30 zero bytes (where an archive has the local header) followed by the member data.
// One line per pair on stdout: method, CRC-32 (hex), bytes read, member data bytes, and the
// write-failed and read-failed marks (0 or 1).
#include <windows.h>

#include <cstdio>

#include "deflate.h"
#include "handles.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 != 1) {
    std::fprintf(stderr, "usage: deflate_encode IN OUT [IN OUT ...]\n");
    return 2;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    UniqueHFile src(_lopen(argv[i], OF_READ));
    if (!src) {
      std::fprintf(stderr, "cannot open %s\n", argv[i]);
      return 1;
    }
    UniqueHFile out(_lcreat(argv[i + 1], 0));
    if (!out) {
      std::fprintf(stderr, "cannot create %s\n", argv[i + 1]);
      src.reset();
      return 1;
    }
    char header_room[30] = {};
    _lwrite(out.get(), header_room, sizeof header_room);
    uint16_t method = 8, flags = 0;
    const deflate_result r = deflate_encode(src.get(), out.get(), kDeflateLevel, &method, &flags);
    std::printf("%u %08lx %llu %llu %d %d\n", method, static_cast<unsigned long>(r.crc32),
                static_cast<unsigned long long>(r.bytes_read), static_cast<unsigned long long>(r.data_bytes),
                r.write_failed ? 1 : 0, r.read_failed ? 1 : 0);
    out.reset();
    src.reset();
  }
  return 0;
}
