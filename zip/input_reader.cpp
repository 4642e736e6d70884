// The member's source file as the encoder reads it, with the Zip CRC-32 kept on the way.
#include "input_reader.h"

namespace {

// The reflected CRC-32 of ISO 3309 / ITU-T V.42 (polynomial 0xEDB88320), one entry per byte value.
struct Crc32Table {
  uint32_t entry[256];
  constexpr Crc32Table() : entry() {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[n] = c;
    }
  }
};
constexpr Crc32Table kCrcTable;

HFILE source_handle = HFILE_ERROR;
uint32_t crc_register = 0xFFFFFFFFu;  // complemented when read out
uint64_t bytes_read = 0;
bool read_failed = false;

}  // namespace

void input_begin(HFILE source) {
  source_handle = source;
  crc_register = 0xFFFFFFFFu;
  bytes_read = 0;
  read_failed = false;
}

uint32_t read_input(uint8_t *buf, uint32_t count) {
  if (count == 0 || read_failed) return 0;
  UINT got = _lread(source_handle, buf, count);
  // _lread reports a failure as HFILE_ERROR in place of a count; anything above count is one too.
  if (got == static_cast<UINT>(HFILE_ERROR) || got > count) {
    read_failed = true;
    return 0;
  }
  uint32_t c = crc_register;
  for (UINT i = 0; i < got; i++) c = kCrcTable.entry[(c ^ buf[i]) & 0xFF] ^ (c >> 8);
  crc_register = c;
  bytes_read += got;
  return got;
}

uint32_t input_crc32() { return crc_register ^ 0xFFFFFFFFu; }

uint64_t input_byte_count() { return bytes_read; }

bool input_read_failed() { return read_failed; }
