// Output side of the encoder: a bit accumulator over a 16 KB buffer, written with one _lwrite per
// filled buffer, per alignment and per raw copy. A short or failed write is remembered for the caller.
#include "bit_writer.h"

#include <cstring>

namespace {

void write_out(bit_writer& w, const void* data, uint32_t length) {
  if (length == 0) return;
  UINT written = _lwrite(w.out_handle, static_cast<LPCCH>(data), length);
  if (written != length) w.write_failed = true;
}

}  // namespace

void bits_start(bit_writer& w, HFILE out_handle) {
  w.out_handle = out_handle;
  w.bit_buf = 0;
  w.bit_count = 0;
  w.out_fill = 0;
  w.write_failed = false;
}

void bits_flush_buffer(bit_writer& w) {
  write_out(w, w.out_buf, w.out_fill);
  w.out_fill = 0;
}

void bits_flush_full(bit_writer& w) {
  write_out(w, w.out_buf, kOutBufBytes);
  w.out_fill -= kOutBufBytes;
  std::memcpy(w.out_buf, w.out_buf + kOutBufBytes, w.out_fill);
}

void bits_align(bit_writer& w) {
  bits_spill(w);
  if (w.bit_count != 0) w.out_buf[w.out_fill++] = static_cast<uint8_t>(w.bit_buf);
  w.bit_buf = 0;
  w.bit_count = 0;
  bits_flush_buffer(w);
}

void bits_write_raw(bit_writer& w, const uint8_t* data, uint32_t length, bool stored_block_header) {
  bits_align(w);
  if (stored_block_header) {
    uint16_t complement = static_cast<uint16_t>(~length);
    w.out_buf[0] = static_cast<uint8_t>(length);
    w.out_buf[1] = static_cast<uint8_t>(length >> 8);
    w.out_buf[2] = static_cast<uint8_t>(complement);
    w.out_buf[3] = static_cast<uint8_t>(complement >> 8);
    w.out_fill = 4;
    bits_flush_buffer(w);
  }
  write_out(w, data, length);
}

bool bits_output_seekable(bit_writer& w) {
  HFILE h = w.out_handle;
  if (_llseek(h, -1, FILE_CURRENT) == HFILE_ERROR) return false;
  if (_llseek(h, 1, FILE_CURRENT) == HFILE_ERROR) {
    // The output now stands one byte early; the next write would damage what precedes the member.
    w.write_failed = true;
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
