#include "member_verify.h"

#include <new>

#include "handles.h"
#include "member_reader.h"
#include "worker_threads.h"
#include "zip_file_io.h"
#include "zip_exports.h"

namespace {

// A share of the members to read back: every step-th from first on, through a handle of its own.
struct verify_share {
  const WCHAR* file_name;
  const zip_entry* const* members;
  size_t count;
  size_t first;
  size_t step;
  int status;
};

DWORD WINAPI check_share(void* share_pointer) {
  verify_share& share = *static_cast<verify_share*>(share_pointer);
  UniqueFile file(CreateFileW(share.file_name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    share.status = kZipShortRead;
    return 0;
  }
  inflater decoder;
  for (size_t i = share.first; i < share.count && share.status == kZipOk; i += share.step) {
    const zip_entry& e = *share.members[i];
    share.status = verify_member(as_hfile(file.get()), e.local_header_offset, e.crc32, e.uncompressed_size, &decoder);
  }
  return 0;
}

}  // namespace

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

int verify_members(const WCHAR* file_name, const zip_entry* first, int threads) {
  size_t count = 0;
  for (const zip_entry* e = first; e; e = e->next) ++count;
  if (count == 0) return kZipOk;
  const zip_entry** members = new (std::nothrow) const zip_entry*[count];
  if (!members) return kZipShortRead;
  size_t n = 0;
  for (const zip_entry* e = first; e; e = e->next) members[n++] = e;

  size_t shares_wanted = threads > 0 ? static_cast<size_t>(threads) : 1;
  if (shares_wanted > count) shares_wanted = count;
  if (shares_wanted > kMostWorkerThreads) shares_wanted = kMostWorkerThreads;
  verify_share shares[kMostWorkerThreads];
  UniqueHandle started[kMostWorkerThreads];
  for (size_t t = 0; t < shares_wanted; ++t) shares[t] = {file_name, members, count, t, shares_wanted, kZipOk};
  for (size_t t = 1; t < shares_wanted; ++t)
    started[t].reset(CreateThread(nullptr, 0, check_share, &shares[t], 0, nullptr));
  check_share(&shares[0]);
  int status = shares[0].status;
  for (size_t t = 1; t < shares_wanted; ++t) {
    if (started[t])
      WaitForSingleObject(started[t].get(), INFINITE);
    else
      check_share(&shares[t]);  // no thread for it: this one takes its share
    if (status == kZipOk) status = shares[t].status;
  }
  delete[] members;
  return status;
}
