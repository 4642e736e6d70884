#include "member_verify.h"

#include "member_reader.h"

int verify_member(HFILE archive, uint32_t local_header_offset, uint32_t expected_crc32, uint32_t expected_size,
                  inflater* decoder) {
  local_header_facts local;
  if (int st = read_local_header(archive, local_header_offset, local)) return st;
  // The writer puts the final sizes into the local header: they are part of what is checked.
  if (local.crc32 != expected_crc32 || local.size != expected_size) return kZipDamaged;
  discard_sink nothing;
  if (decoder)
    return decode_member_data(archive, local.data_offset, local.compressed_size, local.method, expected_crc32,
                              expected_size, *decoder, nothing);
  inflater own;
  return decode_member_data(archive, local.data_offset, local.compressed_size, local.method, expected_crc32,
                            expected_size, own, nothing);
}
