#include "inflate_tables.h"

namespace {

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct symbol_tables {
  uint32_t litlen[kLitLenSymbols];
  uint32_t dist[kDistSymbols];
  uint32_t codelen[kCodeLenSymbols];
  constexpr symbol_tables() : litlen(), dist(), codelen() {
    for (int s = 0; s < 256; s++) litlen[s] = make_entry(kEntryLiteral, s);
    litlen[256] = make_entry(kEntryEnd, 0);
    for (int s = 257; s < 286; s++) litlen[s] = make_entry(kEntryLength, kLengthBase[s - 257], kLengthExtra[s - 257]);
    litlen[286] = litlen[287] = make_entry(kEntryBad, 0);
    for (int s = 0; s < 30; s++) dist[s] = make_entry(kEntryLength, kDistBase[s], kDistExtra[s]);
    dist[30] = dist[31] = make_entry(kEntryBad, 0);
    for (int s = 0; s < kCodeLenSymbols; s++) codelen[s] = make_entry(kEntryLiteral, s);
  }
};
constexpr symbol_tables kSymbols;

uint32_t reversed(uint32_t code, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; i++) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

}  // namespace

const uint32_t* litlen_symbol_entries() { return kSymbols.litlen; }
const uint32_t* dist_symbol_entries() { return kSymbols.dist; }
const uint32_t* codelen_symbol_entries() { return kSymbols.codelen; }

bool build_table(const uint8_t* lengths, int count, int primary_bits, code_rule rule, const uint32_t* symbol_entry,
                 uint32_t* table) {
  int per_length[kMaxCodeBits + 1] = {};
  for (int s = 0; s < count; s++) {
    if (lengths[s] > kMaxCodeBits) return false;
    per_length[lengths[s]]++;
  }
  // The code space left after each length; below zero the lengths over-subscribe it.
  int32_t left = 1;
  int used = 0;
  for (int len = 1; len <= kMaxCodeBits; len++) {
    left = (left << 1) - per_length[len];
    if (left < 0) return false;
    used += per_length[len];
  }
  if (left != 0) {
    bool small = used == 0 || (used == 1 && per_length[1] == 1);
    if (rule != kCodeCompleteOrSmall || !small) return false;
  }

  // The first code of each length, as the canonical code assigns them in symbol order.
  uint32_t next_code[kMaxCodeBits + 2] = {};
  uint32_t code = 0;
  for (int len = 1; len <= kMaxCodeBits; len++) {
    code = (code + (len == 1 ? 0 : per_length[len - 1])) << 1;
    next_code[len] = code;
  }

  const uint32_t primary_size = 1u << primary_bits;
  const uint32_t bad = make_entry(kEntryBad, 0);
  for (uint32_t i = 0; i < primary_size; i++) table[i] = bad;

  // Codes longer than the primary level: the longest one behind each primary slot sizes its sub-table.
  uint32_t codes[kLitLenSymbols];
  uint8_t longest[1u << kLitLenPrimaryBits] = {};
  for (int s = 0; s < count; s++) {
    int len = lengths[s];
    if (len == 0) continue;
    codes[s] = reversed(next_code[len]++, len);
    if (len > primary_bits) {
      uint32_t slot = codes[s] & (primary_size - 1);
      if (len > longest[slot]) longest[slot] = static_cast<uint8_t>(len);
    }
  }
  uint32_t next_free = primary_size;
  for (uint32_t slot = 0; slot < primary_size; slot++) {
    if (longest[slot] == 0) continue;
    uint32_t sub_bits = longest[slot] - primary_bits;
    table[slot] = make_entry(kEntryLink, next_free, sub_bits, primary_bits);
    for (uint32_t i = 0; i < (1u << sub_bits); i++) table[next_free + i] = bad;
    next_free += 1u << sub_bits;
  }

  for (int s = 0; s < count; s++) {
    int len = lengths[s];
    if (len == 0) continue;
    if (len <= primary_bits) {
      uint32_t e = symbol_entry[s] | static_cast<uint32_t>(len);
      for (uint32_t i = codes[s]; i < primary_size; i += 1u << len) table[i] = e;
    } else {
      uint32_t link = table[codes[s] & (primary_size - 1)];
      uint32_t* sub = table + entry_value(link);
      uint32_t sub_size = 1u << entry_extra(link);
      uint32_t rest = static_cast<uint32_t>(len - primary_bits);
      uint32_t e = symbol_entry[s] | rest;
      for (uint32_t i = codes[s] >> primary_bits; i < sub_size; i += 1u << rest) sub[i] = e;
    }
  }
  return true;
}
