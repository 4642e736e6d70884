// The Zip CRC-32: the fast paths against a bit-by-bit reference over lengths, offsets and chained calls.
#include "crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "deflate_test_util.h"

namespace {

uint32_t bitwise_add(uint32_t c, const uint8_t* p, size_t n) {
  while (n-- > 0) {
    c ^= *p++;
    for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return c;
}

TEST(Crc32, CheckValueOfTheDigits) {
  const char* digits = "123456789";
  EXPECT_EQ(crc32_value(crc32_add(kCrc32Start, reinterpret_cast<const uint8_t*>(digits), std::strlen(digits))),
            0xCBF43926u);
}

TEST(Crc32, AgreesWithTheBitwiseReference) {
  // Lengths around the 16- and 64-byte steps of the folded path and well past them, at every
  // alignment of a 16-byte block, from registers other than the start value too.
  const std::vector<uint8_t> data = testutil::random_bytes(20000, 5);
  const size_t lengths[] = {0, 1, 7, 8, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 200, 1000, 4097, 19000};
  const uint32_t starts[] = {kCrc32Start, 0, 0x12345678u};
  for (size_t n : lengths) {
    for (size_t offset = 0; offset < 16; offset++) {
      for (uint32_t start : starts) {
        ASSERT_EQ(crc32_add(start, data.data() + offset, n), bitwise_add(start, data.data() + offset, n))
            << "length " << n << ", offset " << offset << ", register " << std::hex << start;
      }
    }
  }
}

TEST(Crc32, PiecesGiveTheCrcOfTheWhole) {
  const std::vector<uint8_t> data = testutil::random_bytes(10000, 6);
  const uint32_t whole = crc32_add(kCrc32Start, data.data(), data.size());
  const size_t cuts[] = {1, 63, 64, 100, 4096, 9999};
  for (size_t cut : cuts) {
    uint32_t c = crc32_add(kCrc32Start, data.data(), cut);
    EXPECT_EQ(crc32_add(c, data.data() + cut, data.size() - cut), whole) << "cut at " << cut;
  }
}

}  // namespace
