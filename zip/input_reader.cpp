// The member's source file as the encoder reads it, with the Zip CRC-32 kept on the way.
#include "input_reader.h"

#include "crc32.h"

void input_begin(input_reader& in, HFILE source) {
  in.source = source;
  in.crc_register = kCrc32Start;
  in.bytes_read = 0;
  in.read_failed = false;
}

uint32_t read_input(input_reader& in, uint8_t* buf, uint32_t count) {
  if (count == 0 || in.read_failed) return 0;
  UINT got = _lread(in.source, buf, count);
  // _lread reports a failure as HFILE_ERROR in place of a count; anything above count is one too.
  if (got == static_cast<UINT>(HFILE_ERROR) || got > count) {
    in.read_failed = true;
    return 0;
  }
  in.crc_register = crc32_add(in.crc_register, buf, got);
  in.bytes_read += got;
  return got;
}
