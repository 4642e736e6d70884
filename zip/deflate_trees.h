#pragma once
// Huffman trees of the Deflate block coder: the RFC 1951 code tables, the fixed code, building a
// length-limited code for a block's frequencies, and the run-length coding of code lengths.

#include <cstdint>

#include "bit_writer.h"

constexpr int kLitSymbols = 286;  // literal/length symbols in use (0..285)
constexpr int kFixedLitSymbols = 288;
constexpr int kDistSymbols = 30;
constexpr int kLenSymbols = 19;  // code-length symbols
constexpr int kLengthCodes = 29;
constexpr int kEndOfBlock = 256;
constexpr int kFirstLengthCode = 257;  // literal/length symbol of length code 0
constexpr int kMaxCodeBits = 15;
constexpr int kMaxLenCodeBits = 7;
constexpr int kHeapSize = 2 * kLitSymbols + 1;  // 573

// One node: fc is the frequency while counting and the code once assigned; dl is the parent while
// building and the code length once assigned.
struct tree_node {
  uint16_t fc;
  uint16_t dl;
};

struct tree_desc {
  tree_node* tree;
  const tree_node* fixed;  // the fixed counterpart, or nullptr
  const uint8_t* extra_bits;
  int extra_base;  // first symbol with extra bits
  int elems;       // number of symbols
  int max_length;  // longest code allowed
  int max_code;    // highest symbol with a nonzero frequency (set by tree_build)
};

// Working storage of tree_build: the heap of nodes, each beside its key (frequency above depth,
// fixed once the node exists) so that sifting reads no node; the finished nodes in order of
// frequency; the depths that break ties; the codes per length.
struct tree_scratch {
  uint64_t keyed_heap[kHeapSize];  // key << 32 | node, from index 1
  int heap[kHeapSize];             // finished nodes, from heap_max up
  int heap_len;
  int heap_max;
  uint8_t depth[kHeapSize];
  uint16_t len_counts[kMaxCodeBits + 1];
};

// Running sizes of the block in bits: with its own trees, and with the fixed code.
struct block_bits {
  int64_t dyn_bits;
  int64_t fixed_bits;
};

extern const uint8_t kExtraLengthBits[kLengthCodes];
extern const uint8_t kExtraDistBits[kDistSymbols];
extern const uint8_t kExtraLenCodeBits[kLenSymbols];
extern const uint8_t kLenCodeOrder[kLenSymbols];  // RFC 1951 order of the code-length code lengths

// Built by trees_init, once per load.
extern uint8_t length_to_code[256];  // match length - 3 -> length code 0..28
extern int32_t length_base[kLengthCodes];
extern uint8_t dist_to_code[512];  // distance - 1 below 256; then (distance - 1) / 128 from 256 on
extern int32_t dist_base[kDistSymbols];
extern tree_node fixed_lit_tree[kFixedLitSymbols + 2];
extern tree_node fixed_dist_tree[kDistSymbols];

inline int dist_code(uint32_t dist_minus_1) {
  return dist_minus_1 < 256 ? dist_to_code[dist_minus_1] : dist_to_code[256 + (dist_minus_1 >> 7)];
}

// True once the tables and fixed trees exist (the fixed distance tree's first length is no longer 0).
bool trees_ready();
void trees_init();
// Builds the tables and fixed trees once per load, also when several threads ask at the same time.
void trees_ensure();

// Builds the code for desc's frequencies: code lengths limited to desc.max_length, codes assigned,
// desc.max_code set, and the block's sizes in bits summed into bits.
void tree_build(tree_scratch& s, tree_desc& desc, block_bits& bits);

// Assigns bit-reversed canonical codes to the symbols 0..max_code from their code lengths.
void tree_assign_codes(tree_node* tree, int max_code);

// Counts, into the frequencies of len_tree, the code-length symbols that send tree's lengths 0..max_code.
// Puts a guard length after max_code.
void tree_count_runs(tree_node* tree, int max_code, tree_node* len_tree);

// Sends tree's lengths 0..max_code run-length coded with len_tree's codes.
void tree_send_runs(bit_writer& w, tree_node* tree, int max_code, const tree_node* len_tree);
