// Hash-chain match finding with one step of lazy evaluation, the only strategy in use (level 9).
#include "deflate_match.h"

#include <algorithm>
#include <cstring>

#include "deflate_state.h"

namespace {

constexpr uint32_t kHashMask = kHashEntries - 1;
constexpr uint32_t kHashShift = 5;

inline uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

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

// Ends the current block at scan_pos: writes it with its bytes from the window, while they are still
// there, and starts the next block at scan_pos.
uint64_t end_block_here(deflate_state& s, bool last) {
  match_finder& m = s.finder;
  const uint8_t* bytes = m.block_origin >= 0 ? m.window_buf + m.block_origin : nullptr;
  uint32_t length = static_cast<uint32_t>(static_cast<int64_t>(m.scan_pos) - m.block_origin);
  uint64_t written = block_write(s.coder, s.bits, bytes, length, last);
  m.block_origin = static_cast<int32_t>(m.scan_pos);
  return written;
}

inline int64_t block_input_bytes(const match_finder& m) { return static_cast<int64_t>(m.scan_pos) - m.block_origin; }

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

namespace {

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

}  // namespace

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

template <const prefix_level_set& kSet>
uint64_t deflate_member_with(deflate_state& s) {
  match_finder& m = s.finder;
  input_reader& in = s.input;
  block_coder& c = s.coder;
  const uint8_t* window = m.window_buf;
  // The scan's figures live in locals; the finder's fields are brought up to date before the calls
  // that read them: the search, the refill and the end of a block.
  uint32_t scan = m.scan_pos;
  uint32_t ahead = m.ahead_bytes;
  uint32_t hash = m.run_hash;
  uint32_t found_len = kMinMatch - 1;
  bool literal_pending = false;
  uint32_t adapt_at = scan + kAdaptSpan;
  while (ahead != 0) {
    if (scan >= adapt_at || m.plain_deep_steps > m.prefix_build_steps) {
      prefix_adapt(m, scan);
      adapt_at = scan + kAdaptSpan;
    }
    uint32_t head = insert_at(m, scan, hash);
    if (m.prefix_on) insert_prefixes<kSet>(m, scan);
    if (literal_pending && found_len < kMinMatch && ahead > kMinLookahead) {
      // A stretch of literals, as data that does not compress has: while no candidate within reach
      // starts with the position's three bytes, there is nothing to search, and the byte before the
      // position is counted as a literal. The stretch stops short of the next refill, the next
      // weighing of the prefix chains and the next tally that may end the block; the position where
      // it stops is inserted and goes on below.
      const uint32_t start = scan;
      const uint32_t end =
          start + std::min({adapt_at - start - 1, ahead - kMinLookahead, tally_check_at(c) - c.sym_count - 1});
      while (scan < end && (head == 0 || scan - head > kMaxDistance || !chain_has_three(m, scan, head))) {
        literal_tally(c, window[scan - 1]);
        scan++;
        head = insert_at(m, scan, hash);
        __builtin_prefetch(&m.hash_heads[hash_update(hash, window[scan + 3])]);
        if (m.prefix_on) insert_prefixes<kSet>(m, scan);
      }
      ahead -= scan - start;
    }
    const uint32_t last_len = found_len;
    const uint32_t prev_match = m.found_pos;
    found_len = kMinMatch - 1;

    if (head != 0 && last_len < m.lazy_limit && scan - head <= kMaxDistance &&
        (last_len >= kMinMatch || chain_has_three(m, scan, head))) {
      m.scan_pos = scan;
      m.last_len = last_len;
      found_len = match_search_with<kSet>(m, head);
      if (found_len > ahead) found_len = ahead;
      if (found_len == kMinMatch && scan - m.found_pos > kTooFar) found_len = kMinMatch - 1;
    }

    if (last_len >= kMinMatch && found_len <= last_len) {
      // The match that starts at the previous position wins.
      const bool flush =
          symbol_tally(c, scan - 1 - prev_match, last_len - kMinMatch, static_cast<int64_t>(scan) - m.block_origin);
      ahead -= last_len - 1;
      if (m.prefix_on) {
        for (uint32_t n = last_len - 2; n != 0; n--) {
          insert_at(m, ++scan, hash);
          insert_prefixes<kSet>(m, scan);
        }
      } else {
        for (uint32_t n = last_len - 2; n != 0; n--) insert_at(m, ++scan, hash);
      }
      scan++;
      literal_pending = false;
      found_len = kMinMatch - 1;
      if (flush) {
        m.scan_pos = scan;
        end_block_here(s, false);
      }
    } else if (literal_pending) {
      if (symbol_tally(c, 0, window[scan - 1], static_cast<int64_t>(scan) - m.block_origin)) {
        m.scan_pos = scan;
        end_block_here(s, false);
      }
      scan++;
      ahead--;
    } else {
      literal_pending = true;
      scan++;
      ahead--;
    }
    if (ahead < kMinLookahead && !m.input_ended) {
      m.scan_pos = scan;
      m.ahead_bytes = ahead;
      do {
        window_refill(m, in);
      } while (m.ahead_bytes < kMinLookahead && !m.input_ended);
      if (m.scan_pos < scan) adapt_at -= kHalfWindowBytes;  // the window slid
      scan = m.scan_pos;
      ahead = m.ahead_bytes;
    }
  }
  m.scan_pos = scan;
  m.ahead_bytes = 0;
  m.run_hash = hash;
  if (literal_pending) symbol_tally(c, 0, window[scan - 1], block_input_bytes(m));
  return end_block_here(s, true);
}

}  // namespace

uint32_t match_search(match_finder& m, uint32_t candidate) {
  return m.text_levels ? match_search_with<kTextPrefixLevels>(m, candidate)
                       : match_search_with<kAllPrefixLevels>(m, candidate);
}

uint64_t deflate_member(deflate_state& s) {
  return s.finder.text_levels ? deflate_member_with<kTextPrefixLevels>(s) : deflate_member_with<kAllPrefixLevels>(s);
}
