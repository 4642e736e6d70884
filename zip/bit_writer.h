#pragma once
// The encoder's bit writer: bits go out least significant first (the Deflate bit order) through a
// 16 KB buffer to the output file; raw bytes go straight to the file after an alignment.

#include <windows.h>

#include <cstdint>
#include <cstring>

// Under Wine a write of 1 KB costs about 3.7 us and one of 16 KB about 8.4 us: the buffer is large
// enough that the calls cost little beside the coding.
constexpr uint32_t kOutBufBytes = 16384;

struct bit_writer {
  HFILE out_handle;
  uint64_t bit_buf;    // pending bits, lowest first
  uint32_t bit_count;  // number of pending bits, below 48 between calls of bits_put
  uint32_t out_fill;
  bool write_failed;  // a write fell short since bits_start
  // Whole bytes go in eight at a time; the room past kOutBufBytes takes what spills over.
  uint8_t out_buf[kOutBufBytes + 8];
};

// Member data goes to out_handle (a handle of the _lopen family) from its current position on.
void bits_start(bit_writer& w, HFILE out_handle);

// True when a write of member data since bits_start failed or came up short: the member data in the
// file is then incomplete and the member must fail.
inline bool bits_write_failed(const bit_writer& w) { return w.write_failed; }

// Writes out the filled part of out_buf with one write.
void bits_flush_buffer(bit_writer& w);

// Writes out the full kOutBufBytes of out_buf and keeps what lies past them.
void bits_flush_full(bit_writer& w);

// Moves the whole bytes of the pending bits into out_buf, leaving fewer than 8 bits pending.
inline void bits_spill(bit_writer& w) {
  const uint64_t buf = w.bit_buf;
  std::memcpy(w.out_buf + w.out_fill, &buf, sizeof buf);  // lowest byte first: Windows is little-endian
  const uint32_t whole = w.bit_count & ~7u;
  w.out_fill += whole >> 3;
  w.bit_buf = buf >> whole;
  w.bit_count -= whole;
  if (w.out_fill >= kOutBufBytes) bits_flush_full(w);
}

// Adds the lowest length bits of value without moving anything out: bits_put, its caller, spills
// at 48 pending bits, so 16 more always fit in 64.
inline void bits_add(bit_writer& w, uint64_t value, uint32_t length) {
  w.bit_buf |= value << w.bit_count;
  w.bit_count += length;
}

// Sends the lowest length bits of value (length 0 to 16; value has no bits above them).
inline void bits_put(bit_writer& w, uint32_t value, uint32_t length) {
  bits_add(w, value, length);
  if (w.bit_count >= 48) bits_spill(w);
}

// Pads the pending bits with zeros to a whole byte and pushes everything buffered to the file.
void bits_align(bit_writer& w);

// Aligns, then for a stored block sends its length and the length's ones' complement (16 bits each),
// then writes length bytes from data straight to the file.
void bits_write_raw(bit_writer& w, const uint8_t* data, uint32_t length, bool stored_block_header);

// True when the output can be positioned: moving it by -1 and then by +1 from where it stands both
// succeed. Only asked while nothing is buffered.
bool bits_output_seekable(bit_writer& w);

// Reverses the lowest length bits of code (the Deflate order of Huffman code bits).
uint32_t bits_reverse(uint32_t code, uint32_t length);
