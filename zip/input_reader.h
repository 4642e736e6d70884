#pragma once
// The source side of a member: the encoder reads the file through read_input, which keeps the
// member's CRC-32 and byte count as the bytes go by.

#include <windows.h>

#include <cstdint>

// Makes source (a handle of the _lopen family, opened for reading) the file read_input reads, and
// restarts the CRC-32 register, the byte count and the failure mark.
void input_begin(HFILE source);

// Reads up to count bytes of the source into buf; result the number read, 0 at the end of the file.
// A failed read also gives 0 (so the encoder ends the member), adds nothing and sets input_read_failed.
uint32_t read_input(uint8_t* buf, uint32_t count);

// CRC-32 (the Zip one) of the bytes read since input_begin.
uint32_t input_crc32();

// Bytes read since input_begin; 64 bits wide, so a source of 4 GiB or more shows as such.
uint64_t input_byte_count();

// True when a read failed since input_begin: the member's data and CRC-32 are not the file's.
bool input_read_failed();
