#pragma once
// One member's data read back out of an open archive: its local header locates the data, and the
// decoder turns it into the member's bytes, checked against the member's CRC-32 and size.

#include <windows.h>

#include <cstdint>

#include "inflate.h"
#include "zip_exports.h"
#include "zip_records.h"

// The next count bytes of a handle of the _lopen family, from its current position.
class hfile_source final : public inflate_source {
 public:
  hfile_source(HFILE file, uint64_t count) : file_(file), left_(count) {}
  int64_t read(uint8_t* buf, uint32_t max) override;

 private:
  HFILE file_;
  uint64_t left_;
};

// What a local header says about its member.
struct local_header_facts {
  uint16_t flags;
  uint16_t method;
  uint32_t crc32;
  uint32_t compressed_size;
  uint32_t size;
  uint64_t data_offset;  // where the member data begins
};

// Reads the local header at offset. Result kZipOk, kZipShortRead (cut short or a failed seek) or
// kZipBadLayout (no local header signature there).
int read_local_header(HFILE archive, uint64_t offset, local_header_facts& facts);

// Decodes compressed_size bytes of member data of method at data_offset into sink and compares the
// output with expected_crc32 and expected_size. Result kZipOk; kZipUnsupportedMethod; kZipDamaged
// (data that does not decode, or another CRC-32 or size); kZipShortRead (a read or seek failed);
// kZipTargetFailed (the sink refused bytes).
int decode_member_data(HFILE archive, uint64_t data_offset, uint64_t compressed_size, uint16_t method,
                       uint32_t expected_crc32, uint64_t expected_size, inflater& decoder, inflate_sink& sink);
