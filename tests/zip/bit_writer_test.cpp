// The bit writer: bit order, alignment, the buffer's flushes, raw writes and failed writes.
#include "bit_writer.h"

#include <gtest/gtest.h>

#include "deflate_test_util.h"
#include "handles.h"

namespace {

class BitWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = testutil::t_path("bits.out");
    out_.reset(_lcreat(path_.c_str(), 0));
    ASSERT_NE(out_.get(), HFILE_ERROR);
    bits_start(w_, out_.get());
  }
  void TearDown() override {
    out_.reset();
    DeleteFileA(path_.c_str());
  }
  std::vector<uint8_t> contents() {
    out_.reset();
    return testutil::read_file(path_);
  }
  std::string path_;
  unique_hfile out_;
  bit_writer& w_ = testutil::state().bits;
};

TEST_F(BitWriterTest, BitsGoOutLowestFirstAndAlignPadsWithZeros) {
  bits_put(w_, 1, 1);
  bits_put(w_, 2, 2);     // 1, 0 1 -> 101 read from bit 0
  bits_put(w_, 0x1F, 5);  // fills the first byte: 11111 101 = 0xFD
  bits_put(w_, 0xABCD, 16);
  bits_put(w_, 0x5, 3);
  bits_align(w_);
  EXPECT_EQ(contents(), (std::vector<uint8_t>{0xFD, 0xCD, 0xAB, 0x05}));
  EXPECT_FALSE(bits_write_failed(w_));
}

TEST_F(BitWriterTest, ManyBitsPassThroughTheBufferUnchanged) {
  // Three and a half buffers' worth of 13-bit values: the buffer is written out several times.
  std::vector<uint8_t> expected;
  uint64_t acc = 0;
  int have = 0;
  for (uint32_t i = 0; i < (kOutBufBytes * 7 / 2) * 8 / 13; i++) {
    uint32_t v = (i * 2654435761u) >> 19;  // 13 bits
    bits_put(w_, v, 13);
    acc |= static_cast<uint64_t>(v) << have;
    have += 13;
    while (have >= 8) {
      expected.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      have -= 8;
    }
  }
  if (have > 0) expected.push_back(static_cast<uint8_t>(acc));
  bits_align(w_);
  EXPECT_EQ(contents(), expected);
}

TEST_F(BitWriterTest, RawWritesAlignFirstAndStoredBlocksCarryTheirLength) {
  const uint8_t data[5] = {'h', 'e', 'l', 'l', 'o'};
  bits_put(w_, 1, 3);
  bits_write_raw(w_, data, 5, true);
  bits_put(w_, 0x3, 2);
  bits_write_raw(w_, data, 2, false);
  EXPECT_EQ(contents(), (std::vector<uint8_t>{0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o', 0x03, 'h', 'e'}));
  EXPECT_FALSE(bits_write_failed(w_));
}

TEST_F(BitWriterTest, FailedWritesAreReported) {
  // A handle open for reading only: every write fails.
  out_.reset();
  out_.reset(_lopen(path_.c_str(), OF_READ));
  ASSERT_NE(out_.get(), HFILE_ERROR);
  bits_start(w_, out_.get());
  bits_put(w_, 0x55, 8);
  EXPECT_FALSE(bits_write_failed(w_)) << "still in the buffer";
  bits_align(w_);
  EXPECT_TRUE(bits_write_failed(w_));
  bits_start(w_, out_.get());
  EXPECT_FALSE(bits_write_failed(w_)) << "the mark is per member";
  const uint8_t data[3] = {1, 2, 3};
  bits_write_raw(w_, data, 3, false);
  EXPECT_TRUE(bits_write_failed(w_));
}

TEST_F(BitWriterTest, OutputAtItsStartCannotBePositioned) {
  EXPECT_FALSE(bits_output_seekable(w_));
  const char byte = 'x';
  _lwrite(out_.get(), &byte, 1);
  EXPECT_TRUE(bits_output_seekable(w_));
  EXPECT_EQ(_llseek(out_.get(), 0, FILE_CURRENT), 1) << "the probe leaves the position where it was";
  EXPECT_FALSE(bits_write_failed(w_));
}

TEST(BitReverse, ReversesTheLowBits) {
  EXPECT_EQ(bits_reverse(0x1, 1), 0x1u);
  EXPECT_EQ(bits_reverse(0x6, 3), 0x3u);
  EXPECT_EQ(bits_reverse(0x30, 8), 0x0Cu);
  EXPECT_EQ(bits_reverse(0x1, 15), 0x4000u);
}

}  // namespace
