// One member through the encoder: the source feeds the match finder, whose symbols the block coder
// writes through the bit writer.
#include "deflate.h"

#include "bit_writer.h"
#include "deflate_blocks.h"
#include "deflate_match.h"
#include "input_reader.h"

deflate_result deflate_encode(HFILE source, HFILE out, int level, uint16_t* member_method, uint16_t* member_flags) {
  input_begin(source);
  bits_start(out);
  coder_setup(member_method);
  match_setup(level, member_flags);
  deflate_result r;
  r.data_bytes = deflate_member();
  r.bytes_read = input_byte_count();
  r.crc32 = input_crc32();
  r.write_failed = deflate_write_failed();
  r.read_failed = input_read_failed();
  return r;
}
