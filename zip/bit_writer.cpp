// Output side of the encoder: a bit accumulator over a 1024-byte buffer, written with one _lwrite per
// filled buffer, per alignment and per raw copy. A short or failed write is remembered for the caller.
#include "bit_writer.h"

BitWriter bit_writer = {HFILE_ERROR, 0, 0, 0, false, {}};

namespace {

void write_out(const void* data, uint32_t length) {
  if (length == 0) return;
  UINT written = _lwrite(bit_writer.out_handle, static_cast<LPCCH>(data), length);
  if (written != length) bit_writer.write_failed = true;
}

}  // namespace

void bits_start(HFILE out_handle) {
  bit_writer.out_handle = out_handle;
  bit_writer.bit_buf = 0;
  bit_writer.bit_count = 0;
  bit_writer.out_fill = 0;
  bit_writer.write_failed = false;
}

bool deflate_write_failed() { return bit_writer.write_failed; }

void bits_flush_buffer() {
  write_out(bit_writer.out_buf, bit_writer.out_fill);
  bit_writer.out_fill = 0;
}

void bits_align() {
  BitWriter& w = bit_writer;
  uint32_t bytes = (w.bit_count + 7) / 8;
  if (w.out_fill > kOutBufBytes - bytes) bits_flush_buffer();
  for (uint32_t i = 0; i < bytes; i++) w.out_buf[w.out_fill++] = static_cast<uint8_t>(w.bit_buf >> (8 * i));
  w.bit_buf = 0;
  w.bit_count = 0;
  bits_flush_buffer();
}

void bits_write_raw(const uint8_t* data, uint32_t length, bool stored_block_header) {
  BitWriter& w = bit_writer;
  bits_align();
  if (stored_block_header) {
    uint16_t complement = static_cast<uint16_t>(~length);
    w.out_buf[0] = static_cast<uint8_t>(length);
    w.out_buf[1] = static_cast<uint8_t>(length >> 8);
    w.out_buf[2] = static_cast<uint8_t>(complement);
    w.out_buf[3] = static_cast<uint8_t>(complement >> 8);
    w.out_fill = 4;
    bits_flush_buffer();
  }
  write_out(data, length);
}

bool bits_output_seekable() {
  HFILE h = bit_writer.out_handle;
  if (_llseek(h, -1, FILE_CURRENT) == HFILE_ERROR) return false;
  if (_llseek(h, 1, FILE_CURRENT) == HFILE_ERROR) {
    // The output now stands one byte early; the next write would damage what precedes the member.
    bit_writer.write_failed = true;
    return false;
  }
  return true;
}

uint32_t bits_reverse(uint32_t code, uint32_t length) {
  uint32_t result = 0;
  for (uint32_t i = 0; i < length; i++) {
    result = (result << 1) | (code & 1);
    code >>= 1;
  }
  return result;
}
