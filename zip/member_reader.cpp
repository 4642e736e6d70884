#include "member_reader.h"

#include "zip_file_io.h"

int64_t hfile_source::read(uint8_t* buf, uint32_t max) {
  if (left_ == 0) return 0;
  uint32_t n = left_ < max ? static_cast<uint32_t>(left_) : max;
  UINT got = _lread(file_, buf, n);
  if (got == static_cast<UINT>(HFILE_ERROR) || got > n) return -1;
  left_ -= got;
  return got;
}

int read_local_header(HFILE archive, uint64_t offset, local_header_facts& facts) {
  uint8_t h[kLocalHeaderBytes];
  if (!seek_to(archive, offset) || !read_exact(archive, h, sizeof h)) return kZipShortRead;
  if (get32(h) != kLocalHeaderSig) return kZipBadLayout;
  facts.flags = get16(h + 6);
  facts.method = get16(h + 8);
  facts.crc32 = get32(h + 14);
  facts.compressed_size = get32(h + 18);
  facts.size = get32(h + 22);
  facts.data_offset = offset + kLocalHeaderBytes + get16(h + 26) + get16(h + 28);
  return kZipOk;
}

int decode_member_data(HFILE archive, uint64_t data_offset, uint64_t compressed_size, uint16_t method,
                       uint32_t expected_crc32, uint64_t expected_size, inflater& decoder, inflate_sink& sink) {
  if (method != 0 && method != 8) return kZipUnsupportedMethod;
  if (!seek_to(archive, data_offset)) return kZipShortRead;
  hfile_source source(archive, compressed_size);
  inflate_result r = decoder.run(method, source, sink, expected_size);
  switch (r.status) {
    case kInflateOk:
      break;
    case kInflateReadFailed:
      return kZipShortRead;
    case kInflateWriteFailed:
      return kZipTargetFailed;
    case kInflateNoMemory:
      return kZipShortRead;
    default:
      return kZipDamaged;
  }
  // A member cut short by the end of the file reads as data that ends early.
  if (r.size != expected_size || r.crc32 != expected_crc32) return kZipDamaged;
  return kZipOk;
}
