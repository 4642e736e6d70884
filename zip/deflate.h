#pragma once
// The Deflate encoder as the archive writer drives it: one member at a time, in this order:
//   input_begin(source)          (input_reader.h)
//   bits_start(temp_file)
//   coder_setup(&entry.method)
//   match_setup(level, &entry.flags)
//   n = deflate_member()
// then check deflate_write_failed() and input_read_failed(), and read the CRC-32 and the byte count
// from input_reader.h. All state is static in the library; one member at a time per process.

#include <windows.h>

#include <cstdint>

// Member data goes to out_handle (a handle of the _lopen family) from its current position on.
void bits_start(HFILE out_handle);

// Prepares the block coder for a new member. *member_method is left as it is (8), or set to 0 when the
// whole file is stored unchanged: the member data is then the file's bytes. The pointer is kept until
// deflate_member returns.
void coder_setup(uint16_t* member_method);

// Prepares the match finder for a new member and reads the first input through read_input. Level 9 is
// the only level coded (any other value is coded like 9); level 9 sets bit 1 (value 2) in *member_flags.
void match_setup(int level, uint16_t* member_flags);

// Codes the whole input into member data; result: the bytes of member data written. Counted in 64 bits:
// a result above 0xFFFFFFFF cannot be described in the archive and must fail the member.
uint64_t deflate_member();

// True when a write of member data since bits_start failed or came up short: the member data in the
// file is then incomplete and the member must fail.
bool deflate_write_failed();
