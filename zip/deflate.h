#pragma once
// The Deflate encoder's entry: the bytes of one source file coded into one member's data.

#include <windows.h>

#include <cstdint>

// The only level coded (any other value is coded like it); it sets kFlagLevel9 in the member's flags.
constexpr int kDeflateLevel = 9;
constexpr uint16_t kFlagLevel9 = 0x0002;

// The largest size a member can have in an archive without the 64-bit extension (4 GiB - 1).
constexpr uint64_t kMaxMemberBytes = 0xFFFFFFFF;

struct deflate_result {
  uint64_t data_bytes;  // member data written; above kMaxMemberBytes it cannot be described
  uint64_t bytes_read;  // bytes of the source read
  uint32_t crc32;       // CRC-32 (the Zip one) of those bytes
  bool write_failed;    // a write of member data failed or came up short: the member must fail
  bool read_failed;     // a read of the source failed: the data and CRC-32 are not the file's
};

// Codes the whole of source (a handle of the _lopen family, open for reading) into member data written
// to out (a handle of the same family) from its current position on. *member_method is left as it is
// (8), or set to 0 when the whole file is stored unchanged: the member data is then the file's bytes.
// Storing whole needs out to be positionable one byte back. Encodes with the library's own state: for
// callers that encode one member at a time in the process.
deflate_result deflate_encode(HFILE source, HFILE out, int level, uint16_t* member_method, uint16_t* member_flags);

// All an encoding works on (about 850 KB): threads that encode at the same time each use their own.
struct deflate_state;

// A new state, or nullptr when the memory is not there. Made once per thread, not per member.
deflate_state* deflate_state_create();
void deflate_state_free(deflate_state* s);

// As above, with the given state; output and figures are the same whichever state is used.
deflate_result deflate_encode(deflate_state& s, HFILE source, HFILE out, int level, uint16_t* member_method,
                              uint16_t* member_flags);
