// Code tables, the fixed code, length-limited tree building and the code-length runs.
#include "deflate_trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bit_writer.h"
#include "deflate_inspect.h"

namespace {

class TreesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!trees_ready()) trees_init();
  }
};

TEST_F(TreesTest, LengthAndDistanceTablesMatchTheRfc) {
  for (uint32_t length = 3; length <= 258; length++) {
    int code = length_to_code[length - 3];
    ASSERT_LT(code, 29);
    uint32_t base = inspect::kLengthBase[code];
    uint32_t extra = inspect::kLengthExtra[code];
    EXPECT_GE(length, base) << "length " << length;
    EXPECT_LT(length - base, 1u << extra) << "length " << length;
    EXPECT_EQ(static_cast<uint32_t>(length_base[code]), base - 3) << "code " << code;
    EXPECT_EQ(kExtraLengthBits[code], extra);
  }
  EXPECT_EQ(length_to_code[255], 28) << "258 has its own code";
  EXPECT_EQ(length_to_code[254], 27);
  for (uint32_t dist = 1; dist <= 32768; dist++) {
    int code = dist_code(dist - 1);
    uint32_t base = inspect::kDistBase[code];
    ASSERT_GE(dist, base) << "distance " << dist;
    ASSERT_LT(dist - base, 1u << inspect::kDistExtra[code]) << "distance " << dist;
    ASSERT_EQ(static_cast<uint32_t>(dist_base[code]), base - 1);
  }
}

TEST_F(TreesTest, FixedCodeIsTheRfcOne) {
  struct Case {
    int symbol;
    uint32_t code;  // as RFC 1951 writes it, most significant bit first
    int length;
  };
  const Case cases[] = {{0, 0x30, 8},   {143, 0xBF, 8}, {144, 0x190, 9}, {255, 0x1FF, 9},
                        {256, 0x00, 7}, {279, 0x17, 7}, {280, 0xC0, 8},  {287, 0xC7, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_lit_tree[c.symbol].dl, c.length) << "symbol " << c.symbol;
    EXPECT_EQ(fixed_lit_tree[c.symbol].fc, bits_reverse(c.code, static_cast<uint32_t>(c.length)))
        << "symbol " << c.symbol;
  }
  for (uint32_t d = 0; d < 30; d++) {
    EXPECT_EQ(fixed_dist_tree[d].dl, 5);
    EXPECT_EQ(fixed_dist_tree[d].fc, bits_reverse(d, 5));
  }
}

struct BuiltTree {
  std::vector<tree_node> nodes;
  tree_desc desc;
  block_bits bits{0, 0};
};

BuiltTree build(const std::vector<uint16_t>& freqs, int elems, int max_length) {
  BuiltTree t;
  t.nodes.assign(static_cast<size_t>(2 * elems + 1), tree_node{0, 0});
  for (size_t i = 0; i < freqs.size(); i++) t.nodes[i].fc = freqs[i];
  t.desc = {t.nodes.data(), nullptr, kExtraLenCodeBits, elems, elems, max_length, 0};
  tree_scratch scratch;
  tree_build(scratch, t.desc, t.bits);
  return t;
}

TEST_F(TreesTest, LengthLimitRepairsOverflowOnFibonacciCounts) {
  struct Case {
    int symbols;  // Fibonacci frequencies 1, 1, 2, 3, 5, ...
    int elems;
    int max_length;
  };
  const Case cases[] = {{21, 286, 15}, {22, 286, 15}, {19, 19, 7}, {12, 19, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("symbols " + std::to_string(c.symbols) + ", longest " + std::to_string(c.max_length));
    std::vector<uint16_t> freqs;
    uint32_t a = 1, b = 1;
    for (int i = 0; i < c.symbols; i++) {
      freqs.push_back(static_cast<uint16_t>(a));
      uint32_t next = a + b;
      a = b;
      b = next;
    }
    // The lengths an unlimited code would give exceed the limit in every case.
    ASSERT_GT(c.symbols - 1, c.max_length);
    BuiltTree t = build(freqs, c.elems, c.max_length);
    double kraft = 0;
    int longest = 0;
    int64_t bits = 0;
    std::vector<uint8_t> lengths;
    for (int s = 0; s < c.symbols; s++) {
      int len = t.nodes[static_cast<size_t>(s)].dl;
      ASSERT_GE(len, 1);
      ASSERT_LE(len, c.max_length);
      longest = std::max(longest, len);
      kraft += 1.0 / static_cast<double>(1 << len);
      bits += static_cast<int64_t>(freqs[static_cast<size_t>(s)]) * len;
      lengths.push_back(static_cast<uint8_t>(len));
      if (s > 0 && freqs[static_cast<size_t>(s)] > freqs[static_cast<size_t>(s - 1)]) {
        EXPECT_LE(len, t.nodes[static_cast<size_t>(s - 1)].dl) << "a more frequent symbol got a longer code";
      }
    }
    EXPECT_EQ(longest, c.max_length);
    EXPECT_DOUBLE_EQ(kraft, 1.0) << "the code is complete";
    EXPECT_EQ(t.bits.dyn_bits, bits) << "the size sum follows the repaired lengths";
    EXPECT_EQ(t.desc.max_code, c.symbols - 1);
    // The codes assigned decode as a prefix code.
    inspect::Huffman h;
    std::string error;
    EXPECT_TRUE(h.build(lengths, error)) << error;
  }
}

TEST_F(TreesTest, TiesGoToTheShallowerNodeAndLowerSymbol) {
  // Four equal frequencies: a balanced tree, lengths 2. Frequencies 1, 1, 2: the lone 2 against the
  // inner node of the two 1s (same frequency, greater depth) is taken first, so it sits one level up.
  BuiltTree equal = build({5, 5, 5, 5}, 19, 7);
  for (int s = 0; s < 4; s++) EXPECT_EQ(equal.nodes[static_cast<size_t>(s)].dl, 2) << "symbol " << s;
  BuiltTree t = build({1, 1, 2}, 19, 7);
  EXPECT_EQ(t.nodes[0].dl, 2);
  EXPECT_EQ(t.nodes[1].dl, 2);
  EXPECT_EQ(t.nodes[2].dl, 1);
  // Codes are canonical and bit-reversed: symbol 2 -> 0, symbol 0 -> 10, symbol 1 -> 11.
  EXPECT_EQ(t.nodes[2].fc, 0);
  EXPECT_EQ(t.nodes[0].fc, bits_reverse(2, 2));
  EXPECT_EQ(t.nodes[1].fc, bits_reverse(3, 2));
}

TEST_F(TreesTest, OneOrNoSymbolGetsTwoCodes) {
  struct Case {
    std::vector<uint16_t> freqs;
    int forced_max_code;
    int64_t bits;  // frequency x length, minus 1 per forced symbol
  };
  const Case cases[] = {
      {{}, 1, 0},               // symbols 0 and 1 forced in
      {{0, 0, 0, 0, 7}, 4, 7},  // symbol 0 forced in beside symbol 4
      {{0, 3}, 2, 3},           // symbol 2 forced in beside symbol 1
  };
  for (const Case& c : cases) {
    BuiltTree t = build(c.freqs, 30, 15);
    EXPECT_EQ(t.desc.max_code, c.forced_max_code);
    int codes = 0;
    for (int s = 0; s < 30; s++) {
      if (t.nodes[static_cast<size_t>(s)].dl != 0) {
        EXPECT_EQ(t.nodes[static_cast<size_t>(s)].dl, 1);
        codes++;
      }
    }
    EXPECT_EQ(codes, 2);
    EXPECT_EQ(t.bits.dyn_bits, c.bits);
  }
}

TEST_F(TreesTest, CodeLengthRunsAreCountedByTheRules) {
  struct Case {
    const char* name;
    std::vector<uint16_t> lengths;
    std::vector<std::pair<int, int>> counts;  // code-length symbol, frequency
  };
  const Case cases[] = {
      {"short runs go out one by one", {3, 3, 3, 2, 0, 0}, {{3, 3}, {2, 1}, {0, 2}}},
      {"a length once, then 16", {4, 4, 4, 4, 4, 4, 4}, {{4, 1}, {16, 1}}},
      {"16 repeats continue the same length", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {{5, 1}, {16, 2}}},
      {"three zeros are 17", {0, 0, 0, 1, 1}, {{17, 1}, {1, 2}}},
      {"eleven zeros are 18", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2}, {{18, 1}, {2, 2}}},
      {"139 zeros are 18 and a single 0", std::vector<uint16_t>(139, 0), {{18, 1}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tree_node> tree(c.lengths.size() + 2, tree_node{0, 0});
    for (size_t i = 0; i < c.lengths.size(); i++) tree[i].dl = c.lengths[i];
    std::vector<tree_node> len_tree(2 * kLenSymbols + 1, tree_node{0, 0});
    tree_count_runs(tree.data(), static_cast<int>(c.lengths.size()) - 1, len_tree.data());
    std::vector<int> want(kLenSymbols, 0);
    for (auto [symbol, freq] : c.counts) want[static_cast<size_t>(symbol)] = freq;
    for (int s = 0; s < kLenSymbols; s++)
      EXPECT_EQ(len_tree[static_cast<size_t>(s)].fc, want[static_cast<size_t>(s)]) << "symbol " << s;
  }
}

}  // namespace
