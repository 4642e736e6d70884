#pragma once
// The Deflate match finder: a sliding window over the member's input, hash chains of its three-byte
// and of longer prefixes, and the longest earlier match for a position. How it works and why: the
// opening of deflate_match.cpp.

#include <cstdint>
#include <cstring>

#include "deflate.h"
#include "input_reader.h"

constexpr uint32_t kWindowBytes = 65536;
constexpr uint32_t kHalfWindowBytes = 32768;
constexpr uint32_t kLinkMask = kHalfWindowBytes - 1;  // a position's slot in the link tables
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = 258;
constexpr uint32_t kMinLookahead = kMaxMatch + kMinMatch + 1;        // 262
constexpr uint32_t kMaxDistance = kHalfWindowBytes - kMinLookahead;  // 32506
constexpr uint32_t kSlidePoint = kHalfWindowBytes + kMaxDistance;    // 65274
constexpr uint32_t kHashEntries = 32768;

// The search parameters of a level; level 9 is the only one coded.
struct match_level {
  uint32_t chain_cut_len;  // once the previous match is this long, a quarter of the chain budget
  uint32_t lazy_limit;     // no search at all after a previous match this long
  uint32_t enough_len;     // a match this long ends the search
  uint32_t chain_limit;    // chain budget: candidates examined per search
};
constexpr match_level kLevel9 = {32, kMaxMatch, kMaxMatch, 4096};
// A match comparison reads up to 258 bytes past the scan position, eight at a time, also past the
// window's end.
constexpr uint32_t kWindowSlackBytes = kMaxMatch + 8;

// Beside the chains of three-byte hashes, which decide the result, the finder keeps chains of longer
// prefixes. Once a match of n bytes is in hand, only candidates that share n + 1 bytes can do better,
// and they all lie on the chain of the longest prefix of at most n + 1 bytes: the search walks that
// chain and skips the rest. Each position's rank in its three-byte chain keeps the chain budget exact,
// so the result is that of the plain walk, only found sooner.
constexpr int kMaxPrefixLevels = 5;
// The prefix lengths of one set of levels, shortest first.
struct prefix_level_set {
  int count;
  uint32_t bytes[kMaxPrefixLevels];
};
inline constexpr prefix_level_set kAllPrefixLevels = {5, {4, 6, 8, 12, 16}};
// Every level costs an insertion per position. Text, whose walks find matches of 5 to 20 bytes all
// along, spends less with three levels than two more would save its walks, and below 5 bytes its
// three-byte chains serve as well as a four-byte one; programs spend less with all five.
inline constexpr prefix_level_set kTextPrefixLevels = {3, {5, 8, 16}};
// A member is taken for text when the first kTextProbeBytes of it hold no zero byte.
constexpr uint32_t kTextProbeBytes = 4096;
// Smaller than the three-byte table, so that the insertions stay in the cache; collisions only add
// a few entries that the walk passes over.
constexpr uint32_t kPrefixHashBits = 13;
constexpr uint32_t kPrefixHashEntries = 1u << kPrefixHashBits;
// The prefix chains pay only where the three-byte chains are long. A member starts without them.
// Every kAdaptSpan positions the finder weighs the last span: with the prefix chains kept, it drops
// them when fewer than kPrefixKeepSearches searches used them. Without them, it builds them (over the
// whole reach of the window) as soon as the plain walks of the span took more than kPrefixBuildSteps
// candidates that the prefix chains would have passed by. The result is that of the plain walk either
// way.
constexpr uint32_t kAdaptSpan = 4096;
constexpr uint32_t kPrefixKeepSearches = 32;
constexpr uint32_t kPrefixBuildSteps = 512;

// Window positions fit in 16 bits; 0 marks an empty chain, so position 0 never serves as a source.
struct hash_head {
  uint16_t pos;    // the most recent position inserted with this hash
  uint16_t count;  // insertions with this hash, modulo 65536 (kept beside pos: one cache line)
};

struct match_finder {
  hash_head hash_heads[kHashEntries];
  uint16_t hash_links[kHalfWindowBytes];
  uint16_t chain_rank[kHalfWindowBytes];  // per position: its hash's insertion count when inserted
  uint16_t prefix_heads[kMaxPrefixLevels][kPrefixHashEntries];
  uint16_t prefix_links[kMaxPrefixLevels][kHalfWindowBytes];
  uint32_t run_hash;
  uint32_t scan_pos;
  uint32_t ahead_bytes;
  uint32_t found_pos;
  uint32_t last_len;
  bool input_ended;
  int32_t block_origin;           // negative once the window slid past the block's start
  bool prefix_on;                 // the prefix chains are kept and hold every position within reach
  bool text_levels;               // the chains are those of kTextPrefixLevels, else kAllPrefixLevels
  uint32_t prefix_searches;       // searches of this span that walked a prefix chain
  uint32_t plain_deep_steps;      // candidates the plain walks of this span took with a match of 3 or more in hand
  uint32_t prefix_keep_searches;  // kPrefixKeepSearches and kPrefixBuildSteps, set for each member
  uint32_t prefix_build_steps;
  uint32_t prefix_switches;  // times the prefix chains were dropped or rebuilt in this member
  uint32_t chain_cut_len;
  uint32_t lazy_limit;
  uint32_t enough_len;
  uint32_t chain_limit;
  alignas(8) uint8_t window_buf[kWindowBytes + kWindowSlackBytes];
};

// Prepares the match finder for a new member and reads the first input through read_input, which
// also chooses the member's prefix levels. Level 9 is the only level coded (any other value is coded
// like 9); level 9 sets kFlagLevel9 in *member_flags.
void match_setup(match_finder& m, input_reader& in, int level, uint16_t* member_flags);

// Inserts the three bytes at position p into their hash chain; result the previous chain head.
uint32_t hash_insert(match_finder& m, uint32_t p);

// Weighs the span just ended and keeps, drops or rebuilds the prefix chains; scan is the position
// about to be inserted.
void prefix_adapt(match_finder& m, uint32_t scan);

// Slides the window down by half once scan_pos has reached the slide point, then reads more input.
void window_refill(match_finder& m, input_reader& in);

// With no match in hand, a search finds one only if a candidate within its budget and reach starts
// with the scan position's first three bytes: this tells whether one does, walking the chain from
// candidate as the search would, without its setup. Most positions of data that does not compress
// have none.
inline bool chain_has_three(const match_finder& m, uint32_t scan, uint32_t candidate) {
  const uint8_t* window = m.window_buf;
  uint16_t scan_start, scan_next, match_start, match_next;
  std::memcpy(&scan_start, window + scan, 2);
  std::memcpy(&scan_next, window + scan + 1, 2);
  const uint32_t limit = scan > kMaxDistance ? scan - kMaxDistance : 0;
  uint32_t chain = m.chain_limit;
  do {
    std::memcpy(&match_next, window + candidate + 1, 2);
    std::memcpy(&match_start, window + candidate, 2);
    if (match_next == scan_next && match_start == scan_start) return true;
    candidate = m.hash_links[candidate & kLinkMask];
  } while (candidate > limit && --chain != 0);
  return false;
}

// Longest match for scan_pos along the chain starting at candidate, at least last_len + 1 long to
// count; sets found_pos. Result the best length (last_len when nothing longer was found); it may
// exceed ahead_bytes.
uint32_t match_search(match_finder& m, uint32_t candidate);

// The finder's steps that the parse takes at every position, inlined into its loop.

constexpr uint32_t kHashMask = kHashEntries - 1;
constexpr uint32_t kHashShift = 5;

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t hash_update(uint32_t h, uint8_t c) { return ((h << kHashShift) ^ c) & kHashMask; }

constexpr uint64_t kMix1 = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kMix2 = 0xC2B2AE3D27D4EB4Full;

// kPrefixHashBits-bit hash of the first bytes bytes (4 to 16), given as the 16 bytes lo, hi.
inline uint32_t prefix_hash_of(uint32_t bytes, uint64_t lo, uint64_t hi) {
  uint64_t h;
  if (bytes <= 8) {
    h = (lo << (64 - 8 * bytes)) * kMix1;
  } else {
    h = lo * kMix1 ^ (hi << (128 - 8 * bytes)) * kMix2;
  }
  return static_cast<uint32_t>(h >> (64 - kPrefixHashBits));
}

// Inserts position p, with the rolling hash in run_hash (a local of the caller's loop, or the field).
__attribute__((always_inline)) inline uint32_t insert_at(match_finder& m, uint32_t p, uint32_t& run_hash) {
  run_hash = hash_update(run_hash, m.window_buf[p + 2]);
  hash_head& slot = m.hash_heads[run_hash];
  uint32_t head = slot.pos;
  m.hash_links[p & kLinkMask] = slot.pos;
  slot.pos = static_cast<uint16_t>(p);
  m.chain_rank[p & kLinkMask] = ++slot.count;
  return head;
}

// Inserts position p into the prefix chains.
template <const prefix_level_set& kSet>
__attribute__((always_inline)) inline void insert_prefixes(match_finder& m, uint32_t p) {
  // The prefix hashes, from two loads shared by all levels.
  const uint8_t* bytes = m.window_buf + p;
  const uint64_t lo = load64(bytes);
  const uint64_t hi = load64(bytes + 8);
  const uint32_t link = p & kLinkMask;
  for (int level = 0; level < kSet.count; level++) {
    uint32_t h = prefix_hash_of(kSet.bytes[level], lo, hi);
    m.prefix_links[level][link] = m.prefix_heads[level][h];
    m.prefix_heads[level][h] = static_cast<uint16_t>(p);
  }
}

// match_search for the member's level set kSet (text_levels tells which), for the parse, which is
// compiled once per set.
template <const prefix_level_set& kSet>
uint32_t match_search_with(match_finder& m, uint32_t candidate);
extern template uint32_t match_search_with<kTextPrefixLevels>(match_finder& m, uint32_t candidate);
extern template uint32_t match_search_with<kAllPrefixLevels>(match_finder& m, uint32_t candidate);
