#include "crc32.h"

namespace {

// Table 0 is the standard one entry per byte value; tables 1 to 7 let the loop take eight bytes per
// step (slicing by eight).
struct Crc32Tables {
  uint32_t entry[8][256];
  constexpr Crc32Tables() : entry() {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; n++) {
      for (int t = 1; t < 8; t++) entry[t][n] = (entry[t - 1][n] >> 8) ^ entry[0][entry[t - 1][n] & 0xFF];
    }
  }
};
constexpr Crc32Tables kCrc;

}  // namespace

uint32_t crc32_add(uint32_t c, const uint8_t* p, size_t n) {
  while (n >= 8) {
    uint32_t lo = c ^ (static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    uint32_t hi = static_cast<uint32_t>(p[4]) | static_cast<uint32_t>(p[5]) << 8 | static_cast<uint32_t>(p[6]) << 16 |
                  static_cast<uint32_t>(p[7]) << 24;
    c = kCrc.entry[7][lo & 0xFF] ^ kCrc.entry[6][(lo >> 8) & 0xFF] ^ kCrc.entry[5][(lo >> 16) & 0xFF] ^
        kCrc.entry[4][lo >> 24] ^ kCrc.entry[3][hi & 0xFF] ^ kCrc.entry[2][(hi >> 8) & 0xFF] ^
        kCrc.entry[1][(hi >> 16) & 0xFF] ^ kCrc.entry[0][hi >> 24];
    p += 8;
    n -= 8;
  }
  while (n-- > 0) c = kCrc.entry[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return c;
}
