#pragma once
// The source side of a member: the encoder reads the file through read_input, which keeps the
// member's CRC-32 and byte count as the bytes go by.

#include <windows.h>

#include <cstdint>

#include "crc32.h"

struct input_reader {
  HFILE source;
  uint32_t crc_register;  // complemented when read out
  uint64_t bytes_read;
  bool read_failed;
};

// Makes source (a handle of the _lopen family, opened for reading) the file read_input reads, and
// restarts the CRC-32 register, the byte count and the failure mark.
void input_begin(input_reader& in, HFILE source);

// Reads up to count bytes of the source into buf; result the number read, 0 at the end of the file.
// A failed read also gives 0 (so the encoder ends the member), adds nothing and sets input_read_failed.
uint32_t read_input(input_reader& in, uint8_t* buf, uint32_t count);

// CRC-32 (the Zip one) of the bytes read since input_begin.
inline uint32_t input_crc32(const input_reader& in) { return crc32_value(in.crc_register); }

// Bytes read since input_begin; 64 bits wide, so a source of 4 GiB or more shows as such.
inline uint64_t input_byte_count(const input_reader& in) { return in.bytes_read; }

// True when a read failed since input_begin: the member's data and CRC-32 are not the file's.
inline bool input_read_failed(const input_reader& in) { return in.read_failed; }
