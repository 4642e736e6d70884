// The lazy parse and the whole member: round trips, block structure, match rules, the slide.
#include "deflate_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "deflate_blocks.h"
#include "deflate_inspect.h"
#include "deflate_match.h"
#include "deflate_test_util.h"
#include "handles.h"

namespace {

using testutil::binary_like;
using testutil::bytes_of;
using testutil::concat;
using testutil::Encoded;
using testutil::reference_crc;

// Encodes input and checks what every member must satisfy; returns the decoded structure (empty
// for a member stored whole).
inspect::Stream encode_and_check(const std::vector<uint8_t>& input, Encoded* out = nullptr) {
  Encoded e = testutil::encode(input);
  EXPECT_FALSE(e.write_failed);
  EXPECT_FALSE(e.read_failed);
  EXPECT_EQ(e.flags, 2) << "level 9 sets flag bit 1";
  EXPECT_EQ(e.reported, e.data.size()) << "the result is the member data length";
  EXPECT_EQ(e.bytes_read, input.size());
  EXPECT_EQ(e.crc, reference_crc(input));
  inspect::Stream s;
  if (e.method == 0) {
    EXPECT_EQ(e.data, input) << "a member stored whole is the file itself";
    s.ok = true;
  } else {
    EXPECT_EQ(e.method, 8);
    s = inspect::inflate(e.data);
    EXPECT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.data, input);
    EXPECT_EQ((s.end_bit + 7) / 8, e.data.size()) << "nothing follows the last block";
    for (const inspect::Block& b : s.blocks) {
      for (const inspect::Symbol& sym : b.symbols) {
        if (sym.length != 0) {
          EXPECT_LE(sym.value, 32506u) << "distance beyond the window's reach";
          if (sym.length == 3) {
            EXPECT_LE(sym.value, 4096u) << "far match of 3";
          }
        }
      }
      for (uint8_t l : b.len_code_lengths) EXPECT_LE(l, 7);
    }
  }
  if (out) *out = e;
  return s;
}

// Inputs that take the encoder through all its paths: literal stretches up to and across the
// block's tally checks, refills and slides, the prefix chains kept, dropped and rebuilt, matches of
// every length and distance, and every block form.
std::vector<std::pair<const char*, std::vector<uint8_t>>> pinned_inputs() {
  std::vector<std::pair<const char*, std::vector<uint8_t>>> inputs;
  inputs.push_back({"noise", testutil::random_bytes(200000, 1)});
  inputs.push_back({"small noise, stored whole", testutil::random_bytes(3000, 2)});
  inputs.push_back({"text", testutil::text_bytes(250000, 3)});
  inputs.push_back({"program-like", binary_like(250000, 4)});
  std::vector<uint8_t> values64 = testutil::random_bytes(120000, 5);
  for (uint8_t& b : values64) b &= 0x3F;
  inputs.push_back({"64 values", values64});
  std::vector<uint8_t> runs;
  std::vector<uint8_t> r = testutil::random_bytes(4000, 6);
  for (size_t i = 0; i + 1 < r.size(); i += 2)
    runs.insert(runs.end(), 1 + r[i] * 3u, static_cast<uint8_t>(r[i + 1] & 7));
  inputs.push_back({"runs", runs});
  std::vector<uint8_t> pieces;
  for (uint32_t i = 0; i < 40; i++) {
    std::vector<uint8_t> p = i % 2 ? testutil::text_bytes(2500 + 300 * i, 7 + i) : testutil::random_bytes(4500, 7 + i);
    pieces.insert(pieces.end(), p.begin(), p.end());
  }
  inputs.push_back({"noise and text in turns", pieces});
  // Noise with copies of 3 to 40 bytes from up to 6000 back: candidates inside the literal stretches,
  // matches of 3 too far to be used.
  std::vector<uint8_t> sparse = testutil::random_bytes(150000, 8);
  std::vector<uint8_t> q = testutil::random_bytes(9000, 9);
  for (size_t i = 0; i + 2 < q.size(); i += 3) {
    size_t at = 7000 + i * 15, back = 1 + (q[i] * 256u + q[i + 1]) % 6000, len = 3 + q[i + 2] % 38;
    for (size_t k = 0; k < len && at + k < sparse.size(); k++) sparse[at + k] = sparse[at + k - back];
  }
  inputs.push_back({"noise with sparse copies", sparse});
  // Short noise between long copies: blocks that end early, with the checks inside the noise.
  std::vector<uint8_t> copies = testutil::random_bytes(600, 10);
  std::vector<uint8_t> c = testutil::random_bytes(30000, 11);
  for (size_t i = 0; copies.size() < 300000; i += 3) {
    copies.insert(copies.end(), c.begin() + i % 29000, c.begin() + i % 29000 + 5 + c[i] % 60);
    size_t from = copies.size() - 600 + c[i + 1] % 300;
    for (size_t k = 0; k < 200; k++) copies.push_back(copies[from + k]);
  }
  inputs.push_back({"noise between copies", copies});
  inputs.push_back({"text, then noise", concat({testutil::text_bytes(21000, 12), testutil::random_bytes(180000, 13)})});
  return inputs;
}

// FNV-1a, 64 bits, of the member's method and data.
uint64_t member_digest(const Encoded& e) {
  uint64_t h = 0xcbf29ce484222325ull;
  const uint8_t method = static_cast<uint8_t>(e.method);
  h = (h ^ method) * 0x100000001b3ull;
  for (uint8_t b : e.data) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

TEST(DeflateMember, KnownInputsGiveTheBytesTheyAlwaysGave) {
  // Digests of the member data the encoder has always given these inputs: work on its speed must not
  // change a byte.
  const uint64_t digests[] = {0x9a26626f21d39effull, 0x9672569f346715ccull, 0xa4f70c4ce7dacd18ull,
                              0xe0e809005d3eb649ull, 0x18b632d410162d40ull, 0x1026c79bf39c1dadull,
                              0xab86805347c1cda3ull, 0xa3a3ea227e0176daull, 0x31c76f522959698bull,
                              0xcde1bce22d4cfda7ull};
  const auto inputs = pinned_inputs();
  ASSERT_EQ(inputs.size(), sizeof digests / sizeof digests[0]);
  for (size_t i = 0; i < inputs.size(); i++) {
    SCOPED_TRACE(inputs[i].first);
    Encoded e;
    encode_and_check(inputs[i].second, &e);
    EXPECT_EQ(member_digest(e), digests[i]) << std::hex << member_digest(e);
  }
}

TEST(DeflateMember, RoundTripsAndReportsLengthCrcAndFlags) {
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {'a'}},
      {"two bytes", {0, 0xFF}},
      {"run of one value", std::vector<uint8_t>(300000, 'z')},
      {"random", testutil::random_bytes(100000, 1)},
      {"text", testutil::text_bytes(300000, 2)},
      {"binary", binary_like(200000, 3)},
      {"below the slide point", testutil::text_bytes(65273, 4)},
      {"at the slide point", testutil::text_bytes(65274, 5)},
      {"above the slide point", testutil::text_bytes(65275, 6)},
      {"one window", binary_like(65536, 7)},
      {"one window and one byte", binary_like(65537, 8)},
      {"past the first refill", testutil::text_bytes(65536 + 32768 + 1, 9)},
      {"text then random", concat({testutil::text_bytes(100000, 10), testutil::random_bytes(100000, 11)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    encode_and_check(c.input);
  }
}

TEST(DeflateMember, EmptyAndIncompressibleInputsAreStoredWhole) {
  Encoded e;
  encode_and_check({}, &e);
  EXPECT_EQ(e.method, 0);
  EXPECT_TRUE(e.data.empty());
  encode_and_check(testutil::random_bytes(5000, 21), &e);
  EXPECT_EQ(e.method, 0);
  encode_and_check({'a'}, &e);
  EXPECT_EQ(e.method, 0) << "one byte: 3 bytes coded, 1 stored";
}

TEST(DeflateMember, LongRunIsTwoLiteralsThenMatchesAtDistanceOne) {
  std::vector<uint8_t> input(10000, 'z');
  inspect::Stream s = encode_and_check(input);
  ASSERT_EQ(s.blocks.size(), 1u);
  const auto& sym = s.blocks[0].symbols;
  ASSERT_GE(sym.size(), 3u);
  EXPECT_EQ(sym[0].length, 0u);
  EXPECT_EQ(sym[1].length, 0u);
  for (size_t i = 2; i < sym.size(); i++) {
    EXPECT_EQ(sym[i].value, 1u) << "symbol " << i;
    if (i + 1 < sym.size()) {
      EXPECT_EQ(sym[i].length, 258u) << "symbol " << i;
    }
  }
  EXPECT_EQ(s.blocks[0].type, 2);
}

TEST(DeflateMember, InputShorterThanThreeBytesIsLiterals) {
  // Two bytes after a compressible start would be matched; alone they are literals (here stored).
  Encoded e;
  encode_and_check({'a', 'a'}, &e);
  EXPECT_EQ(e.method, 0);
}

// The symbols coded for the last part of input, where a test puts what it looks at.
std::vector<inspect::Symbol> tail_symbols(const inspect::Stream& s, size_t n) {
  std::vector<inspect::Symbol> all;
  for (const auto& b : s.blocks) all.insert(all.end(), b.symbols.begin(), b.symbols.end());
  if (all.size() < n) return all;
  return std::vector<inspect::Symbol>(all.end() - static_cast<long>(n), all.end());
}

TEST(DeflateMember, MatchOfThreeFartherThan4096IsNotUsed) {
  // Filler from 16 values of 0x80..0x8F; the probe bytes are below 0x80, so only the probe can match.
  std::vector<uint8_t> filler = testutil::random_bytes(5000, 31);
  for (uint8_t& b : filler) b = static_cast<uint8_t>(0x80 | (b & 0x0F));
  for (int length : {3, 4}) {
    SCOPED_TRACE("match of " + std::to_string(length));
    std::vector<uint8_t> probe = bytes_of("\x01\x02\x03\x04");
    probe.resize(static_cast<size_t>(length));
    // The first copy starts at 1: position 0 never serves as a match source.
    std::vector<uint8_t> input =
        concat({bytes_of("\x7E"), probe, bytes_of("\x7F"), filler, probe, bytes_of("\x05\x06")});
    inspect::Stream s = encode_and_check(input);
    std::vector<inspect::Symbol> tail = tail_symbols(s, length == 3 ? 5 : 3);
    if (length == 3) {
      for (size_t i = 0; i < tail.size(); i++) EXPECT_EQ(tail[i].length, 0u) << "symbol " << i;
    } else {
      EXPECT_EQ(tail[0].length, 4u);
      EXPECT_EQ(tail[0].value, 5005u);
    }
  }
}

TEST(DeflateMember, LazyEvaluationTakesTheLongerMatchAtTheNextPosition) {
  std::vector<uint8_t> tail(2000, '.');  // makes the member worth coding
  // At 'a' "abc" matches (3); at 'b' "bcdefg" matches (6): 'a' goes out as a literal.
  std::vector<uint8_t> longer = concat({bytes_of("XabcY1234bcdefgZ5678abcdefgW"), tail});
  inspect::Stream s = encode_and_check(longer);
  ASSERT_EQ(s.blocks.size(), 1u);
  const auto& sym = s.blocks[0].symbols;
  ASSERT_GT(sym.size(), 22u);
  EXPECT_EQ(sym[20].length, 0u);
  EXPECT_EQ(sym[20].value, static_cast<uint32_t>('a'));
  EXPECT_EQ(sym[21].length, 6u);
  EXPECT_EQ(sym[21].value, 12u);

  // At 'a' "abcd" matches (4); at 'b' "bcde" matches (4) too: the earlier match wins.
  std::vector<uint8_t> equal = concat({bytes_of("XabcdY123bcdeZ5678abcdeW"), tail});
  s = encode_and_check(equal);
  const auto& sym2 = s.blocks[0].symbols;
  // Before it: 9 literals, "bcd" matched 7 back (3), then e Z 5 6 7 8.
  ASSERT_GT(sym2.size(), 18u);
  EXPECT_EQ(sym2[9].length, 3u);
  EXPECT_EQ(sym2[16].length, 4u);
  EXPECT_EQ(sym2[16].value, 17u);
  EXPECT_EQ(sym2[17].length, 0u);
  EXPECT_EQ(sym2[17].value, static_cast<uint32_t>('e'));
}

TEST(DeflateMember, SameInputGivesTheSameBytesAfterOtherMembers) {
  std::vector<uint8_t> a = concat({testutil::text_bytes(1000, 41), bytes_of("the end")});
  Encoded first, again;
  encode_and_check(a, &first);
  encode_and_check(binary_like(150000, 42));  // leaves its bytes in the window and chains
  encode_and_check(testutil::text_bytes(70000, 43));
  encode_and_check(a, &again);
  EXPECT_EQ(first.data, again.data);
}

TEST(DeflateMember, ThreadsWithStatesOfTheirOwnGiveTheBytesOfOneThread) {
  // Each thread encodes every input, starting at a different one, so that members of different
  // kinds run side by side; each result must be the one-thread result byte for byte.
  const std::vector<std::vector<uint8_t>> inputs = {testutil::text_bytes(200000, 61), binary_like(150000, 62),
                                                    testutil::random_bytes(90000, 63),
                                                    std::vector<uint8_t>(70000, 'r')};
  std::vector<Encoded> alone;
  for (const auto& input : inputs) alone.push_back(testutil::encode(input));
  constexpr int kThreads = 4;
  std::vector<std::vector<Encoded>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      deflate_state* state = deflate_state_create();
      for (size_t k = 0; k < inputs.size(); k++) {
        size_t i = (k + static_cast<size_t>(t)) % inputs.size();
        Encoded e = testutil::encode(inputs[i], "thread" + std::to_string(t), state);
        seen[t].push_back(e);
      }
      deflate_state_free(state);
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; t++) {
    ASSERT_EQ(seen[t].size(), inputs.size());
    for (size_t k = 0; k < inputs.size(); k++) {
      size_t i = (k + static_cast<size_t>(t)) % inputs.size();
      SCOPED_TRACE("thread " + std::to_string(t) + ", input " + std::to_string(i));
      EXPECT_EQ(seen[t][k].method, alone[i].method);
      EXPECT_EQ(seen[t][k].crc, alone[i].crc);
      EXPECT_TRUE(seen[t][k].data == alone[i].data);
    }
  }
}

TEST(DeflateMember, PrefixChainsKeptDroppedOrRebuiltGiveTheSameBytes) {
  // Stretches that keep the prefix chains (text, program-like bytes) and stretches that drop them
  // (noise), longer than a window so that the chains are rebuilt after slides too.
  const std::vector<uint8_t> input =
      concat({testutil::random_bytes(50000, 71), testutil::text_bytes(90000, 72), testutil::random_bytes(80000, 73),
              binary_like(90000, 74), std::vector<uint8_t>(5000, 'z'), testutil::text_bytes(30000, 75)});
  const std::string in_path = testutil::t_path("adapt.in"), out_path = testutil::t_path("adapt.out");
  ASSERT_TRUE(testutil::write_file(in_path, input));
  struct Mode {
    const char* name;
    uint32_t keep_searches;
    uint32_t build_steps;
    bool text_levels;
  };
  const Mode modes[] = {{"as built", kPrefixKeepSearches, kPrefixBuildSteps, false},
                        {"always kept", 0, 0, false},
                        {"always kept, text levels", 0, 0, true},
                        {"dropped after the first span", UINT32_MAX, UINT32_MAX, false},
                        {"dropped and rebuilt every span", UINT32_MAX, 0, false},
                        {"dropped and rebuilt every span, text levels", UINT32_MAX, 0, true}};
  std::vector<uint8_t> first;
  deflate_state& st = testutil::state();
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    UniqueHFile src(_lopen(in_path.c_str(), OF_READ));
    UniqueHFile out(_lcreat(out_path.c_str(), 0));
    uint16_t method = 8, flags = 0;
    input_begin(st.input, src.get());
    bits_start(st.bits, out.get());
    coder_setup(st.coder, &method);
    match_setup(st.finder, st.input, kDeflateLevel, &flags);
    st.finder.prefix_keep_searches = mode.keep_searches;
    st.finder.prefix_build_steps = mode.build_steps;
    st.finder.text_levels = mode.text_levels;
    deflate_member(st);
    const uint32_t switches = st.finder.prefix_switches;
    src.reset();
    out.reset();
    std::vector<uint8_t> data = testutil::read_file(out_path);
    inspect::Stream s = inspect::inflate(data);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(s.data == input);
    if (first.empty()) {
      EXPECT_GE(switches, 2u) << "the test input drops and rebuilds the chains";
      first = data;
    } else {
      EXPECT_TRUE(data == first) << "the bytes differ from those as built";
    }
    if (mode.build_steps == 0 && mode.keep_searches == UINT32_MAX) {
      EXPECT_GT(switches, 50u);
    }
  }
  DeleteFileA(in_path.c_str());
  DeleteFileA(out_path.c_str());
}

TEST(DeflateMember, TextLevelsOnlyWithoutAZeroByteAmongTheFirst4096) {
  struct Case {
    const char* name;
    size_t zero_at;  // SIZE_MAX: none
    bool text_levels;
  };
  const Case cases[] = {{"no zero byte", SIZE_MAX, true},
                        {"a zero first", 0, false},
                        {"a zero at 4095", 4095, false},
                        {"a zero at 4096", 4096, true}};
  const std::string in_path = testutil::t_path("levels.in");
  deflate_state& st = testutil::state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> input = testutil::text_bytes(9000, 81);
    if (c.zero_at != SIZE_MAX) input[c.zero_at] = 0;
    ASSERT_TRUE(testutil::write_file(in_path, input));
    UniqueHFile src(_lopen(in_path.c_str(), OF_READ));
    uint16_t flags = 0;
    input_begin(st.input, src.get());
    match_setup(st.finder, st.input, kDeflateLevel, &flags);
    EXPECT_EQ(st.finder.text_levels, c.text_levels);
  }
  DeleteFileA(in_path.c_str());
}

TEST(DeflateMember, BlockEndsAt32767SymbolsAndEarlyAtMultiplesOf4096) {
  // Random bytes of 64 values: nearly all literals, coded smaller than stored but not 2:1.
  std::vector<uint8_t> literals = testutil::random_bytes(50000, 51);
  for (uint8_t& b : literals) b &= 0x3F;
  inspect::Stream s = encode_and_check(literals);
  ASSERT_GE(s.blocks.size(), 2u);
  EXPECT_EQ(s.blocks[0].symbols.size(), 32767u);
  EXPECT_FALSE(s.blocks[0].last);

  // Three literals then a run of 258: much better than 2:1 with few matches.
  std::vector<uint8_t> runs;
  std::vector<uint8_t> r = testutil::random_bytes(4000, 52);
  for (size_t i = 0; runs.size() < 500000; i += 3) {
    runs.push_back(r[i % r.size()]);
    runs.push_back(r[(i + 1) % r.size()]);
    runs.push_back(r[(i + 2) % r.size()]);
    runs.insert(runs.end(), 258, r[(i + 2) % r.size()]);
  }
  s = encode_and_check(runs);
  ASSERT_GE(s.blocks.size(), 2u);
  EXPECT_EQ(s.blocks[0].symbols.size() % 4096, 0u) << s.blocks[0].symbols.size();
}

TEST(DeflateMember, StoredBlockInsideAMultiBlockMember) {
  std::vector<uint8_t> input = concat({testutil::text_bytes(60000, 61), testutil::random_bytes(40000, 62)});
  Encoded e;
  inspect::Stream s = encode_and_check(input, &e);
  EXPECT_EQ(e.method, 8);
  bool stored = false;
  for (const auto& b : s.blocks) stored = stored || (b.type == 0);
  EXPECT_TRUE(stored);
  EXPECT_NE(s.blocks[0].type, 0);
}

TEST(DeflateMember, SkewedFrequenciesKeepCodesWithinTheLimits) {
  // Literal counts like Fibonacci numbers, spread so that few matches form.
  std::vector<uint8_t> input;
  uint32_t a = 1, b = 1;
  std::vector<uint8_t> pool;
  for (int sym = 0; sym < 21; sym++) {
    pool.insert(pool.end(), a, static_cast<uint8_t>(sym * 11 + 1));
    uint32_t next = a + b;
    a = b;
    b = next;
  }
  std::vector<uint8_t> order = testutil::random_bytes(pool.size() * 4, 71);
  for (size_t i = pool.size() - 1; i > 0; i--) {
    uint32_t r = (static_cast<uint32_t>(order[4 * i]) << 24 | static_cast<uint32_t>(order[4 * i + 1]) << 16 |
                  static_cast<uint32_t>(order[4 * i + 2]) << 8 | order[4 * i + 3]);
    std::swap(pool[i], pool[r % (i + 1)]);
  }
  inspect::Stream s = encode_and_check(pool);
  ASSERT_FALSE(s.blocks.empty());
  for (const auto& blk : s.blocks) {
    for (uint8_t l : blk.lit_lengths) EXPECT_LE(l, 15);
    for (uint8_t l : blk.dist_lengths) EXPECT_LE(l, 15);
  }
}

TEST(DeflateMember, FailedWritesOfMemberDataAreReported) {
  // The output is open for reading only: the coded blocks (through the buffer) and the member stored
  // whole (a raw write) both fail to reach the file, and the encoder says so.
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
    uint16_t method;
  };
  const Case cases[] = {{"coded", testutil::text_bytes(100000, 101), 8},
                        {"stored whole", testutil::random_bytes(3000, 102), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in_path = testutil::t_path("fail.in"), out_path = testutil::t_path("fail.out");
    ASSERT_TRUE(testutil::write_file(in_path, c.input));
    ASSERT_TRUE(testutil::write_file(out_path, std::vector<uint8_t>(testutil::kPlaceholderBytes, 0)));
    UniqueHFile src(_lopen(in_path.c_str(), OF_READ));
    UniqueHFile out(_lopen(out_path.c_str(), OF_READ));
    _llseek(out.get(), 0, FILE_END);
    uint16_t method = 8, flags = 0;
    const deflate_result r = deflate_encode(src.get(), out.get(), kDeflateLevel, &method, &flags);
    EXPECT_TRUE(r.write_failed);
    EXPECT_FALSE(r.read_failed);
    EXPECT_EQ(method, c.method);
    src.reset();
    out.reset();
    DeleteFileA(in_path.c_str());
    DeleteFileA(out_path.c_str());
  }
}

}  // namespace
