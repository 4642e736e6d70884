/*
 * Decodes a whole raw Deflate member held in memory and keeps a record of each block beside the
 * decoded bytes. inflate loops over blocks, reading through one BitReader whose position carries
 * on from block to block, and hands the symbol stream of fixed and dynamic blocks to codes with
 * two Huffman tables built for that block. The output in Stream::data spans all blocks, since a
 * match may reach back into an earlier one. The first fault stops decoding with a message in
 * Stream::error, and the block being read then is not added to Stream::blocks.
 */
#pragma once
// A small raw Deflate decoder for the encoder's tests: inflates a member and reports, per block, its
// type, last flag, symbols and code lengths, so that tests can assert block choices and not just
// validity. Written for tests only; it checks what it reads and reports the first fault.

#include <cstdint>
#include <string>
#include <vector>

namespace inspect {

struct Symbol {
  uint32_t length;  // 0 for a literal
  uint32_t value;   // the literal byte, or the distance
};

struct Block {
  int type = -1;  // 0 stored, 1 fixed, 2 dynamic
  bool last = false;
  size_t start_bit = 0;
  // Stays empty for a stored block, whose bytes go only to Stream::data.
  std::vector<Symbol> symbols;  // without the end-of-block symbol
  uint32_t stored_length = 0;
  // Dynamic blocks: the code lengths as sent.
  std::vector<uint8_t> lit_lengths, dist_lengths, len_code_lengths;
  int hlit = 0, hdist = 0, hclen = 0;
  uint32_t input_bytes = 0;  // bytes this block decodes to
};

struct Stream {
  // Set only once the last block has been decoded; after a fault it stays false, end_bit stays 0,
  // and data may hold the bytes decoded so far.
  bool ok = false;
  std::string error;
  std::vector<Block> blocks;
  std::vector<uint8_t> data;
  size_t end_bit = 0;  // bits read, up to and with the last block's end
};

class BitReader {
 public:
  // Keeps a reference and no copy, so the vector must outlive the reader and stay unchanged.
  BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // Takes bits from the low end of each byte and puts the first one read in bit 0 of out. Asking
  // for 0 bits succeeds with 0, which the length and distance symbols without extra bits depend
  // on. A read past the end returns false with the remaining bits already consumed.
  bool bits(int n, uint32_t& out) {
    out = 0;
    for (int i = 0; i < n; i++) {
      if (pos_ >= bytes_.size() * 8) return false;
      out |= static_cast<uint32_t>((bytes_[pos_ >> 3] >> (pos_ & 7)) & 1) << i;
      pos_++;
    }
    return true;
  }
  // Rounds up to a byte boundary: position 3 becomes 8, while 8 stays 8.
  void align() { pos_ = (pos_ + 7) & ~static_cast<size_t>(7); }
  size_t pos() const { return pos_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// Canonical Huffman decoding by code length, as RFC 1951 defines the codes.
struct Huffman {
  std::vector<uint8_t> lengths;
  bool build(const std::vector<uint8_t>& lens, std::string& error) {
    lengths = lens;
    int count[16] = {};
    for (uint8_t l : lens) {
      // Must come before the count, which has room for lengths 0 to 15 only.
      if (l > 15) {
        error = "code length above 15";
        return false;
      }
      count[l]++;
    }
    count[0] = 0;
    // Codes still free at each length: the number doubles with every extra bit, less those used.
    // Three codes of length 1 give 2 - 3 = -1 and are refused; codes left over at the end are
    // accepted.
    int left = 1;
    for (int b = 1; b <= 15; b++) {
      left = left * 2 - count[b];
      if (left < 0) {
        error = "over-subscribed code";
        return false;
      }
    }
    code_first.assign(16, 0);
    index_first.assign(16, 0);
    counts.assign(count, count + 16);
    sorted.clear();
    // Orders symbols by code length, then by value, which is the order canonical codes are handed
    // out in. Symbols of length 0 have no code and are left out.
    for (int b = 1; b <= 15; b++)
      for (size_t s = 0; s < lens.size(); s++)
        if (lens[s] == b) sorted.push_back(static_cast<int>(s));
    return true;
  }
  // Reads one bit at a time, with first as the lowest code of the current length and index as its
  // place in sorted. With lengths a 1, b 2, c 2, the bits 11 fail at length 1, then give code 3
  // and first 2 at length 2, so sorted[1 + 1] is c. Returns false when input runs out or 15 bits
  // match no code.
  bool decode(BitReader& in, int& symbol) const {
    int code = 0, first = 0, index = 0;
    for (int b = 1; b <= 15; b++) {
      uint32_t bit;
      if (!in.bits(1, bit)) return false;
      code |= static_cast<int>(bit);
      int c = counts[b];
      if (code - c < first) {
        symbol = sorted[static_cast<size_t>(index + (code - first))];
        return true;
      }
      index += c;
      first += c;
      first <<= 1;
      code <<= 1;
    }
    return false;
  }
  std::vector<int> code_first, index_first, counts, sorted;
};

// Indexed by symbol minus 257: symbol 266 is index 9, base 13 with one extra bit, so length 13 or
// 14.
inline const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The last entry with its 13 extra bits reaches 24577 + 8191 = 32768.
inline const uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                       33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                       1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline const uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
inline const uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

inline bool fail(Stream& s, const std::string& why) {
  s.error = why;
  return false;
}

inline bool codes(BitReader& in, Stream& s, Block& b, const Huffman& lit, const Huffman& dist) {
  for (;;) {
    int sym;
    if (!lit.decode(in, sym)) return fail(s, "bad literal/length code");
    if (sym < 256) {
      s.data.push_back(static_cast<uint8_t>(sym));
      b.symbols.push_back({0, static_cast<uint32_t>(sym)});
      b.input_bytes++;
      continue;
    }
    if (sym == 256) return true;
    sym -= 257;
    // The fixed code also has symbols 286 and 287, which would index past the length tables.
    if (sym >= 29) return fail(s, "length symbol above 285");
    uint32_t extra;
    if (!in.bits(kLengthExtra[sym], extra)) return fail(s, "truncated");
    uint32_t len = kLengthBase[sym] + extra;
    int dsym;
    if (!dist.decode(in, dsym)) return fail(s, "bad distance code");
    if (dsym >= 30) return fail(s, "distance symbol above 29");
    if (!in.bits(kDistExtra[dsym], extra)) return fail(s, "truncated");
    uint32_t d = kDistBase[dsym] + extra;
    // Keeps the index in the copy below from going under zero.
    if (d > s.data.size()) return fail(s, "distance before the start");
    // Copies byte by byte because source and destination may overlap: at distance 1 the last byte
    // is repeated len times.
    for (uint32_t i = 0; i < len; i++) s.data.push_back(s.data[s.data.size() - d]);
    b.symbols.push_back({len, d});
    b.input_bytes += len;
  }
}

inline Stream inflate(const std::vector<uint8_t>& bytes) {
  Stream s;
  BitReader in(bytes);
  for (;;) {
    Block b;
    b.start_bit = in.pos();
    uint32_t v;
    if (!in.bits(1, v)) {
      fail(s, "truncated header");
      return s;
    }
    b.last = v != 0;
    if (!in.bits(2, v)) {
      fail(s, "truncated header");
      return s;
    }
    b.type = static_cast<int>(v);
    if (b.type == 0) {
      in.align();
      uint32_t len, nlen;
      if (!in.bits(16, len) || !in.bits(16, nlen)) {
        fail(s, "truncated stored header");
        return s;
      }
      // The second field must be the bitwise complement of the first: length 100 is 0x0064, paired
      // with 0xFF9B.
      if ((len ^ 0xFFFF) != nlen) {
        fail(s, "stored length complement wrong");
        return s;
      }
      for (uint32_t i = 0; i < len; i++) {
        if (!in.bits(8, v)) {
          fail(s, "truncated stored data");
          return s;
        }
        s.data.push_back(static_cast<uint8_t>(v));
      }
      b.stored_length = len;
      b.input_bytes = len;
    } else if (b.type == 1) {
      // Only 30 of the 32 five-bit distance codes are assigned, so the other two fail in decode as
      // a bad distance code.
      std::vector<uint8_t> ll(288), dl(30, 5);
      for (int i = 0; i < 288; i++) ll[static_cast<size_t>(i)] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
      Huffman lit, dist;
      lit.build(ll, s.error);
      dist.build(dl, s.error);
      if (!codes(in, s, b, lit, dist)) return s;
    } else if (b.type == 2) {
      uint32_t hlit, hdist, hclen;
      if (!in.bits(5, hlit) || !in.bits(5, hdist) || !in.bits(4, hclen)) {
        fail(s, "truncated");
        return s;
      }
      b.hlit = static_cast<int>(hlit + 257);
      b.hdist = static_cast<int>(hdist + 1);
      b.hclen = static_cast<int>(hclen + 4);
      std::vector<uint8_t> cl(19, 0);
      for (int i = 0; i < b.hclen; i++) {
        if (!in.bits(3, v)) {
          fail(s, "truncated");
          return s;
        }
        // Lengths arrive in kOrder, and symbols beyond hclen keep length 0.
        cl[kOrder[i]] = static_cast<uint8_t>(v);
      }
      b.len_code_lengths = cl;
      Huffman clh;
      if (!clh.build(cl, s.error)) return s;
      std::vector<uint8_t> lens;
      // Literal and distance lengths form one sequence, so a repeat may run across the border
      // between them; it is split only afterwards.
      while (lens.size() < static_cast<size_t>(b.hlit + b.hdist)) {
        int sym;
        if (!clh.decode(in, sym)) {
          fail(s, "bad code-length code");
          return s;
        }
        if (sym < 16) {
          lens.push_back(static_cast<uint8_t>(sym));
        } else if (sym == 16) {
          if (lens.empty()) {
            fail(s, "repeat with no previous length");
            return s;
          }
          if (!in.bits(2, v)) {
            fail(s, "truncated");
            return s;
          }
          for (uint32_t i = 0; i < v + 3; i++) lens.push_back(lens.back());
        } else if (sym == 17) {
          if (!in.bits(3, v)) {
            fail(s, "truncated");
            return s;
          }
          lens.insert(lens.end(), v + 3, 0);
        } else {
          if (!in.bits(7, v)) {
            fail(s, "truncated");
            return s;
          }
          lens.insert(lens.end(), v + 11, 0);
        }
      }
      // A repeat can overshoot the total: with 258 expected and 250 read, a zero run of 11 gives
      // 261.
      if (lens.size() != static_cast<size_t>(b.hlit + b.hdist)) {
        fail(s, "code lengths run past the end");
        return s;
      }
      b.lit_lengths.assign(lens.begin(), lens.begin() + b.hlit);
      b.dist_lengths.assign(lens.begin() + b.hlit, lens.end());
      Huffman lit, dist;
      if (!lit.build(b.lit_lengths, s.error) || !dist.build(b.dist_lengths, s.error)) return s;
      if (!codes(in, s, b, lit, dist)) return s;
    } else {
      fail(s, "block type 3");
      return s;
    }
    s.blocks.push_back(b);
    if (b.last) break;
  }
  // Bytes after the last block are not an error here; a caller can compare this position, rounded
  // up to bytes, with the input size.
  s.end_bit = in.pos();
  s.ok = true;
  return s;
}

}  // namespace inspect
