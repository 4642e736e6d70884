// Code tables, the fixed code and the building of length-limited Huffman codes for a block.
#include "deflate_trees.h"

const uint8_t kExtraLengthBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint8_t kExtraDistBits[kDistSymbols] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kExtraLenCodeBits[kLenSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
const uint8_t kLenCodeOrder[kLenSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

uint8_t length_to_code[256];
int32_t length_base[kLengthCodes];
uint8_t dist_to_code[512];
int32_t dist_base[kDistSymbols];
tree_node fixed_lit_tree[kFixedLitSymbols + 2];
tree_node fixed_dist_tree[kDistSymbols];

namespace {

constexpr int kRepeatPrev = 16;      // copy the previous length 3..6 times (2 extra bits)
constexpr int kRepeatZero = 17;      // 3..10 zero lengths (3 extra bits)
constexpr int kRepeatZeroLong = 18;  // 11..138 zero lengths (7 extra bits)

// The node order: lower frequency, or equal frequency and a depth that is not greater. As one key,
// frequency above depth, a node is smaller than another when its key is not greater.
inline uint64_t keyed_node(const tree_scratch& s, const tree_node* tree, int n) {
  return static_cast<uint64_t>(static_cast<uint32_t>(tree[n].fc) << 8 | s.depth[n]) << 32 | static_cast<uint32_t>(n);
}

inline uint32_t key_of(uint64_t entry) { return static_cast<uint32_t>(entry >> 32); }
inline int node_of(uint64_t entry) { return static_cast<int>(static_cast<uint32_t>(entry)); }

// Chooses the child without a branch: near-equal frequencies make that comparison unpredictable.
// Only the keys are compared, so equal keys are ordered by their places in the heap alone.
void sift_down(tree_scratch& s, int k) {
  uint64_t* const heap = s.keyed_heap;
  const int len = s.heap_len;
  const uint64_t v = heap[k];
  const uint32_t v_key = key_of(v);
  int j = k << 1;
  while (j <= len) {
    const int has_right = j < len;
    const uint64_t left = heap[j];
    const uint64_t right = heap[j + has_right];  // the left child again when there is no right one
    const int take_right = has_right & (key_of(right) <= key_of(left));
    const uint64_t child = take_right ? right : left;
    j += take_right;
    if (v_key <= key_of(child)) break;
    heap[k] = child;
    k = j;
    j <<= 1;
  }
  heap[k] = v;
}

// Code lengths from the finished tree, limited to max_length, with the overflow moved back into
// the tree; sums the block sizes.
void assign_lengths(tree_scratch& s, tree_desc& desc, block_bits& bits) {
  tree_node* tree = desc.tree;
  for (int b = 0; b <= kMaxCodeBits; b++) s.len_counts[b] = 0;

  tree[s.heap[s.heap_max]].dl = 0;  // the root
  int overflow = 0;
  int h;
  for (h = s.heap_max + 1; h < kHeapSize; h++) {
    int n = s.heap[h];
    int length = tree[tree[n].dl].dl + 1;
    if (length > desc.max_length) {
      length = desc.max_length;
      overflow++;
    }
    tree[n].dl = static_cast<uint16_t>(length);
    if (n > desc.max_code) continue;  // an inner node

    s.len_counts[length]++;
    int extra = n >= desc.extra_base ? desc.extra_bits[n - desc.extra_base] : 0;
    int64_t f = tree[n].fc;
    bits.dyn_bits += f * (length + extra);
    if (desc.fixed) bits.fixed_bits += f * (desc.fixed[n].dl + extra);
  }
  if (overflow == 0) return;

  do {
    int b = desc.max_length - 1;
    while (s.len_counts[b] == 0) b--;
    s.len_counts[b]--;
    s.len_counts[b + 1] += 2;
    s.len_counts[desc.max_length]--;
    overflow -= 2;
  } while (overflow > 0);

  // Hand the lengths out again, longest to the least frequent symbols.
  h = kHeapSize;
  for (int length = desc.max_length; length != 0; length--) {
    int count = s.len_counts[length];
    while (count != 0) {
      int m = s.heap[--h];
      if (m > desc.max_code) continue;
      if (tree[m].dl != length) {
        bits.dyn_bits += (static_cast<int64_t>(length) - tree[m].dl) * tree[m].fc;
        tree[m].dl = static_cast<uint16_t>(length);
      }
      count--;
    }
  }
}

}  // namespace

bool trees_ready() { return fixed_dist_tree[0].dl != 0; }

void trees_ensure() {
  // A function-local static is initialised once, with other threads waiting for it.
  static const bool built = [] {
    if (!trees_ready()) trees_init();
    return true;
  }();
  (void)built;
}

void trees_init() {
  int length = 0;
  int code;
  for (code = 0; code < kLengthCodes - 1; code++) {
    length_base[code] = length;
    for (int n = 0; n < (1 << kExtraLengthBits[code]); n++) length_to_code[length++] = static_cast<uint8_t>(code);
  }
  // Length 258 (value 255) has a code of its own, though 227 + 31 could also express it; its base is
  // the value itself, so that the value less the base is 0, as for every code without extra bits.
  length_to_code[length - 1] = static_cast<uint8_t>(code);
  length_base[code] = length - 1;

  int dist = 0;
  for (code = 0; code < 16; code++) {
    dist_base[code] = dist;
    for (int n = 0; n < (1 << kExtraDistBits[code]); n++) dist_to_code[dist++] = static_cast<uint8_t>(code);
  }
  dist >>= 7;
  for (; code < kDistSymbols; code++) {
    dist_base[code] = dist << 7;
    for (int n = 0; n < (1 << (kExtraDistBits[code] - 7)); n++) dist_to_code[256 + dist++] = static_cast<uint8_t>(code);
  }

  int n = 0;
  while (n <= 143) fixed_lit_tree[n++].dl = 8;
  while (n <= 255) fixed_lit_tree[n++].dl = 9;
  while (n <= 279) fixed_lit_tree[n++].dl = 7;
  while (n <= 287) fixed_lit_tree[n++].dl = 8;
  tree_assign_codes(fixed_lit_tree, kFixedLitSymbols - 1);
  for (n = 0; n < kDistSymbols; n++) {
    fixed_dist_tree[n].dl = 5;
    fixed_dist_tree[n].fc = static_cast<uint16_t>(bits_reverse(static_cast<uint32_t>(n), 5));
  }
}

void tree_assign_codes(tree_node* tree, int max_code) {
  uint16_t counts[kMaxCodeBits + 1] = {};
  for (int n = 0; n <= max_code; n++) counts[tree[n].dl]++;
  uint16_t next_code[kMaxCodeBits + 1];
  uint32_t code = 0;
  for (int b = 1; b <= kMaxCodeBits; b++) {
    code = (code + (b == 1 ? 0 : counts[b - 1])) << 1;
    next_code[b] = static_cast<uint16_t>(code);
  }
  for (int n = 0; n <= max_code; n++) {
    int length = tree[n].dl;
    if (length == 0) continue;
    tree[n].fc = static_cast<uint16_t>(bits_reverse(next_code[length]++, static_cast<uint32_t>(length)));
  }
}

void tree_build(tree_scratch& s, tree_desc& desc, block_bits& bits) {
  tree_node* tree = desc.tree;
  int max_code = -1;
  s.heap_len = 0;
  s.heap_max = kHeapSize;
  for (int n = 0; n < desc.elems; n++) {
    if (tree[n].fc != 0) {
      s.depth[n] = 0;
      s.keyed_heap[++s.heap_len] = keyed_node(s, tree, n);
      max_code = n;
    } else {
      tree[n].dl = 0;
    }
  }

  // Deflate wants at least two codes per tree; force symbols in with frequency 1, not counted as sent.
  while (s.heap_len < 2) {
    int node = max_code < 2 ? ++max_code : 0;
    tree[node].fc = 1;
    s.depth[node] = 0;
    s.keyed_heap[++s.heap_len] = keyed_node(s, tree, node);
    bits.dyn_bits--;
    if (desc.fixed) bits.fixed_bits -= desc.fixed[node].dl;
  }
  desc.max_code = max_code;

  for (int n = s.heap_len / 2; n >= 1; n--) sift_down(s, n);

  int node = desc.elems;  // inner nodes are numbered from the symbols upward
  do {
    int n = node_of(s.keyed_heap[1]);
    s.keyed_heap[1] = s.keyed_heap[s.heap_len--];
    sift_down(s, 1);
    int m = node_of(s.keyed_heap[1]);
    s.heap[--s.heap_max] = n;
    s.heap[--s.heap_max] = m;
    tree[node].fc = static_cast<uint16_t>(tree[n].fc + tree[m].fc);
    s.depth[node] = static_cast<uint8_t>((s.depth[n] >= s.depth[m] ? s.depth[n] : s.depth[m]) + 1);
    tree[n].dl = tree[m].dl = static_cast<uint16_t>(node);
    s.keyed_heap[1] = keyed_node(s, tree, node++);
    sift_down(s, 1);
  } while (s.heap_len >= 2);
  s.heap[--s.heap_max] = node_of(s.keyed_heap[1]);

  assign_lengths(s, desc, bits);
  tree_assign_codes(tree, max_code);
}

namespace {

// Walks the runs of tree's code lengths and hands each piece to emit as (symbol, count, kind): kind 0
// sends the symbol count times, 1 is symbol 16 for count repeats, 2 symbol 17, 3 symbol 18.
template <typename Emit>
void walk_runs(tree_node* tree, int max_code, Emit emit) {
  int prev_len = -1;
  int next_len = tree[0].dl;
  int count = 0;
  int max_count = 7;
  int min_count = 4;
  if (next_len == 0) {
    max_count = 138;
    min_count = 3;
  }
  tree[max_code + 1].dl = 0xFFFF;  // guard
  for (int n = 0; n <= max_code; n++) {
    int cur_len = next_len;
    next_len = tree[n + 1].dl;
    if (++count < max_count && cur_len == next_len) continue;
    if (count < min_count) {
      emit(cur_len, count, 0);
    } else if (cur_len != 0) {
      if (cur_len != prev_len) {
        emit(cur_len, 1, 0);
        count--;
      }
      emit(kRepeatPrev, count, 1);
    } else if (count <= 10) {
      emit(kRepeatZero, count, 2);
    } else {
      emit(kRepeatZeroLong, count, 3);
    }
    count = 0;
    prev_len = cur_len;
    if (next_len == 0) {
      max_count = 138;
      min_count = 3;
    } else if (cur_len == next_len) {
      max_count = 6;
      min_count = 3;
    } else {
      max_count = 7;
      min_count = 4;
    }
  }
}

}  // namespace

void tree_count_runs(tree_node* tree, int max_code, tree_node* len_tree) {
  walk_runs(tree, max_code, [len_tree](int symbol, int count, int kind) {
    len_tree[symbol].fc = static_cast<uint16_t>(len_tree[symbol].fc + (kind == 0 ? count : 1));
  });
}

void tree_send_runs(bit_writer& w, tree_node* tree, int max_code, const tree_node* len_tree) {
  walk_runs(tree, max_code, [&w, len_tree](int symbol, int count, int kind) {
    const tree_node& c = len_tree[symbol];
    switch (kind) {
      case 0:
        for (int i = 0; i < count; i++) bits_put(w, c.fc, c.dl);
        break;
      case 1:
        bits_put(w, c.fc, c.dl);
        bits_put(w, static_cast<uint32_t>(count - 3), 2);
        break;
      case 2:
        bits_put(w, c.fc, c.dl);
        bits_put(w, static_cast<uint32_t>(count - 3), 3);
        break;
      default:
        bits_put(w, c.fc, c.dl);
        bits_put(w, static_cast<uint32_t>(count - 11), 7);
        break;
    }
  });
}
