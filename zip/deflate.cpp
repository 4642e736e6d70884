// One member through the encoder: the source feeds the match finder, whose symbols the block coder
// writes through the bit writer.
#include "deflate.h"

#include <new>

#include "deflate_parse.h"
#include "deflate_state.h"

namespace {

// The state of callers that encode on one thread only.
deflate_state shared_state;

}  // namespace

// Value-initialised, as the static state is: the bytes past the window's end are read but never written.
deflate_state* deflate_state_create() { return new (std::nothrow) deflate_state(); }

void deflate_state_free(deflate_state* s) { delete s; }

deflate_result deflate_encode(deflate_state& s, HFILE source, HFILE out, int level, uint16_t* member_method,
                              uint16_t* member_flags) {
  input_begin(s.input, source);
  bits_start(s.bits, out);
  coder_setup(s.coder, member_method);
  match_setup(s.finder, s.input, level, member_flags);
  deflate_result r;
  r.data_bytes = deflate_member(s);
  r.bytes_read = input_byte_count(s.input);
  r.crc32 = input_crc32(s.input);
  r.write_failed = bits_write_failed(s.bits);
  r.read_failed = input_read_failed(s.input);
  return r;
}

deflate_result deflate_encode(HFILE source, HFILE out, int level, uint16_t* member_method, uint16_t* member_flags) {
  return deflate_encode(shared_state, source, out, level, member_method, member_flags);
}
