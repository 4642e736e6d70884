#pragma once
// Decoding tables for the decoder's prefix codes. A table is indexed by the next bits of the stream (the
// codes are stored first bit lowest): the primary level takes primary_bits bits, and codes longer than
// that continue in a sub-table of the slot their first primary_bits bits select.

#include <cstddef>
#include <cstdint>

// One table entry, 32 bits:
//   bits 0-7   bits of the stream the entry consumes (for a sub-table link: primary_bits)
//   bits 8-11  extra bits that follow the code (lengths and distances), or a sub-table's index bits
//   bits 12-14 kind
//   bits 16-31 value: literal byte, length or distance base, or a sub-table's offset in the table
enum entry_kind : uint32_t {
  kEntryLiteral = 0,
  kEntryLength = 1,
  kEntryEnd = 2,   // end of block
  kEntryLink = 3,  // the code goes on in a sub-table
  kEntryBad = 4,   // no code, or a symbol the format reserves
};

constexpr uint32_t entry_bits(uint32_t e) { return e & 0xFF; }
constexpr uint32_t entry_extra(uint32_t e) { return (e >> 8) & 0xF; }
constexpr uint32_t entry_kind_of(uint32_t e) { return (e >> 12) & 7; }
constexpr uint32_t entry_value(uint32_t e) { return e >> 16; }
constexpr uint32_t make_entry(uint32_t kind, uint32_t value, uint32_t extra = 0, uint32_t bits = 0) {
  return value << 16 | kind << 12 | extra << 8 | bits;
}

constexpr int kMaxCodeBits = 15;
constexpr int kLitLenSymbols = 288;  // 286 and 287 take part in the fixed code but never occur
constexpr int kDistSymbols = 32;     // 30 and 31 likewise
constexpr int kCodeLenSymbols = 19;

constexpr int kLitLenPrimaryBits = 10;
constexpr int kDistPrimaryBits = 8;
constexpr int kCodeLenPrimaryBits = 7;
// A sub-table per primary slot at most, one per long code at most, each of at most 2^(15 - primary).
constexpr size_t kLitLenTableEntries = (1u << kLitLenPrimaryBits) + kLitLenSymbols * (1u << (15 - kLitLenPrimaryBits));
constexpr size_t kDistTableEntries = (1u << kDistPrimaryBits) + kDistSymbols * (1u << (15 - kDistPrimaryBits));
constexpr size_t kCodeLenTableEntries = 1u << kCodeLenPrimaryBits;

// Which code length sets a table accepts besides a complete code.
enum code_rule {
  kCodeComplete,         // every code must be used exactly once (code lengths)
  kCodeCompleteOrSmall,  // also no code at all, or a single code of one bit (literal/length, distances)
};

// Fills table from the code lengths of count symbols; symbol_entry[s] is the entry of symbol s without
// its bit count. False when the lengths over-subscribe the code, or leave part of it unused beyond
// what rule allows, or a length is above 15. The table must hold the kind's *TableEntries.
bool build_table(const uint8_t* lengths, int count, int primary_bits, code_rule rule, const uint32_t* symbol_entry,
                 uint32_t* table);

// The entries of the literal/length, distance and code length symbols (286, 287, 30 and 31 are bad).
const uint32_t* litlen_symbol_entries();
const uint32_t* dist_symbol_entries();
const uint32_t* codelen_symbol_entries();
