// The encoder's lazy parse: walks a member's input once and chooses at each position between a literal
// and a match, with one step of lazy evaluation (a match is taken only when the match one position on
// is no longer), and hands the symbols to the block coder. The match finder (deflate_match.cpp) finds
// the matches; this file decides, and ends the blocks.
#include "deflate_parse.h"

#include <algorithm>

#include "deflate_state.h"

namespace {

// A match of 3 bytes from farther back than this is not used: at such a distance its codes mostly take
// more bits than the three literals would.
constexpr uint32_t kTooFarBytes = 4096;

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
      if (found_len == kMinMatch && scan - m.found_pos > kTooFarBytes) found_len = kMinMatch - 1;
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

uint64_t deflate_member(deflate_state& s) {
  return s.finder.text_levels ? deflate_member_with<kTextPrefixLevels>(s) : deflate_member_with<kAllPrefixLevels>(s);
}
