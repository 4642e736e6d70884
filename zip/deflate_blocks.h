#pragma once
// The Deflate block coder: collects the symbols chosen by the match finder, ends blocks, and codes
// each block stored, with the fixed code or with its own trees, whichever the sizes say.

#include "bit_writer.h"
#include "deflate_trees.h"

#include <cstdint>

constexpr uint32_t kSymBufEntries = 32768;
constexpr uint32_t kEarlyEndSymbols = 4096;  // the early-end test runs at multiples of this

struct block_coder {
  tree_node lit_tree[kHeapSize];
  tree_node dist_tree[2 * kDistSymbols + 1];
  tree_node len_tree[2 * kLenSymbols + 1];
  tree_desc lit_desc;
  tree_desc dist_desc;
  tree_desc len_desc;
  uint8_t sym_buf[kSymBufEntries];          // literal byte, or match length - 3
  uint16_t dist_buf[kSymBufEntries];        // distance - 1 per match
  uint8_t match_flags[kSymBufEntries / 8];  // one bit per symbol, 1 for a match, lowest bit first
  uint32_t sym_count;
  uint32_t dist_count;
  block_bits bits;
  tree_scratch scratch;
  uint64_t member_bits;  // bits written for the member so far, block headers included
  uint16_t* member_method;
  // Sizes in bytes the last flushed block had with its own trees and with the fixed code, kept for
  // the tests and the benchmark.
  uint64_t last_dyn_bytes;
  uint64_t last_fixed_bytes;
};

// Prepares the block coder for a new member. *member_method is left as it is (8), or set to 0 when the
// whole file is stored unchanged. The pointer is kept until the member's last block is written.
void coder_setup(block_coder& c, uint16_t* member_method);

// True when a block of sym_count symbols (a multiple of 4096) covering block_input_bytes of input
// already compresses better than 2:1 with few matches, by an estimate: it ends early.
bool block_ends_early(const block_coder& c, int64_t block_input_bytes);

// The symbol count at which the next tally has to look whether the block ends: the next multiple of
// kEarlyEndSymbols, or the last entry of the buffer.
inline uint32_t tally_check_at(const block_coder& c) {
  const uint32_t early = (c.sym_count / kEarlyEndSymbols + 1) * kEarlyEndSymbols;
  return early < kSymBufEntries - 1 ? early : kSymBufEntries - 1;
}

// Counts a literal that cannot end the block: the count stays below tally_check_at.
inline void literal_tally(block_coder& c, uint8_t byte) {
  c.sym_buf[c.sym_count++] = byte;
  c.lit_tree[byte].fc++;
}

// Counts one symbol: a literal (dist 0, value the byte) or a match (dist 1..32768, value its length
// - 3). block_input_bytes is the input covered by the block so far, for the early end. Result true
// when the block should be flushed now. Inline: the match finder calls it for every symbol. A match
// sets its bit in match_flags, which the block's reset cleared.
inline bool symbol_tally(block_coder& c, uint32_t dist, uint32_t value, int64_t block_input_bytes) {
  const uint32_t n = c.sym_count;
  c.sym_buf[n] = static_cast<uint8_t>(value);
  if (dist == 0) {
    c.lit_tree[value].fc++;
  } else {
    dist--;
    c.lit_tree[kFirstLengthCode + length_to_code[value]].fc++;
    c.dist_tree[dist_code(dist)].fc++;
    c.dist_buf[c.dist_count++] = static_cast<uint16_t>(dist);
    c.match_flags[n >> 3] = static_cast<uint8_t>(c.match_flags[n >> 3] | 1u << (n & 7));
  }
  c.sym_count = n + 1;
  if (c.sym_count % kEarlyEndSymbols == 0 && block_ends_early(c, block_input_bytes)) return true;
  return c.sym_count == kSymBufEntries - 1 || c.dist_count == kSymBufEntries;
}

// Codes the symbols counted since the last block as one block, stored, fixed or with its own trees,
// and writes it. Arguments: the block's input bytes (nullptr when they are no longer in the window),
// their number and whether it is the member's last block. Result: bytes of member data written so far.
uint64_t block_write(block_coder& c, bit_writer& w, const uint8_t* block_bytes, uint32_t block_length, bool last);
