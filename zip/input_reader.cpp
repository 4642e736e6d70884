// The member's source file as the encoder reads it, with the Zip CRC-32 kept on the way.
#include "input_reader.h"

#include "crc32.h"

namespace {

HFILE source_handle = HFILE_ERROR;
uint32_t crc_register = kCrc32Start;  // complemented when read out
uint64_t bytes_read = 0;
bool read_failed = false;

}  // namespace

void input_begin(HFILE source) {
  source_handle = source;
  crc_register = kCrc32Start;
  bytes_read = 0;
  read_failed = false;
}

uint32_t read_input(uint8_t* buf, uint32_t count) {
  if (count == 0 || read_failed) return 0;
  UINT got = _lread(source_handle, buf, count);
  // _lread reports a failure as HFILE_ERROR in place of a count; anything above count is one too.
  if (got == static_cast<UINT>(HFILE_ERROR) || got > count) {
    read_failed = true;
    return 0;
  }
  crc_register = crc32_add(crc_register, buf, got);
  bytes_read += got;
  return got;
}

uint32_t input_crc32() { return crc32_value(crc_register); }

uint64_t input_byte_count() { return bytes_read; }

bool input_read_failed() { return read_failed; }
