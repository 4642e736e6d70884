#pragma once
// The Deflate block coder: collects the symbols chosen by the match finder, ends blocks, and codes
// each block stored, with the fixed code or with its own trees, whichever the sizes say.

#include "bit_writer.h"
#include "deflate_trees.h"

#include <cstdint>

constexpr uint32_t kSymBufEntries = 32768;

struct BlockCoder {
  TreeNode lit_tree[kHeapSize];
  TreeNode dist_tree[2 * kDistSymbols + 1];
  TreeNode len_tree[2 * kLenSymbols + 1];
  TreeDesc lit_desc;
  TreeDesc dist_desc;
  TreeDesc len_desc;
  uint8_t sym_buf[kSymBufEntries];          // literal byte, or match length - 3
  uint16_t dist_buf[kSymBufEntries];        // distance - 1 per match
  uint8_t match_flags[kSymBufEntries / 8];  // one bit per symbol, 1 for a match, lowest bit first
  uint32_t sym_count;
  uint32_t dist_count;
  uint32_t flag_count;
  uint32_t flag_byte;
  uint32_t flag_bit;
  BlockBits bits;
  TreeScratch scratch;
  uint64_t member_bits;  // bits written for the member so far, block headers included
  uint16_t* member_method;
  // Sizes in bytes the last flushed block had with its own trees and with the fixed code, kept for
  // the tests and the benchmark.
  uint64_t last_dyn_bytes;
  uint64_t last_fixed_bytes;
};

// Prepares the block coder for a new member. *member_method is left as it is (8), or set to 0 when the
// whole file is stored unchanged. The pointer is kept until the member's last block is written.
void coder_setup(BlockCoder& c, uint16_t* member_method);

// Counts one symbol: a literal (dist 0, value the byte) or a match (dist 1..32768, value its length
// - 3). block_input_bytes is the input covered by the block so far, for the early end. Result true
// when the block should be flushed now.
bool symbol_tally(BlockCoder& c, uint32_t dist, uint32_t value, int64_t block_input_bytes);

// Codes the symbols counted since the last block as one block, stored, fixed or with its own trees,
// and writes it. Arguments: the block's input bytes (nullptr when they are no longer in the window),
// their number and whether it is the member's last block. Result: bytes of member data written so far.
uint64_t block_write(BlockCoder& c, BitWriter& w, const uint8_t* block_bytes, uint32_t block_length, bool last);
