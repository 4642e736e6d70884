// Block ends, the choice of block form and the coding of a block's symbols.
#include "deflate_blocks.h"

#include <cstring>

namespace {

constexpr uint32_t kStoredBlock = 0;
constexpr uint32_t kFixedBlock = 1;
constexpr uint32_t kDynamicBlock = 2;
// A stored block carries its length in 16 bits, so a longer block must take one of the two coded
// forms.
constexpr uint32_t kMaxStoredBlockBytes = 65535;

void block_reset(block_coder& c) {
  // Clears only the flag bytes in use, so it must run before sym_count is zeroed: 9 symbols clear
  // (9 + 7) / 8 = 2 bytes.
  std::memset(c.match_flags, 0, (c.sym_count + 7) / 8);
  for (int n = 0; n < kLitSymbols; n++) c.lit_tree[n].fc = 0;
  for (int n = 0; n < kDistSymbols; n++) c.dist_tree[n].fc = 0;
  for (int n = 0; n < kLenSymbols; n++) c.len_tree[n].fc = 0;
  // No tally counts the end symbol, yet each coded block sends it once; counting it here gives it
  // a code.
  c.lit_tree[kEndOfBlock].fc = 1;
  c.bits.dyn_bits = 0;
  c.bits.fixed_bits = 0;
  c.sym_count = 0;
  c.dist_count = 0;
}

// Builds the code-length tree over the run-length coded lengths of both trees; result the index, in
// the sending order, of the last code-length code sent.
int build_len_tree(block_coder& c) {
  tree_count_runs(c.lit_tree, c.lit_desc.max_code, c.len_tree);
  tree_count_runs(c.dist_tree, c.dist_desc.max_code, c.len_tree);
  tree_build(c.scratch, c.len_desc, c.bits);
  // Unused lengths at the end of the sending order are dropped, but at least four are sent,
  // because the count goes out as count - 4.
  int last = kLenSymbols - 1;
  for (; last >= 3; last--) {
    if (c.len_tree[kLenCodeOrder[last]].dl != 0) break;
  }
  // Adds the cost of the tree header: with last = 15, 16 lengths of 3 bits and 14 bits of counts
  // make 62.
  c.bits.dyn_bits += 3 * (last + 1) + 5 + 5 + 4;
  return last;
}

void send_trees(block_coder& c, bit_writer& w, int lit_codes, int dist_codes, int len_codes) {
  bits_put(w, static_cast<uint32_t>(lit_codes - kFirstLengthCode), 5);
  bits_put(w, static_cast<uint32_t>(dist_codes - 1), 5);
  bits_put(w, static_cast<uint32_t>(len_codes - 4), 4);
  for (int i = 0; i < len_codes; i++) bits_put(w, c.len_tree[kLenCodeOrder[i]].dl, 3);
  tree_send_runs(w, c.lit_tree, lit_codes - 1, c.len_tree);
  tree_send_runs(w, c.dist_tree, dist_codes - 1, c.len_tree);
}

void send_symbols(const block_coder& c, bit_writer& w, const tree_node* lit, const tree_node* dist) {
  // The writer's figures in locals for the loop. A symbol takes at most 15 + 5 + 15 + 13 bits, so
  // after whole bytes have gone to the buffer one always fits the 64 pending bits.
  bits_spill(w);
  uint64_t buf = w.bit_buf;
  uint32_t count = w.bit_count;
  uint32_t fill = w.out_fill;
  uint8_t* const out = w.out_buf;
  const auto add = [&](uint32_t value, uint32_t length) {
    buf |= static_cast<uint64_t>(value) << count;
    count += length;
  };
  const uint32_t symbols = c.sym_count;
  uint32_t dx = 0;
  uint32_t flags = 0;
  for (uint32_t i = 0; i < symbols; i++) {
    // Each flag byte serves eight symbols, shifted right once per symbol.
    if ((i & 7) == 0) flags = c.match_flags[i >> 3];
    uint32_t value = c.sym_buf[i];
    if ((flags & 1) == 0) {
      add(lit[value].fc, lit[value].dl);
    } else {
      uint32_t code = length_to_code[value];
      const tree_node& lc = lit[kFirstLengthCode + code];
      add(lc.fc, lc.dl);
      add(value - static_cast<uint32_t>(length_base[code]), kExtraLengthBits[code]);
      uint32_t d = c.dist_buf[dx++];
      code = static_cast<uint32_t>(dist_code(d));
      add(dist[code].fc, dist[code].dl);
      add(d - static_cast<uint32_t>(dist_base[code]), kExtraDistBits[code]);
    }
    flags >>= 1;
    // Stores all eight bytes, though only the whole ones count; the next store overwrites the
    // rest. The buffer therefore needs eight bytes of room from fill on.
    std::memcpy(out + fill, &buf, sizeof buf);  // lowest byte first: Windows is little-endian
    // With 29 bits pending, fill moves 3 bytes, buf shifts by 24 and 5 bits stay.
    fill += count >> 3;
    buf >>= count & ~7u;
    count &= 7;
    if (fill >= kOutBufBytes) {
      // The flush works on w.out_fill, so the local is handed over and reloaded; the pending bits
      // stay in buf and count.
      w.out_fill = fill;
      bits_flush_full(w);
      fill = w.out_fill;
    }
  }
  // The locals must be back in w before bits_put appends the end symbol.
  w.bit_buf = buf;
  w.bit_count = count;
  w.out_fill = fill;
  bits_put(w, lit[kEndOfBlock].fc, lit[kEndOfBlock].dl);
}

}  // namespace

void coder_setup(block_coder& c, uint16_t* member_method) {
  c.member_bits = 0;
  c.member_method = member_method;
  trees_ensure();
  // The descriptors refer to this coder's own trees, so a copied coder would need its own setup.
  c.lit_desc = {c.lit_tree, fixed_lit_tree, kExtraLengthBits, kFirstLengthCode, kLitSymbols, kMaxCodeBits, 0};
  c.dist_desc = {c.dist_tree, fixed_dist_tree, kExtraDistBits, 0, kDistSymbols, kMaxCodeBits, 0};
  c.len_desc = {c.len_tree, nullptr, kExtraLenCodeBits, 0, kLenSymbols, kMaxLenCodeBits, 0};
  c.sym_count = kSymBufEntries;  // the reset clears every match bit, whatever an earlier member left
  block_reset(c);
}

bool block_ends_early(const block_coder& c, int64_t block_input_bytes) {
  // Estimates 8 bits per symbol plus 5 and the extra bits per distance. For 4096 symbols with 1000
  // matches of 10 extra bits that is 47768 bits, or 5971 bytes: the block ends from 11944 input
  // bytes on.
  uint64_t out_length = static_cast<uint64_t>(c.sym_count) * 8;
  for (int code = 0; code < kDistSymbols; code++) {
    out_length += static_cast<uint64_t>(c.dist_tree[code].fc) * (5 + kExtraDistBits[code]);
  }
  out_length /= 8;
  uint64_t in_length = static_cast<uint64_t>(block_input_bytes);
  return c.dist_count < c.sym_count / 2 && out_length < in_length / 2;
}

uint64_t block_write(block_coder& c, bit_writer& w, const uint8_t* block_bytes, uint32_t block_length, bool last) {
  tree_build(c.scratch, c.lit_desc, c.bits);
  tree_build(c.scratch, c.dist_desc, c.bits);
  // Comes after both other trees, whose code lengths and max_code it reads.
  int last_len_code = build_len_tree(c);

  // Adds the 3 header bits and rounds up: 100 bits become 110 >> 3 = 13 bytes.
  uint64_t dyn_bytes = static_cast<uint64_t>(c.bits.dyn_bits + 3 + 7) >> 3;
  uint64_t fixed_bytes = static_cast<uint64_t>(c.bits.fixed_bits + 3 + 7) >> 3;
  c.last_dyn_bytes = dyn_bytes;
  c.last_fixed_bytes = fixed_bytes;
  // From here dyn_bytes is the smaller size, and the equality test below picks the fixed code,
  // also on a tie.
  if (fixed_bytes <= dyn_bytes) dyn_bytes = fixed_bytes;
  uint32_t last_bit = last ? 1 : 0;

  // Zero member_bits means no block has gone out yet, so this last block is the whole member; the
  // 65535 limit does not apply.
  if (block_length <= dyn_bytes && last && c.member_bits == 0 && block_bytes != nullptr && bits_output_seekable(w)) {
    // The whole member is the file itself, without Deflate framing.
    bits_write_raw(w, block_bytes, block_length, false);
    c.member_bits = static_cast<uint64_t>(block_length) << 3;
    *c.member_method = 0;
  } else if (static_cast<uint64_t>(block_length) + 4 <= dyn_bytes && block_bytes != nullptr &&
             block_length <= kMaxStoredBlockBytes) {
    bits_put(w, (kStoredBlock << 1) + last_bit, 3);
    // Counts the header and the padding to a byte, 13 bits becoming 16; the 4 bytes added next are
    // the length and its complement.
    c.member_bits = (c.member_bits + 3 + 7) & ~static_cast<uint64_t>(7);
    c.member_bits += (static_cast<uint64_t>(block_length) + 4) << 3;
    bits_write_raw(w, block_bytes, block_length, true);
  } else if (fixed_bytes == dyn_bytes) {
    bits_put(w, (kFixedBlock << 1) + last_bit, 3);
    send_symbols(c, w, fixed_lit_tree, fixed_dist_tree);
    c.member_bits += 3 + static_cast<uint64_t>(c.bits.fixed_bits);
  } else {
    bits_put(w, (kDynamicBlock << 1) + last_bit, 3);
    send_trees(c, w, c.lit_desc.max_code + 1, c.dist_desc.max_code + 1, last_len_code + 1);
    send_symbols(c, w, c.lit_tree, c.dist_tree);
    c.member_bits += 3 + static_cast<uint64_t>(c.bits.dyn_bits);
  }

  // Only now may the counts go: the branches above still read the symbols and bit totals.
  block_reset(c);
  if (last) {
    bits_align(w);
    // Makes the shift below round up, matching the padded last byte; after earlier blocks the
    // result leaves out a partial byte.
    c.member_bits += 7;
  }
  return c.member_bits >> 3;
}
