// The Deflate match finder: for each position of a member's input, the longest earlier match within
// reach, found along hash chains. The lazy parse (deflate_parse.cpp) asks for matches and decides
// between a literal and a match; this file only finds them.
//
// How a search works
// ------------------
// The window holds 64 KiB of input; positions are 16 bits, and 0 marks an empty chain. Every position
// goes into the chain of its first three bytes (hash_heads, hash_links). A search walks that chain
// from the newest entry down, at most chain_limit candidates (a quarter of them once the previous
// match is chain_cut_len long) and no farther back than kMaxDistance, and keeps the first longest
// match. That walk, the plain walk, defines the result: all that follows only finds it sooner.
//
// Prefix levels
// -------------
// On a long chain most candidates share the three bytes but fall short of the match in hand. So the
// finder also keeps chains of longer prefixes, one per level, on the hash of the first 4, 6, 8, 12
// or 16 bytes (prefix_heads, prefix_links). Once a match of n bytes is in hand, only a candidate that
// shares n + 1 bytes can do better, and every such candidate lies on the chain of the longest level
// of at most n + 1 bytes: the walk goes on along that chain and skips the rest. Three rules keep the
// result that of the plain walk:
//  (1) A prefix chain holds every position within reach, or it is not used: the chains are built
//      over the whole reach when they are taken up, and every insertion goes into them while they
//      are kept.
//  (2) Entries of a prefix chain that do not share the first three bytes are collisions of the
//      longer hash and are passed over; the others are the three-byte chain's entries, in its order.
//  (3) Each position keeps its rank in its three-byte chain (chain_rank, its hash's insertion count).
//      The difference of two ranks is the number of candidates the plain walk takes from one to the
//      other, so the chain budget ends at the same candidate.
// A run of one byte value is the hard case of every chain: each earlier position of such a run is on
// it, one apart. The walk weighs such a stretch at once, from the lengths of the two runs.
//
// Why these levels
// ----------------
// Every level costs an insertion per position: two scattered table writes. Text, whose walks find
// matches of 5 to 20 bytes all along, spends less with three levels (5, 8 and 16 bytes) than two more
// would save it, and below 5 bytes its three-byte chains serve as well as a four-byte one; programs
// and other binary data spend less with all five. A member whose first kTextProbeBytes hold no zero
// byte is taken for text. The prefix tables are smaller than the three-byte one, so that their
// insertions stay in the cache; their collisions only add entries that the walk passes over. Measured
// and dropped: other sets for text (4, 8, 16; 5, 8, 14; 5, 12 and more) and for programs (5, 6, 8, 12,
// 16; 4, 5, 8, 12, 16), larger tables (more cache misses than the collisions they save), and filling a
// level only once a walk needs it (text needs every level all along, and the fills in the search's
// path cost more than they saved).
//
// When they are kept
// ------------------
// The prefix chains pay only where the three-byte chains are long, and a member starts without them.
// Every kAdaptSpan positions prefix_adapt weighs the span just ended: chains kept but used by fewer
// than kPrefixKeepSearches searches are dropped; chains not kept are built as soon as the plain walks
// took more than kPrefixBuildSteps candidates that a prefix chain would have passed by.
//
// Threads
// -------
// A finder belongs to one encoder state, and each thread that encodes has a state of its own: nothing
// here is shared but constant tables.
#include "deflate_match.h"

#include <cstring>

namespace {

inline uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t prefix_hash(uint32_t bytes, const uint8_t* p) {
  return prefix_hash_of(bytes, load64(p), load64(p + 8));
}

// Per best length, the prefix level whose chain holds every candidate longer than best: the longest
// prefix of at most best + 1 bytes; -1 for the three-byte chain itself.
template <const prefix_level_set& kSet>
struct level_table {
  int8_t level[kMaxMatch + 1];
  constexpr level_table() : level() {
    for (uint32_t best = 0; best <= kMaxMatch; best++) {
      int l = -1;
      while (l + 1 < kSet.count && kSet.bytes[l + 1] <= best + 1) l++;
      level[best] = static_cast<int8_t>(l);
    }
  }
};
template <const prefix_level_set& kSet>
constexpr level_table<kSet> kLevelFor;

template <const prefix_level_set& kSet>
inline int level_for(uint32_t best) {
  return kLevelFor<kSet>.level[best];
}

// True when none of the first bytes of data is zero, eight at a time.
bool looks_like_text(const uint8_t* data, uint32_t length) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  uint32_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const uint64_t v = load64(data + i);
    if (((v - kOnes) & ~v & (kOnes << 7)) != 0) return false;
  }
  for (; i < length; i++) {
    if (data[i] == 0) return false;
  }
  return true;
}

// Slide a chain entry with the window: positions of the lower half fall out of the chains.
inline uint16_t slid(uint16_t v) { return v >= kHalfWindowBytes ? static_cast<uint16_t>(v - kHalfWindowBytes) : 0; }

}  // namespace

void match_setup(match_finder& m, input_reader& in, int level, uint16_t* member_flags) {
  std::memset(m.hash_heads, 0, sizeof m.hash_heads);
  // Every level is coded like level 9.
  m.chain_cut_len = kLevel9.chain_cut_len;
  m.lazy_limit = kLevel9.lazy_limit;
  m.enough_len = kLevel9.enough_len;
  m.chain_limit = kLevel9.chain_limit;
  if (level == kDeflateLevel) *member_flags = static_cast<uint16_t>(*member_flags | kFlagLevel9);
  m.scan_pos = 0;
  m.block_origin = 0;
  m.found_pos = 0;
  m.last_len = 0;
  // A member starts without the prefix chains; they are built as soon as the walks get long.
  m.prefix_on = false;
  m.prefix_searches = 0;
  m.plain_deep_steps = 0;
  m.prefix_keep_searches = kPrefixKeepSearches;
  m.prefix_build_steps = kPrefixBuildSteps;
  m.prefix_switches = 0;

  uint32_t got = read_input(in, m.window_buf, kWindowBytes);
  m.text_levels = looks_like_text(m.window_buf, got < kTextProbeBytes ? got : kTextProbeBytes);
  // Bytes past the input are read by comparisons near its end; they must not depend on earlier members.
  std::memset(m.window_buf + got, 0, kWindowBytes - got);
  if (got == 0) {
    m.input_ended = true;
    m.ahead_bytes = 0;
    return;
  }
  m.input_ended = false;
  m.ahead_bytes = got;
  while (m.ahead_bytes < kMinLookahead && !m.input_ended) window_refill(m, in);

  m.run_hash = 0;
  m.run_hash = hash_update(m.run_hash, m.window_buf[0]);
  m.run_hash = hash_update(m.run_hash, m.window_buf[1]);
}

uint32_t hash_insert(match_finder& m, uint32_t p) {
  uint32_t head = insert_at(m, p, m.run_hash);
  if (m.prefix_on) {
    if (m.text_levels) {
      insert_prefixes<kTextPrefixLevels>(m, p);
    } else {
      insert_prefixes<kAllPrefixLevels>(m, p);
    }
  }
  return head;
}

namespace {

template <const prefix_level_set& kSet>
void prefix_adapt_with(match_finder& m, uint32_t scan) {
  if (m.prefix_on) {
    if (m.prefix_searches < m.prefix_keep_searches) {
      m.prefix_on = false;
      m.prefix_switches++;
    }
  } else if (m.plain_deep_steps > m.prefix_build_steps) {
    // Every position a search from scan on can reach goes back in, oldest first.
    std::memset(m.prefix_heads, 0, sizeof m.prefix_heads[0] * kSet.count);
    for (uint32_t p = scan > kMaxDistance ? scan - kMaxDistance : 0; p < scan; p++) insert_prefixes<kSet>(m, p);
    m.prefix_on = true;
    m.prefix_switches++;
  }
  m.prefix_searches = 0;
  m.plain_deep_steps = 0;
}

}  // namespace

void prefix_adapt(match_finder& m, uint32_t scan) {
  if (m.text_levels) {
    prefix_adapt_with<kTextPrefixLevels>(m, scan);
  } else {
    prefix_adapt_with<kAllPrefixLevels>(m, scan);
  }
}

void window_refill(match_finder& m, input_reader& in) {
  uint32_t free_bytes = kWindowBytes - m.ahead_bytes - m.scan_pos;
  if (m.scan_pos >= kSlidePoint) {
    std::memcpy(m.window_buf, m.window_buf + kHalfWindowBytes, kHalfWindowBytes);
    m.found_pos -= kHalfWindowBytes;
    m.scan_pos -= kHalfWindowBytes;
    m.block_origin -= static_cast<int32_t>(kHalfWindowBytes);
    for (uint32_t i = 0; i < kHashEntries; i++) m.hash_heads[i].pos = slid(m.hash_heads[i].pos);
    for (uint32_t i = 0; i < kHalfWindowBytes; i++) m.hash_links[i] = slid(m.hash_links[i]);
    const int levels = !m.prefix_on ? 0 : m.text_levels ? kTextPrefixLevels.count : kAllPrefixLevels.count;
    for (int level = 0; level < levels; level++) {
      for (uint32_t i = 0; i < kPrefixHashEntries; i++) m.prefix_heads[level][i] = slid(m.prefix_heads[level][i]);
      for (uint32_t i = 0; i < kHalfWindowBytes; i++) m.prefix_links[level][i] = slid(m.prefix_links[level][i]);
    }
    free_bytes += kHalfWindowBytes;
  }
  if (m.input_ended) return;
  uint32_t got = read_input(in, m.window_buf + m.scan_pos + m.ahead_bytes, free_bytes);
  if (got == 0) {
    m.input_ended = true;
  } else {
    m.ahead_bytes += got;
  }
}

namespace {

// Bytes equal from offset 3 on (offsets 0 to 2 are known to be equal), at most up to kMaxMatch.
inline uint32_t match_length(const uint8_t* scan, const uint8_t* match) {
  uint32_t len = kMinMatch;
  for (;;) {
    uint64_t diff = load64(scan + len) ^ load64(match + len);
    if (diff != 0) {
      len += static_cast<uint32_t>(__builtin_ctzll(diff)) >> 3;
      break;
    }
    len += 8;
    if (len > kMaxMatch) break;
  }
  return len > kMaxMatch ? kMaxMatch : len;
}

// Bytes equal from offset from on, up to kMaxMatch in all.
inline uint32_t match_length_from(const uint8_t* scan, const uint8_t* match, uint32_t from) {
  uint32_t len = from;
  while (len < kMaxMatch) {
    uint64_t diff = load64(scan + len) ^ load64(match + len);
    if (diff != 0) {
      len += static_cast<uint32_t>(__builtin_ctzll(diff)) >> 3;
      break;
    }
    len += 8;
  }
  return len > kMaxMatch ? kMaxMatch : len;
}

// How many bytes from p on equal the byte repeated in pattern, counted up to at least cap.
inline uint32_t run_forward(const uint8_t* p, uint64_t pattern, uint32_t cap) {
  uint32_t n = 0;
  for (;;) {
    uint64_t diff = load64(p + n) ^ pattern;
    if (diff != 0) return n + (static_cast<uint32_t>(__builtin_ctzll(diff)) >> 3);
    n += 8;
    if (n >= cap) return n;
  }
}

// The lowest position q >= low such that the window holds the repeated byte from q to top.
inline uint32_t run_start(const uint8_t* window, uint32_t top, uint32_t low, uint64_t pattern) {
  uint32_t q = top;
  while (q - low >= 8) {
    uint64_t diff = load64(window + q - 8) ^ pattern;
    if (diff != 0) return q - (static_cast<uint32_t>(__builtin_clzll(diff)) >> 3);
    q -= 8;
  }
  while (q > low && window[q - 1] == static_cast<uint8_t>(pattern)) q--;
  return q;
}

// The first entry below candidate on the scan position's chain of the given prefix level.
template <const prefix_level_set& kSet>
inline uint32_t prefix_next(const match_finder& m, int level, uint32_t candidate, uint32_t limit) {
  const uint16_t* links = m.prefix_links[level];
  const uint32_t bytes = kSet.bytes[level];
  if (prefix_hash(bytes, m.window_buf + candidate) == prefix_hash(bytes, m.window_buf + m.scan_pos)) {
    return links[candidate & kLinkMask];
  }
  // The candidate is not on that chain: walk it from the scan position's head down past the candidate.
  uint32_t e = links[m.scan_pos & kLinkMask];  // the scan position's predecessor on that chain
  while (e >= candidate && e > limit) e = links[e & kLinkMask];
  return e;
}

}  // namespace

template <const prefix_level_set& kSet>
uint32_t match_search_with(match_finder& m, uint32_t candidate) {
  uint32_t chain = m.chain_limit;
  if (m.last_len >= m.chain_cut_len) chain >>= 2;
  const uint32_t budget = chain;
  uint32_t best = m.last_len;
  const uint32_t limit = m.scan_pos > kMaxDistance ? m.scan_pos - kMaxDistance : 0;
  const uint8_t* window = m.window_buf;
  const uint8_t* scan = window + m.scan_pos;
  const uint16_t scan_start = load16(scan);
  uint16_t scan_end = load16(scan + best - 1);
  const uint32_t enough = m.enough_len;
  const uint16_t head_rank = m.chain_rank[candidate & kLinkMask];
  int level = -1;

  // The three-byte chain, as the plain walk goes, until a prefix chain can take over.
  for (;;) {
    const uint8_t* match = window + candidate;
    // Most candidates fail on the two bytes at the end of the best match so far.
    if (load16(match + best - 1) == scan_end && load16(match) == scan_start) {
      // The third byte is equal too: same hash and same first two bytes.
      uint32_t len = match_length(scan, match);
      if (len > best) {
        m.found_pos = candidate;
        best = len;
        if (len >= enough) return best;
        scan_end = load16(scan + best - 1);
      }
    }
    level = level_for<kSet>(best);
    if (level >= 0) {
      if (m.prefix_on) break;
      m.plain_deep_steps++;
    }
    candidate = m.hash_links[candidate & kLinkMask];
    if (candidate <= limit || --chain == 0) return best;
  }

  // A prefix chain: entries that do not share the first three bytes are collisions of the longer
  // hash and are passed over; the others are the three-byte chain's entries, in the same order, and
  // their rank in it tells where the chain budget ends. Ranks grow along the walk, so the rank is
  // looked at only for an entry that could improve the match: no entry past the budget is taken.
  //
  // When the scan position starts with a run of one byte value at least as long as the level's
  // prefix, the chain runs through every earlier run of that value position by position, each linked
  // to the one below it, with ranks one apart. Such a stretch is weighed at once: going down it, a
  // candidate's run grows by one per position, and its match length is the shorter of the two runs,
  // or more when both runs end together; so the first longest match along it follows from the run
  // lengths alone.
  m.prefix_searches++;
  const uint8_t run_byte = scan[0];
  const uint64_t pattern = 0x0101010101010101ull * run_byte;
  const uint32_t scan_run = run_forward(scan, pattern, kMaxMatch + 1);  // counted up to kMaxMatch + 1
  // An entry that shares the first three bytes: past the budget the walk ends; a longer match is
  // taken, and where it needs a longer prefix the walk goes on in that level's chain from e.
  enum class weighed { kNext, kLevelUp, kEnd };
  const auto weigh = [&](uint32_t & e) __attribute__((always_inline)) {
    uint32_t rank = static_cast<uint16_t>(head_rank - m.chain_rank[e & kLinkMask]) + 1u;
    if (rank > budget) return weighed::kEnd;
    uint32_t len = match_length(scan, window + e);
    if (len <= best) return weighed::kNext;
    m.found_pos = e;
    best = len;
    if (len >= enough) return weighed::kEnd;
    scan_end = load16(scan + best - 1);
    int up = level_for<kSet>(best);
    if (up == level) return weighed::kNext;
    level = up;
    e = prefix_next<kSet>(m, level, e, limit);
    return weighed::kLevelUp;
  };

  uint32_t e = prefix_next<kSet>(m, level, candidate, limit);
  while (e > limit && scan_run >= kSet.bytes[level]) {
    const uint8_t* match = window + e;
    const uint32_t prefix = kSet.bytes[level];
    if (match[prefix - 1] == run_byte && match[0] == run_byte) {
      const uint32_t top_run = run_forward(match, pattern, kMaxMatch + 1);
      if (top_run >= prefix) {
        uint32_t rank = static_cast<uint16_t>(head_rank - m.chain_rank[e & kLinkMask]) + 1u;
        if (rank > budget) return best;
        // The stretch goes down to the run's start, the lower limit or the end of the budget.
        uint32_t budget_end = e + rank > budget ? e + rank - budget : 1;
        uint32_t low = budget_end > limit + 1 ? budget_end : limit + 1;
        uint32_t bottom = run_start(window, e, low, pattern);
        uint32_t reach = scan_run >= kMaxMatch ? kMaxMatch : scan_run;
        uint32_t pos, len;
        if (top_run >= reach) {
          pos = e;
          len = top_run > reach || reach == kMaxMatch ? reach : match_length_from(scan, match, reach);
        } else if (e - bottom >= reach - top_run) {
          pos = e - (reach - top_run);
          len = reach == kMaxMatch ? reach : match_length_from(scan, window + pos, reach);
        } else {
          pos = bottom;
          len = top_run + (e - bottom);
        }
        if (len > best) {
          m.found_pos = pos;
          best = len;
          if (len >= enough) return best;
          scan_end = load16(scan + best - 1);
          level = level_for<kSet>(best);
        }
        if (bottom <= budget_end) return best;  // the budget ends inside the stretch
        e = prefix_next<kSet>(m, level, bottom, limit);
        continue;
      }
    }
    if (load16(match + best - 1) == scan_end && load16(match) == scan_start && match[2] == scan[2]) {
      const weighed w = weigh(e);
      if (w == weighed::kEnd) return best;
      if (w == weighed::kLevelUp) continue;
    }
    e = m.prefix_links[level][e & kLinkMask];
  }

  // The level's prefix is longer than the scan position's run: no entry starts a stretch.
  const uint16_t* links = m.prefix_links[level];
  while (e > limit) {
    const uint8_t* match = window + e;
    if (load16(match + best - 1) == scan_end && load16(match) == scan_start && match[2] == scan[2]) {
      const weighed w = weigh(e);
      if (w == weighed::kEnd) break;
      if (w == weighed::kLevelUp) {
        links = m.prefix_links[level];
        continue;
      }
    }
    e = links[e & kLinkMask];
  }
  return best;
}

template uint32_t match_search_with<kTextPrefixLevels>(match_finder& m, uint32_t candidate);
template uint32_t match_search_with<kAllPrefixLevels>(match_finder& m, uint32_t candidate);

uint32_t match_search(match_finder& m, uint32_t candidate) {
  return m.text_levels ? match_search_with<kTextPrefixLevels>(m, candidate)
                       : match_search_with<kAllPrefixLevels>(m, candidate);
}
