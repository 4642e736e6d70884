#pragma once
// The encoder's bit writer: bits go out least significant first (the Deflate bit order) through a
// 1024-byte buffer to the output file; raw bytes go straight to the file after an alignment.

#include <windows.h>

#include <cstdint>

constexpr uint32_t kOutBufBytes = 1024;

struct BitWriter {
  HFILE out_handle;
  uint64_t bit_buf;    // pending bits, lowest first
  uint32_t bit_count;  // number of pending bits, below 32 between calls
  uint32_t out_fill;
  bool write_failed;  // a write fell short since bits_start
  uint8_t out_buf[kOutBufBytes];
};

// Member data goes to out_handle (a handle of the _lopen family) from its current position on.
void bits_start(BitWriter& w, HFILE out_handle);

// True when a write of member data since bits_start failed or came up short: the member data in the
// file is then incomplete and the member must fail.
inline bool bits_write_failed(const BitWriter& w) { return w.write_failed; }

// Writes out the filled part of out_buf with one write.
void bits_flush_buffer(BitWriter& w);

// Sends the lowest length bits of value (length 0 to 16; value has no bits above them).
inline void bits_put(BitWriter& w, uint32_t value, uint32_t length) {
  w.bit_buf |= static_cast<uint64_t>(value) << w.bit_count;
  w.bit_count += length;
  if (w.bit_count >= 32) {
    if (w.out_fill > kOutBufBytes - 4) bits_flush_buffer(w);
    uint32_t word = static_cast<uint32_t>(w.bit_buf);
    w.out_buf[w.out_fill] = static_cast<uint8_t>(word);
    w.out_buf[w.out_fill + 1] = static_cast<uint8_t>(word >> 8);
    w.out_buf[w.out_fill + 2] = static_cast<uint8_t>(word >> 16);
    w.out_buf[w.out_fill + 3] = static_cast<uint8_t>(word >> 24);
    w.out_fill += 4;
    w.bit_buf >>= 32;
    w.bit_count -= 32;
  }
}

// Pads the pending bits with zeros to a whole byte and pushes everything buffered to the file.
void bits_align(BitWriter& w);

// Aligns, then for a stored block sends its length and the length's ones' complement (16 bits each),
// then writes length bytes from data straight to the file.
void bits_write_raw(BitWriter& w, const uint8_t* data, uint32_t length, bool stored_block_header);

// True when the output can be positioned: moving it by -1 and then by +1 from where it stands both
// succeed. Only asked while nothing is buffered.
bool bits_output_seekable(BitWriter& w);

// Reverses the lowest length bits of code (the Deflate order of Huffman code bits).
uint32_t bits_reverse(uint32_t code, uint32_t length);
