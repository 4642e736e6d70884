// The match finder: searches over windows laid out by the tests, checked against the plain walk along
// the three-byte chain.
#include "deflate_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "deflate_test_util.h"

namespace {

using testutil::binary_like;
using testutil::bytes_of;
using testutil::concat;

// The match finder whose window the tests lay out.
match_finder& finder() { return testutil::state().finder; }

// Direct use of match_search over a window laid out by the test.
class MatchSearchTest : public ::testing::Test {
 protected:
  // Puts bytes into the window and inserts positions 0..scan-1 into the chains, as the encoder
  // would have; then looks for a match at scan.
  uint32_t search_at(const std::vector<uint8_t>& bytes, uint32_t scan, uint32_t last_len, bool text_levels = false) {
    match_finder& m = finder();
    m.text_levels = text_levels;
    std::memset(m.hash_heads, 0, sizeof m.hash_heads);
    std::memset(m.prefix_heads, 0, sizeof m.prefix_heads);
    std::memset(m.window_buf, 0, sizeof m.window_buf);
    std::memcpy(m.window_buf, bytes.data(), bytes.size());
    m.chain_cut_len = kLevel9.chain_cut_len;
    m.lazy_limit = kLevel9.lazy_limit;
    m.enough_len = kLevel9.enough_len;
    m.chain_limit = kLevel9.chain_limit;
    m.prefix_on = true;
    m.run_hash = 0;
    m.run_hash = ((m.run_hash << 5) ^ bytes[0]) & 0x7FFF;
    m.run_hash = ((m.run_hash << 5) ^ bytes[1]) & 0x7FFF;
    for (uint32_t p = 0; p < scan; p++) hash_insert(m, p);
    uint32_t head = hash_insert(m, scan);
    m.scan_pos = scan;
    m.last_len = last_len;
    m.found_pos = 0;
    return head == 0 ? 0 : match_search(m, head);
  }
};

// The plain walk along the three-byte chain, byte by byte: what match_search must agree with.
uint32_t reference_search(uint32_t candidate, uint32_t last_len, uint32_t& found_pos) {
  const match_finder& m = finder();
  uint32_t chain = last_len >= 32 ? 1024 : 4096;
  uint32_t best = last_len;
  uint32_t limit = m.scan_pos > 32506 ? m.scan_pos - 32506 : 0;
  const uint8_t* scan = m.window_buf + m.scan_pos;
  do {
    const uint8_t* match = m.window_buf + candidate;
    if (match[best] != scan[best] || match[best - 1] != scan[best - 1] || match[0] != scan[0] || match[1] != scan[1]) {
      continue;
    }
    uint32_t len = 3;
    while (len < 258 && match[len] == scan[len]) len++;
    if (len > best) {
      found_pos = candidate;
      best = len;
      if (len >= 258) break;
    }
  } while ((candidate = m.hash_links[candidate & 0x7FFF]) > limit && --chain != 0);
  return best;
}

TEST_F(MatchSearchTest, AgreesWithThePlainChainWalk) {
  // Inputs with long chains: zeros between short values (like programs), runs, text and noise.
  std::vector<uint8_t> runs;
  std::vector<uint8_t> r = testutil::random_bytes(20000, 91);
  for (size_t i = 0; runs.size() < 60000; i++) runs.insert(runs.end(), 1 + r[i] % 12, r[i] < 200 ? 0 : r[i]);
  // Long runs of a few values, some longer than a match can be, some just around the prefix lengths.
  std::vector<uint8_t> long_runs;
  std::vector<uint8_t> q = testutil::random_bytes(20000, 95);
  for (size_t i = 0; long_runs.size() < 60000; i += 2) {
    size_t len = q[i] < 40 ? 200 + q[i + 1] * 2 : q[i] < 160 ? 1 + q[i + 1] % 24 : 1;
    long_runs.insert(long_runs.end(), len, q[i] < 220 ? 0 : static_cast<uint8_t>(q[i + 1] & 3));
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{"binary", binary_like(60000, 92)},
                        {"runs", runs},
                        {"long runs", long_runs},
                        {"text", testutil::text_bytes(60000, 93)},
                        {"noise of 4 values", [] {
                           std::vector<uint8_t> b = testutil::random_bytes(60000, 94);
                           for (uint8_t& x : b) x &= 3;
                           return b;
                         }()}};
  struct Walk {
    const char* name;
    bool prefix_on;
    bool text_levels;
  };
  const Walk walks[] = {
      {"prefix chains", true, false}, {"text prefix chains", true, true}, {"plain walk", false, false}};
  match_finder& m = finder();
  for (const Case& c : cases) {
    for (const Walk& w : walks) {
      SCOPED_TRACE(std::string(c.name) + ", " + w.name);
      m.prefix_on = w.prefix_on;
      m.text_levels = w.text_levels;
      std::memset(m.hash_heads, 0, sizeof m.hash_heads);
      std::memset(m.prefix_heads, 0, sizeof m.prefix_heads);
      std::memset(m.window_buf, 0, sizeof m.window_buf);
      std::memcpy(m.window_buf, c.bytes.data(), c.bytes.size());
      m.chain_cut_len = kLevel9.chain_cut_len;
      m.enough_len = kLevel9.enough_len;
      m.chain_limit = kLevel9.chain_limit;
      m.run_hash = ((static_cast<uint32_t>(c.bytes[0]) << 5) ^ c.bytes[1]) & 0x7FFF;
      int mismatches = 0;
      for (uint32_t p = 0; p + 300 < c.bytes.size() && mismatches < 5; p++) {
        uint32_t head = hash_insert(m, p);
        if (head == 0) continue;
        m.scan_pos = p;
        for (uint32_t last_len : {2u, 3u, 6u, 13u, 32u, 100u}) {
          if (last_len != 2 && p % 7 != 0) continue;
          m.last_len = last_len;
          m.found_pos = 1;
          uint32_t len = match_search(m, head);
          uint32_t want_pos = 1;
          uint32_t want = reference_search(head, last_len, want_pos);
          if (last_len == 2 && chain_has_three(m, p, head) != (want > 2)) {
            ADD_FAILURE() << "at " << p << ": the quick look disagrees with the walk's " << want;
            mismatches++;
          }
          if (len != want || m.found_pos != want_pos) {
            ADD_FAILURE() << "at " << p << ", last_len " << last_len << ": " << len << " at " << m.found_pos
                          << ", the plain walk gives " << want << " at " << want_pos;
            mismatches++;
          }
        }
      }
    }
  }
}

TEST_F(MatchSearchTest, BudgetEndsInsideARun) {
  // Far back a run of 200 zeros (three-byte chain entries 1..198, whose runs grow from 3 going down);
  // nearer, copies of "0000\x01" (two entries each); the scan position starts 150 zeros. The budget
  // left after the copies reaches only part of the long run: the best match is where it ends.
  struct Case {
    int copies;
    uint32_t last_len;
    uint32_t len;
    uint32_t pos;
  };
  const Case cases[] = {{2000, 2, 98, 103}, {450, 32, 126, 75}};
  for (const Case& c : cases) {
    for (bool text_levels : {false, true}) {
      SCOPED_TRACE("copies " + std::to_string(c.copies) + (text_levels ? ", text levels" : ""));
      std::vector<uint8_t> bytes = concat({bytes_of("#"), std::vector<uint8_t>(200, 0), bytes_of("Z")});
      for (int i = 0; i < c.copies; i++) bytes.insert(bytes.end(), {0, 0, 0, 0, 1});
      bytes.push_back(2);
      uint32_t scan = static_cast<uint32_t>(bytes.size());
      bytes.insert(bytes.end(), 150, 0);
      bytes.push_back('Y');
      EXPECT_EQ(search_at(bytes, scan, c.last_len, text_levels), c.len);
      EXPECT_EQ(finder().found_pos, c.pos);
      uint32_t want_pos = 0;
      EXPECT_EQ(reference_search(finder().hash_links[scan & 0x7FFF], c.last_len, want_pos), c.len);
      EXPECT_EQ(want_pos, c.pos);
    }
  }
}

TEST_F(MatchSearchTest, ChainBudgetIs4096Or1024AfterAMatchOf32) {
  // Far back: "abc" and 40 distinct bytes. Then n copies of "abc" and a junk byte, then the probe.
  std::vector<uint8_t> target = bytes_of("abc");
  for (int i = 0; i < 40; i++) target.push_back(static_cast<uint8_t>(0x80 + i));
  struct Case {
    int junk_copies;
    uint32_t last_len;
    bool finds_target;
  };
  const Case cases[] = {{4094, 2, true},  {4095, 2, true},   {4096, 2, false}, {1023, 31, true},
                        {1023, 32, true}, {1024, 32, false}, {1024, 31, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("copies " + std::to_string(c.junk_copies) + ", last_len " + std::to_string(c.last_len));
    std::vector<uint8_t> bytes = concat({bytes_of("#"), target, bytes_of("$%")});
    for (int i = 0; i < c.junk_copies; i++) {
      bytes.insert(bytes.end(), {'a', 'b', 'c', static_cast<uint8_t>(i & 0x3F)});
    }
    bytes.push_back('&');
    uint32_t scan = static_cast<uint32_t>(bytes.size());
    bytes.insert(bytes.end(), target.begin(), target.end());
    bytes.push_back('!');
    uint32_t len = search_at(bytes, scan, c.last_len);
    if (c.finds_target) {
      EXPECT_EQ(len, 43u);
      EXPECT_EQ(finder().found_pos, 1u);
    } else {
      EXPECT_EQ(len, c.last_len > 3 ? c.last_len : 3u);
    }
  }
}

TEST_F(MatchSearchTest, NearestWinsOnEqualLengthAndLengthStopsAt258) {
  std::vector<uint8_t> bytes = concat({bytes_of("#abcdX"), bytes_of("abcdY"), bytes_of("abcdZ")});
  uint32_t len = search_at(bytes, 11, 2);
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(finder().found_pos, 6u) << "the nearer of two matches of 4";

  std::vector<uint8_t> run(1000, 'q');
  len = search_at(run, 500, 2);
  EXPECT_EQ(len, 258u);
  EXPECT_EQ(finder().found_pos, 499u);
}

TEST_F(MatchSearchTest, OnlyMatchesLongerThanTheLastLengthCount) {
  std::vector<uint8_t> bytes = concat({bytes_of("#abcdefX"), bytes_of("abcdefgY")});
  // A match of 6 exists; with last_len 6 nothing longer is found and the result stays 6.
  EXPECT_EQ(search_at(bytes, 8, 6), 6u);
  EXPECT_EQ(finder().found_pos, 0u) << "found_pos untouched";
  EXPECT_EQ(search_at(bytes, 8, 5), 6u);
  EXPECT_EQ(finder().found_pos, 1u);
}

TEST_F(MatchSearchTest, CandidatesAtOrBelowTheLowerLimitAreNotExamined) {
  // "klmnA" far back, "klmX" 100 back, "klmnB" at the scan position: the far one gives 4 when in reach.
  struct Case {
    uint32_t far_distance;
    uint32_t len;
  };
  const Case cases[] = {{32507, 3}, {32506, 3}, {32505, 4}};
  const uint32_t scan = 33000;
  for (const Case& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.far_distance));
    std::vector<uint8_t> bytes = testutil::random_bytes(40000, 81);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(0x80 | b);
    std::memcpy(&bytes[scan - c.far_distance], "klmnA", 5);
    std::memcpy(&bytes[scan - 100], "klmX", 4);
    std::memcpy(&bytes[scan], "klmnB", 5);
    EXPECT_EQ(search_at(bytes, scan, 2), c.len);
    EXPECT_EQ(finder().found_pos, c.len == 4 ? scan - c.far_distance : scan - 100);
  }
}

}  // namespace
