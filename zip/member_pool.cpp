#include "member_pool.h"

#include <cstdio>
#include <cwchar>
#include <new>

#include "locks.h"
#include "source_file.h"
#include "zip_exports.h"
#include "zip_file_io.h"

namespace {

constexpr size_t kNoSpill = kMostSpills;

}  // namespace

member_pool::member_pool(const zip_entry* const* members, size_t count, pool_work work, int level, uint16_t method,
                         const WCHAR* spill_base)
    : members_(members), count_(count), work_(work), level_(level), method_(method), spill_base_(spill_base) {}

member_pool::~member_pool() {
  {
    ExclusiveLock held(lock_);
    stopping_ = true;
  }
  WakeAllConditionVariable(&slot_free_);
  for (int i = 0; i < thread_count_; ++i) {
    WaitForSingleObject(threads_[i].get(), INFINITE);
    threads_[i].reset();
  }
  delete[] results_;
  delete[] done_;
}

bool member_pool::start(int threads) {
  results_ = new (std::nothrow) pooled_member[count_];
  done_ = new (std::nothrow) bool[count_]();
  if (!results_ || !done_) return false;
  if (threads < 1) threads = 1;
  if (threads > kMostWorkerThreads) threads = kMostWorkerThreads;
  ahead_ = kAheadPerThread * static_cast<size_t>(threads);
  for (int i = 0; i < threads; ++i) {
    threads_[thread_count_].reset(CreateThread(nullptr, 0, run, this, 0, nullptr));
    if (!threads_[thread_count_]) break;
    thread_count_++;
  }
  return thread_count_ > 0;
}

pooled_member& member_pool::take(size_t i) {
  ExclusiveLock held(lock_);
  while (!done_[i]) held.Wait(member_done_);
  return results_[i];
}

void member_pool::release(size_t i) {
  const pooled_member& r = results_[i];
  {
    ExclusiveLock held(lock_);
    released_ = i + 1;
    spilled_bytes_ -= r.coded.data_bytes;
    if (r.spill != INVALID_HANDLE_VALUE) {
      spill_file& f = spills_[r.spill_index];
      // A full file is free again once the writer is done with every member in it.
      if (--f.users == 0 && f.sealed) {
        f.sealed = false;
        f.end = kSpillDataAt;
        free_[free_count_++] = r.spill_index;
      }
    }
  }
  WakeConditionVariable(&slot_free_);
}

DWORD WINAPI member_pool::run(void* pool) {
  static_cast<member_pool*>(pool)->work();
  return 0;
}

bool member_pool::may_take(bool needs_spill) const {
  if (next_ >= released_ + ahead_) return false;
  if (needs_spill && free_count_ == 0 && spill_count_ >= kMostSpills) return false;
  return next_ == released_ || spilled_bytes_ < kMostSpilledBytes;
}

void member_pool::work() {
  const bool encodes = work_ == pool_work::kEncode;
  deflate_state* state = encodes ? deflate_state_create() : nullptr;
  size_t spill = kNoSpill;  // the file this thread appends to
  for (;;) {
    size_t i = 0;
    bool make = false;
    bool more = false;
    size_t close_from = 0;
    size_t close_to = 0;
    {
      ExclusiveLock held(lock_);
      const bool needs_spill = encodes && spill == kNoSpill;
      while (!stopping_ && next_ < count_ && !may_take(needs_spill)) held.Wait(slot_free_);
      if (stopping_ || next_ >= count_) break;
      i = next_++;
      if (needs_spill) {
        spill = take_spill(make);
      } else if (encodes && spills_[spill].users == 0) {
        spills_[spill].end = kSpillDataAt;  // no member in it is needed any more
      }
      // One release may make room for several: the woken worker passes the word on.
      more = next_ < count_ && may_take(true);
      close_from = closed_;
      // A pool that only opens closes what the writer is done with.
      close_to = work_ == pool_work::kOpen ? released_ : closed_;
      closed_ = close_to;
    }
    if (more) WakeConditionVariable(&slot_free_);
    // The closes, too, are off the writer's thread.
    for (size_t j = close_from; j < close_to; ++j) results_[j].source.reset();

    pooled_member& r = results_[i];
    if (!encodes) {
      r.status = open_source(members_[i]->source_path, r.source, r.dos, r.size, r.too_large, &r.write_time);
    } else if (!state || (make && !make_spill(spill))) {
      r.status = kZipShortWrite;  // no memory for an encoder, or no spill file
    } else {
      encode(i, *state, spill);
      r.source.reset();  // the coded member needs its source no more
    }

    {
      ExclusiveLock held(lock_);
      done_[i] = true;
      spilled_bytes_ += r.coded.data_bytes;
      if (r.spill != INVALID_HANDLE_VALUE) {
        spill_file& f = spills_[spill];
        f.users++;
        f.end = r.spill_at + r.coded.data_bytes;
        if (f.end >= kSpillFileBytes) {
          f.sealed = true;
          spill = kNoSpill;
        }
      }
    }
    WakeConditionVariable(&member_done_);
  }
  deflate_state_free(state);
}

size_t member_pool::take_spill(bool& make) {
  make = false;
  if (free_count_ > 0) return free_[--free_count_];
  if (spill_count_ >= kMostSpills) return kNoSpill;
  make = true;
  return spill_count_++;
}

// One create and one delete per spill file, not per member: under Wine each is a server request.
bool member_pool::make_spill(size_t index) {
  WCHAR spill_name[MAX_PATH];
  int n = std::swprintf(spill_name, MAX_PATH, L"%ls.%u", spill_base_, static_cast<unsigned>(index));
  if (n <= 0 || n >= MAX_PATH) return false;
  // Only this thread writes spills_[index] now; the writer reads its handles once a member is in it.
  spill_file& f = spills_[index];
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  f.write.reset(CreateFileW(spill_name, GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!f.write) return false;
  f.read.reset(CreateFileW(spill_name, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (!f.read) return false;
  // The data starts one byte in, as it starts after a header in the archive: the encoder looks one byte
  // back to tell whether it may store the whole file.
  const uint8_t lead = 0;
  return write_all(as_hfile(f.write.get()), &lead, 1);
}

void member_pool::encode(size_t i, deflate_state& state, size_t spill) {
  pooled_member& r = results_[i];
  {
    ExclusiveLock held(lock_);
    while (opening_ >= kMostOpensAtOnce) held.Wait(open_room_);
    opening_++;
  }
  r.status = open_source(members_[i]->source_path, r.source, r.dos, r.size, r.too_large, &r.write_time);
  {
    ExclusiveLock held(lock_);
    opening_--;
  }
  WakeConditionVariable(&open_room_);
  if (r.status != kZipOk || r.too_large) return;
  const HFILE source = as_hfile(r.source.get());

  // Only this thread appends to the file, and no member the writer still needs lies at or past its end.
  spill_file& f = spills_[spill];
  const HFILE out = as_hfile(f.write.get());
  const uint64_t at = f.end;
  if (!seek_to(out, at)) {
    r.status = kZipShortWrite;
    return;
  }
  r.method = method_;
  r.flags = kFlagDescriptor;
  r.coded = deflate_encode(state, source, out, level_, &r.method, &r.flags);
  uint64_t end = 0;
  if (r.coded.write_failed || !file_position(out, end) || end != at + r.coded.data_bytes)
    r.status = kZipShortWrite;
  else if (r.coded.read_failed)
    r.status = kZipBadSource;
  r.spill = f.read.get();
  r.spill_at = at;
  r.spill_index = spill;
}
