#include "crc32.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <emmintrin.h>
#include <wmmintrin.h>
#endif

namespace {

// Table 0 is the standard one entry per byte value; tables 1 to 7 let the loop take eight bytes per
// step (slicing by eight).
struct crc32_tables {
  uint32_t entry[8][256];
  constexpr crc32_tables() : entry() {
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
constexpr crc32_tables kCrc;

uint32_t crc32_add_table(uint32_t c, const uint8_t* p, size_t n) {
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

#if defined(__x86_64__)

// Carry-less multiplication folds 16-byte blocks of the data onto blocks further on, so that the
// bits left to reduce keep their remainder: a block's low half (the first, highest-order 64 bits)
// times x^(d+32) mod P and its high half times x^(d-32) mod P, for blocks d bits apart. Constants
// bit-reflected and shifted left by one, as the reflected multiplication needs.
constexpr uint64_t kFold512Low = 0x154442bd4;   // x^544 mod P
constexpr uint64_t kFold512High = 0x1c6e41596;  // x^480 mod P
constexpr uint64_t kFold128Low = 0x1751997d0;   // x^160 mod P
constexpr uint64_t kFold128High = 0x0ccaa009e;  // x^96 mod P
constexpr size_t kFoldMinBytes = 64;

__attribute__((target("pclmul"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The register folded into the first 16 bytes, every whole 16-byte block folded down to one, whose
// remainder the table then takes; the bytes past the last whole block go through the table too.
__attribute__((target("pclmul"))) uint32_t crc32_add_folded(uint32_t c, const uint8_t* p, size_t n) {
  const __m128i* in = reinterpret_cast<const __m128i*>(p);
  __m128i x0 = _mm_xor_si128(_mm_loadu_si128(in), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x1 = _mm_loadu_si128(in + 1);
  __m128i x2 = _mm_loadu_si128(in + 2);
  __m128i x3 = _mm_loadu_si128(in + 3);
  in += 4;
  n -= 64;
  const __m128i k512 = _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
  while (n >= 64) {
    x0 = fold(x0, k512, _mm_loadu_si128(in));
    x1 = fold(x1, k512, _mm_loadu_si128(in + 1));
    x2 = fold(x2, k512, _mm_loadu_si128(in + 2));
    x3 = fold(x3, k512, _mm_loadu_si128(in + 3));
    in += 4;
    n -= 64;
  }
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
  __m128i x = fold(fold(fold(x0, k128, x1), k128, x2), k128, x3);
  while (n >= 16) {
    x = fold(x, k128, _mm_loadu_si128(in));
    in++;
    n -= 16;
  }
  alignas(16) uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
  c = crc32_add_table(0, last, sizeof last);
  return crc32_add_table(c, reinterpret_cast<const uint8_t*>(in), n);
}

// Asked on the first use rather than at load, so that loading the library stays as it was.
bool has_clmul() {
  static const bool has = [] {
    unsigned eax, ebx, ecx, edx;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_PCLMUL) != 0;
  }();
  return has;
}

#endif

}  // namespace

uint32_t crc32_add(uint32_t c, const uint8_t* p, size_t n) {
#if defined(__x86_64__)
  if (n >= kFoldMinBytes && has_clmul()) return crc32_add_folded(c, p, n);
#endif
  return crc32_add_table(c, p, n);
}
