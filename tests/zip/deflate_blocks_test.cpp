// Block ends, block form choice and exact block bits of the block coder.
#include "deflate_blocks.h"

#include <gtest/gtest.h>

#include "bit_writer.h"
#include "deflate_inspect.h"
#include "deflate_test_util.h"
#include "handles.h"

namespace {

// The expected bit string of a hand-computed block, built LSB first like the Deflate stream.
class Bits {
 public:
  void put(uint32_t value, int length) {
    for (int i = 0; i < length; i++) {
      if (count_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() = static_cast<uint8_t>(bytes_.back() | (((value >> i) & 1) << (count_ % 8)));
      count_++;
    }
  }
  // A Huffman code given as written in RFC 1951 (most significant bit first).
  void code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; i--) put((code >> i) & 1, 1);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t count() const { return count_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t count_ = 0;
};

// Drives the block coder directly: literals and matches go in, member data comes out of a file.
class BlockCoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = testutil::t_path("blocks.out");
    out_.reset(_lcreat(path_.c_str(), 0));
    ASSERT_NE(out_.get(), HFILE_ERROR);
    char placeholder[testutil::kPlaceholderBytes] = {};
    _lwrite(out_.get(), placeholder, sizeof placeholder);
    bits_start(w_, out_.get());
    coder_setup(c_, &method_);
  }
  void TearDown() override {
    out_.reset();
    DeleteFileA(path_.c_str());
  }
  std::vector<uint8_t> finish() {
    out_.reset();
    std::vector<uint8_t> all = testutil::read_file(path_);
    return std::vector<uint8_t>(all.begin() + testutil::kPlaceholderBytes, all.end());
  }
  void literals(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) symbol_tally(c_, 0, b, 1);
  }

  std::string path_;
  unique_hfile out_;
  uint16_t method_ = 8;
  bit_writer& w_ = testutil::state().bits;
  block_coder& c_ = testutil::state().coder;
};

TEST_F(BlockCoderTest, FixedBlockOfOneLiteralHasTheRfcBits) {
  symbol_tally(c_, 0, 'a', 1);
  EXPECT_EQ(block_write(c_, w_, nullptr, 1, true), 3u);
  // Last-block bit, type 1, 'a' as 0x30 + 97 in 8 bits, end of block as 7 zero bits, padding.
  EXPECT_EQ(finish(), (std::vector<uint8_t>{0x4B, 0x04, 0x00}));
  EXPECT_EQ(method_, 8);
}

TEST_F(BlockCoderTest, StoredBlockLayout) {
  std::vector<uint8_t> data = testutil::random_bytes(100, 5);
  literals(data);
  EXPECT_EQ(block_write(c_, w_, data.data(), 100, false), 105u);
  EXPECT_EQ(block_write(c_, w_, nullptr, 0, true), 107u);
  std::vector<uint8_t> expected = {0x00, 100, 0x00, 0x9B, 0xFF};
  expected.insert(expected.end(), data.begin(), data.end());
  expected.push_back(0x03);  // an empty last block with the fixed code: 1, 01, then seven 0 bits
  expected.push_back(0x00);
  EXPECT_EQ(finish(), expected);
  EXPECT_EQ(method_, 8) << "not the whole member: it is not the last block";
}

TEST_F(BlockCoderTest, WholeMemberStoredWhenNothingWasWrittenYet) {
  std::vector<uint8_t> data = testutil::random_bytes(100, 6);
  literals(data);
  EXPECT_EQ(block_write(c_, w_, data.data(), 100, true), 100u);
  EXPECT_EQ(finish(), data);
  EXPECT_EQ(method_, 0);
}

TEST_F(BlockCoderTest, WholeMemberStoreNeedsAnOutputThatCanBePositioned) {
  // At the start of the file the output cannot move back one byte: a stored block instead.
  out_.reset();
  out_.reset(_lcreat(path_.c_str(), 0));
  bits_start(w_, out_.get());
  coder_setup(c_, &method_);
  std::vector<uint8_t> data = testutil::random_bytes(100, 6);
  literals(data);
  EXPECT_EQ(block_write(c_, w_, data.data(), 100, true), 105u);
  out_.reset();
  std::vector<uint8_t> all = testutil::read_file(path_);
  ASSERT_EQ(all.size(), 105u);
  EXPECT_EQ(all[0], 0x01) << "stored block, last";
  EXPECT_EQ(method_, 8);
  EXPECT_FALSE(bits_write_failed(w_));
}

TEST_F(BlockCoderTest, DynamicBlockHeaderHasTheHandComputedBits) {
  // 'a' x100, 'b' x50: lengths a 1, b 2, end of block 2; the distance tree gets symbols 0 and 1 forced.
  for (int i = 0; i < 100; i++) symbol_tally(c_, 0, 'a', 1);
  for (int i = 0; i < 50; i++) symbol_tally(c_, 0, 'b', 1);
  EXPECT_EQ(block_write(c_, w_, nullptr, 150, true), 39u);

  Bits e;
  e.put(1, 1);   // last block
  e.put(2, 2);   // dynamic
  e.put(0, 5);   // 257 literal/length codes
  e.put(1, 5);   // 2 distance codes
  e.put(14, 4);  // 18 code-length codes
  // Code-length code lengths in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1: 18 -> 2, 2 -> 2, 1 -> 1.
  const int cl[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1};
  for (int v : cl) e.put(static_cast<uint32_t>(v), 3);
  // Code-length codes: 1 -> 0, 2 -> 10, 18 -> 11.
  auto len18 = [&](int zeros) {
    e.code(3, 2);
    e.put(static_cast<uint32_t>(zeros - 11), 7);
  };
  len18(97);     // symbols 0..96
  e.code(0, 1);  // 'a': 1
  e.code(2, 2);  // 'b': 2
  len18(138);    // 99..236
  len18(19);     // 237..255
  e.code(2, 2);  // end of block: 2
  e.code(0, 1);  // distance 0: 1
  e.code(0, 1);  // distance 1: 1
  for (int i = 0; i < 100; i++) e.code(0, 1);
  for (int i = 0; i < 50; i++) e.code(2, 2);
  e.code(3, 2);
  EXPECT_EQ(e.count(), 307u);
  EXPECT_EQ(finish(), e.bytes());
}

TEST_F(BlockCoderTest, FixedCodeWinsATie) {
  // Text literals: the block's own code overtakes the fixed code somewhere; find a length where the
  // sizes in bytes are equal and check that the fixed code is used there.
  std::vector<uint8_t> text = testutil::text_bytes(4000, 3);
  bool found = false;
  for (size_t n = 1; n < text.size() && !found; n++) {
    coder_setup(c_, &method_);
    literals(std::vector<uint8_t>(text.begin(), text.begin() + static_cast<long>(n)));
    bits_start(w_, out_.get());
    _llseek(out_.get(), testutil::kPlaceholderBytes, FILE_BEGIN);
    block_write(c_, w_, nullptr, static_cast<uint32_t>(n), true);
    if (c_.last_dyn_bytes == c_.last_fixed_bytes) {
      found = true;
      SCOPED_TRACE("literals: " + std::to_string(n));
      std::vector<uint8_t> data = finish();
      data.resize(c_.last_fixed_bytes);
      inspect::Stream s = inspect::inflate(data);
      ASSERT_TRUE(s.ok) << s.error;
      ASSERT_EQ(s.blocks.size(), 1u);
      EXPECT_EQ(s.blocks[0].type, 1);
      EXPECT_EQ(s.data, std::vector<uint8_t>(text.begin(), text.begin() + static_cast<long>(n)));
    }
  }
  EXPECT_TRUE(found) << "no literal count gave equal sizes";
}

TEST_F(BlockCoderTest, BlockFormFollowsTheSizes) {
  // For a table of blocks: the form chosen is the one the sizes prescribe.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"random", testutil::random_bytes(3000, 9)},
                             {"text", testutil::text_bytes(3000, 4)},
                             {"two values", std::vector<uint8_t>(2000, 'x')},
                             {"short text", testutil::text_bytes(40, 2)}};
  cases[2].bytes[1000] = 'y';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_.reset();
    out_.reset(_lcreat(path_.c_str(), 0));
    char placeholder[testutil::kPlaceholderBytes] = {};
    _lwrite(out_.get(), placeholder, sizeof placeholder);
    bits_start(w_, out_.get());
    coder_setup(c_, &method_);
    symbol_tally(c_, 0, 0, 1);  // one literal first, flushed on its own, so that the test block is not whole
    block_write(c_, w_, nullptr, 1, false);
    literals(c.bytes);
    uint32_t n = static_cast<uint32_t>(c.bytes.size());
    block_write(c_, w_, c.bytes.data(), n, true);
    uint64_t chosen = std::min(c_.last_dyn_bytes, c_.last_fixed_bytes);
    std::vector<uint8_t> data = finish();
    inspect::Stream s = inspect::inflate(data);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.blocks.size(), 2u);
    int expected = n + 4 <= chosen ? 0 : c_.last_fixed_bytes <= c_.last_dyn_bytes ? 1 : 2;
    EXPECT_EQ(s.blocks[1].type, expected);
    std::vector<uint8_t> want = c.bytes;
    want.insert(want.begin(), uint8_t{0});
    EXPECT_EQ(s.data, want);
  }
}

TEST_F(BlockCoderTest, BlockEndsAfter32767Symbols) {
  for (uint32_t i = 1; i < kSymBufEntries - 1; i++) {
    ASSERT_FALSE(symbol_tally(c_, 0, i & 0xFF, i)) << "symbol " << i;
  }
  EXPECT_TRUE(symbol_tally(c_, 0, 1, kSymBufEntries - 1));
}

TEST_F(BlockCoderTest, MatchesCountTowardsTheSymbolLimit) {
  for (uint32_t i = 1; i < kSymBufEntries - 1; i++) {
    // distance 1, length 3: the estimate is tiny but matches are more than half of the symbols
    ASSERT_FALSE(symbol_tally(c_, 1, 0, 3 * i)) << "symbol " << i;
  }
  EXPECT_TRUE(symbol_tally(c_, 1, 0, 3 * (kSymBufEntries - 1)));
}

TEST_F(BlockCoderTest, EarlyEndAtMultiplesOf4096) {
  struct Case {
    const char* name;
    int64_t input_per_symbol;
    bool match_every_other;  // half of the symbols matches: not fewer than half
    bool ends_at_4096;
  };
  const Case cases[] = {
      {"literals covering 3 bytes each", 3, false, true},
      {"literals covering 2 bytes each", 2, false, false},  // estimate 4096 is not below 8192 / 2
      {"half of the symbols are matches", 100, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    coder_setup(c_, &method_);
    bool ended_early = false;
    for (uint32_t i = 1; i <= 4096; i++) {
      bool is_match = c.match_every_other && (i % 2 == 0);
      bool flush = symbol_tally(c_, is_match ? 1 : 0, 'q', c.input_per_symbol * i);
      if (i < 4096) {
        ASSERT_FALSE(flush) << "symbol " << i;
      } else {
        ended_early = flush;
      }
    }
    EXPECT_EQ(ended_early, c.ends_at_4096);
  }
}

TEST_F(BlockCoderTest, EarlyEndCountsDistanceExtraBits) {
  // 4096 symbols, 2047 of them matches at distance 32768 (code 29: 5 + 13 bits each): the estimate
  // is (8 * 4096 + 2047 * 18) / 8 = 8701 bytes, so 17402 input bytes do not end it and 17404 do.
  for (int64_t input : {int64_t{17402}, int64_t{17404}}) {
    coder_setup(c_, &method_);
    bool flush = false;
    for (uint32_t i = 1; i <= 4096; i++) flush = symbol_tally(c_, i % 2 == 0 && i < 4096 ? 32768 : 0, 0, input);
    EXPECT_EQ(flush, input == 17404) << "input " << input;
  }
}

}  // namespace
