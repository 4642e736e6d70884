#pragma once
// Helpers for the decoder's tests: member data held in memory as a source (handed out in pieces of a
// chosen size), a sink that keeps what it gets, and a writer of hand-built Deflate streams for what the
// encoder never emits.

#include <cstdint>
#include <vector>

#include "inflate.h"

namespace streams {

using bytes = std::vector<uint8_t>;

class memory_source final : public inflate_source {
 public:
  explicit memory_source(const bytes& data, uint32_t piece = 0x7FFFFFFF) : data_(data), piece_(piece) {}
  int64_t read(uint8_t* buf, uint32_t max) override {
    size_t n = data_.size() - at_;
    if (n > max) n = max;
    if (n > piece_) n = piece_;
    for (size_t i = 0; i < n; ++i) buf[i] = data_[at_ + i];
    at_ += n;
    return static_cast<int64_t>(n);
  }

 private:
  const bytes& data_;
  uint32_t piece_;
  size_t at_ = 0;
};

// Keeps up to limit bytes; refuses more (a full disk) when refuse_after is reached.
class vector_sink final : public inflate_sink {
 public:
  explicit vector_sink(size_t refuse_after = SIZE_MAX) : refuse_after_(refuse_after) {}
  bool put(const uint8_t* data, size_t n) override {
    if (out.size() + n > refuse_after_) return false;
    out.insert(out.end(), data, data + n);
    return true;
  }
  bytes out;

 private:
  size_t refuse_after_;
};

struct decoded {
  inflate_result result;
  bytes out;
};

inline decoded decode(const bytes& data, uint64_t expected, uint16_t method = 8, uint32_t piece = 0x7FFFFFFF) {
  inflater d;
  memory_source src(data, piece);
  vector_sink sink;
  decoded r;
  r.result = d.run(method, src, sink, expected);
  r.out = sink.out;
  return r;
}

// Bits first bit lowest, as Deflate packs everything but its prefix codes.
struct bit_stream {
  bytes data;
  uint32_t pending = 0;
  int pending_bits = 0;

  void bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      pending |= ((value >> i) & 1u) << pending_bits;
      if (++pending_bits == 8) {
        data.push_back(static_cast<uint8_t>(pending));
        pending = 0;
        pending_bits = 0;
      }
    }
  }
  // A prefix code goes most significant bit first.
  void code(uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) bits((value >> i) & 1u, 1);
  }
  void align() {
    if (pending_bits) bits(0, 8 - pending_bits);
  }
  bytes finish() {
    align();
    return data;
  }
};

// Canonical codes for a list of code lengths, assigned as the format prescribes.
inline std::vector<uint32_t> canonical_codes(const std::vector<uint8_t>& lengths) {
  uint32_t count[16] = {}, next[16] = {};
  for (uint8_t l : lengths) count[l]++;
  count[0] = 0;
  uint32_t c = 0;
  for (int b = 1; b < 16; ++b) {
    c = (c + count[b - 1]) << 1;
    next[b] = c;
  }
  std::vector<uint32_t> codes(lengths.size());
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

// A literal (length 0) or a match.
struct token {
  int literal;
  int length;
  int distance;
};
inline token lit(int byte) { return {byte, 0, 0}; }
inline token match(int length, int distance) { return {0, length, distance}; }

// The symbol and extra bits of a match length or distance.
struct coded {
  int symbol;
  int extra_bits;
  int extra;
};
inline coded length_code(int length) {
  static const int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  if (length == 258) return {285, 0, 0};  // its own code, though 284 could reach it
  int i = 27;
  while (base[i] > length) --i;
  return {257 + i, extra[i], length - base[i]};
}
inline coded distance_code(int distance) {
  static const int base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  int i = 29;
  while (base[i] > distance) --i;
  int extra = i < 2 ? 0 : (i - 2) / 2;
  return {i, extra, distance - base[i]};
}

// The bytes a token list stands for.
inline bytes expand(const std::vector<token>& tokens, bytes out = {}) {
  for (const token& t : tokens) {
    if (t.length == 0) {
      out.push_back(static_cast<uint8_t>(t.literal));
    } else {
      for (int i = 0; i < t.length; ++i) out.push_back(out[out.size() - t.distance]);
    }
  }
  return out;
}

// The lengths of the fixed code.
inline std::vector<uint8_t> fixed_litlen_lengths() {
  std::vector<uint8_t> l(288);
  for (int s = 0; s < 288; ++s) l[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  return l;
}

// Writes tokens (and the end-of-block code) with the given codes.
inline void write_tokens(bit_stream& out, const std::vector<token>& tokens, const std::vector<uint8_t>& ll,
                         const std::vector<uint8_t>& dl) {
  std::vector<uint32_t> lc = canonical_codes(ll), dc = canonical_codes(dl);
  for (const token& t : tokens) {
    if (t.length == 0) {
      out.code(lc[t.literal], ll[t.literal]);
      continue;
    }
    coded l = length_code(t.length);
    out.code(lc[l.symbol], ll[l.symbol]);
    out.bits(l.extra, l.extra_bits);
    coded d = distance_code(t.distance);
    out.code(dc[d.symbol], dl[d.symbol]);
    out.bits(d.extra, d.extra_bits);
  }
  out.code(lc[256], ll[256]);
}

inline void stored_block(bit_stream& out, bool last, const bytes& data, bool bad_complement = false) {
  out.bits(last ? 1 : 0, 1);
  out.bits(0, 2);
  out.align();
  uint32_t n = static_cast<uint32_t>(data.size());
  out.bits(n, 16);
  out.bits((~n ^ (bad_complement ? 1u : 0u)) & 0xFFFF, 16);
  for (uint8_t b : data) out.bits(b, 8);
}

inline void fixed_block(bit_stream& out, bool last, const std::vector<token>& tokens) {
  out.bits(last ? 1 : 0, 1);
  out.bits(1, 2);
  write_tokens(out, tokens, fixed_litlen_lengths(), std::vector<uint8_t>(32, 5));
}

// A dynamic block header: the code lengths are sent through a code length code where 0..15 have 4 bits
// each (a complete code) unless other code length code lengths are given, and as the symbol list given
// (default: the lengths one by one, without repeat codes). hlit and hdist are the counts sent.
struct dynamic_header {
  int hlit;
  int hdist;
  std::vector<uint8_t> codelen_lengths;  // 19, in symbol order
  std::vector<int> symbols;              // code length symbols with their extra bits: sym, then extra for 16..18
};

inline dynamic_header plain_header(const std::vector<uint8_t>& ll, const std::vector<uint8_t>& dl) {
  dynamic_header h;
  h.hlit = static_cast<int>(ll.size());
  h.hdist = static_cast<int>(dl.size());
  h.codelen_lengths.assign(19, 0);
  for (int s = 0; s < 16; ++s) h.codelen_lengths[s] = 4;
  for (uint8_t l : ll) h.symbols.push_back(l);
  for (uint8_t l : dl) h.symbols.push_back(l);
  return h;
}

inline void write_header(bit_stream& out, bool last, const dynamic_header& h) {
  static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  out.bits(last ? 1 : 0, 1);
  out.bits(2, 2);
  out.bits(static_cast<uint32_t>(h.hlit - 257), 5);
  out.bits(static_cast<uint32_t>(h.hdist - 1), 5);
  out.bits(15, 4);  // all 19 code length code lengths
  for (int i = 0; i < 19; ++i) out.bits(h.codelen_lengths[order[i]], 3);
  std::vector<uint32_t> cc = canonical_codes(h.codelen_lengths);
  for (size_t i = 0; i < h.symbols.size(); ++i) {
    int s = h.symbols[i];
    out.code(cc[s], h.codelen_lengths[s]);
    if (s == 16) out.bits(static_cast<uint32_t>(h.symbols[++i]), 2);
    if (s == 17) out.bits(static_cast<uint32_t>(h.symbols[++i]), 3);
    if (s == 18) out.bits(static_cast<uint32_t>(h.symbols[++i]), 7);
  }
}

inline void dynamic_block(bit_stream& out, bool last, const std::vector<uint8_t>& ll, const std::vector<uint8_t>& dl,
                          const std::vector<token>& tokens) {
  write_header(out, last, plain_header(ll, dl));
  write_tokens(out, tokens, ll, dl);
}

}  // namespace streams
