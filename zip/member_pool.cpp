#include "member_pool.h"

#include <cstdio>
#include <new>
#include <utility>

#include "source_file.h"
#include "zip_file_io.h"
#include "zip_status.h"

member_pool::member_pool(const zip_entry* const* members, size_t count, pool_work work, int level, uint16_t method,
                         const char* spill_base)
    : members_(members), count_(count), work_(work), level_(level), method_(method), spill_base_(spill_base) {}

member_pool::~member_pool() {
  AcquireSRWLockExclusive(&lock_);
  stopping_ = true;
  ReleaseSRWLockExclusive(&lock_);
  WakeAllConditionVariable(&slot_free_);
  WakeConditionVariable(&opener_room_);
  for (int i = 0; i < thread_count_; ++i) {
    WaitForSingleObject(threads_[i].get(), INFINITE);
    threads_[i].reset();
  }
  if (opener_) WaitForSingleObject(opener_.get(), INFINITE);
  opener_.reset();
  for (size_t k = 0; k < to_close_count_; ++k) CloseHandle(to_close_[k]);
  delete[] results_;
  delete[] done_;
  delete[] claims_;
  delete[] to_close_;
}

bool member_pool::start(int threads) {
  results_ = new (std::nothrow) pooled_member[count_];
  done_ = new (std::nothrow) bool[count_]();
  if (work_ == pool_work::encode) {
    claims_ = new (std::nothrow) volatile LONG[count_]();
    to_close_ = new (std::nothrow) HANDLE[count_];
  }
  if (!results_ || !done_ || (work_ == pool_work::encode && (!claims_ || !to_close_))) return false;
  if (threads < 1) threads = 1;
  if (threads > kMostWorkerThreads) threads = kMostWorkerThreads;
  ahead_ = kAheadPerThread * static_cast<size_t>(threads);
  lead_ = static_cast<size_t>(threads);
  // Without an opener the workers open their sources themselves. It starts before them, so that they
  // all see whether there is one.
  if (work_ == pool_work::encode) opener_.reset(CreateThread(nullptr, 0, run_opener, this, 0, nullptr));
  for (int i = 0; i < threads; ++i) {
    threads_[thread_count_].reset(CreateThread(nullptr, 0, run, this, 0, nullptr));
    if (!threads_[thread_count_]) break;
    thread_count_++;
  }
  return thread_count_ > 0;
}

pooled_member& member_pool::take(size_t i) {
  AcquireSRWLockExclusive(&lock_);
  while (!done_[i]) SleepConditionVariableSRW(&member_done_, &lock_, INFINITE, 0);
  ReleaseSRWLockExclusive(&lock_);
  return results_[i];
}

void member_pool::release(size_t i) {
  AcquireSRWLockExclusive(&lock_);
  released_ = i + 1;
  spilled_bytes_ -= results_[i].coded.data_bytes;
  if (results_[i].spill != INVALID_HANDLE_VALUE) free_[free_count_++] = results_[i].spill;
  ReleaseSRWLockExclusive(&lock_);
  WakeConditionVariable(&slot_free_);
}

DWORD WINAPI member_pool::run_opener(void* pool) {
  static_cast<member_pool*>(pool)->open_ahead();
  return 0;
}

void member_pool::open_ahead() {
  HANDLE closing[kMostSpills];
  for (size_t j = 0;;) {
    AcquireSRWLockExclusive(&lock_);
    // Past the last member it stays on to close the sources of the members still being coded.
    while (!stopping_ && (j >= count_ || j >= next_ + lead_) && to_close_count_ == 0)
      SleepConditionVariableSRW(&opener_room_, &lock_, INFINITE, 0);
    const bool done = stopping_;
    const bool may_open = !done && j < count_ && j < next_ + lead_;
    size_t n = 0;
    while (to_close_count_ > 0 && n < kMostSpills) closing[n++] = to_close_[--to_close_count_];
    ReleaseSRWLockExclusive(&lock_);
    for (size_t k = 0; k < n; ++k) CloseHandle(closing[k]);
    if (done) break;
    if (!may_open) continue;
    // A worker that got to the member first opens it itself.
    if (InterlockedCompareExchange(&claims_[j], kClaimedByOpener, kUnclaimed) == kUnclaimed) {
      pooled_member& r = results_[j];
      r.status = open_source(members_[j]->source_path, r.source, r.dos, r.size, r.too_large);
      InterlockedExchange(&claims_[j], kOpened);
    }
    ++j;
  }
}

DWORD WINAPI member_pool::run(void* pool) {
  static_cast<member_pool*>(pool)->work();
  return 0;
}

bool member_pool::may_take() const {
  if (next_ >= released_ + ahead_) return false;
  return next_ == released_ || spilled_bytes_ < kMostSpilledBytes;
}

void member_pool::work() {
  deflate_state* state = work_ == pool_work::encode ? deflate_state_create() : nullptr;
  for (;;) {
    AcquireSRWLockExclusive(&lock_);
    while (!stopping_ && next_ < count_ && !may_take()) SleepConditionVariableSRW(&slot_free_, &lock_, INFINITE, 0);
    if (stopping_ || next_ >= count_) {
      ReleaseSRWLockExclusive(&lock_);
      break;
    }
    size_t i = next_++;
    // One release may make room for several: the woken worker passes the word on.
    const bool more = next_ < count_ && may_take();
    const size_t close_from = closed_;
    // A pool that only opens closes what the writer is done with.
    const size_t close_to = work_ == pool_work::open ? released_ : closed_;
    closed_ = close_to;
    ReleaseSRWLockExclusive(&lock_);
    if (more) WakeConditionVariable(&slot_free_);
    if (opener_) WakeConditionVariable(&opener_room_);
    // The closes, too, are off the writer's thread.
    for (size_t j = close_from; j < close_to; ++j) results_[j].source.reset();

    if (work_ == pool_work::open) {
      pooled_member& r = results_[i];
      r.status = open_source(members_[i]->source_path, r.source, r.dos, r.size, r.too_large);
    } else if (state) {
      encode(i, *state);
    } else {
      results_[i].status = kZipShortWrite;  // no memory for an encoder
    }

    // The coded member needs its source no more: the opener closes it, or this thread without one.
    HANDLE finished = work_ == pool_work::encode ? results_[i].source.release() : INVALID_HANDLE_VALUE;
    if (finished != INVALID_HANDLE_VALUE && !opener_) CloseHandle(std::exchange(finished, INVALID_HANDLE_VALUE));
    AcquireSRWLockExclusive(&lock_);
    done_[i] = true;
    spilled_bytes_ += results_[i].coded.data_bytes;
    if (finished != INVALID_HANDLE_VALUE) to_close_[to_close_count_++] = finished;
    ReleaseSRWLockExclusive(&lock_);
    WakeConditionVariable(&member_done_);
    if (finished != INVALID_HANDLE_VALUE) WakeConditionVariable(&opener_room_);
  }
  deflate_state_free(state);
}

// One create and one delete per spill file, not per member: under Wine each is a server request.
HANDLE member_pool::take_spill() {
  AcquireSRWLockExclusive(&lock_);
  if (free_count_ > 0) {
    HANDLE spill = free_[--free_count_];
    ReleaseSRWLockExclusive(&lock_);
    return spill;
  }
  // At most ahead_ members hold a spill file at a time, so there is always room for one more.
  const size_t index = spill_count_ < kMostSpills ? spill_count_++ : kMostSpills;
  ReleaseSRWLockExclusive(&lock_);
  if (index == kMostSpills) return INVALID_HANDLE_VALUE;
  char spill_name[MAX_PATH];
  int n = std::snprintf(spill_name, sizeof spill_name, "%s.%u", spill_base_, static_cast<unsigned>(index));
  if (n <= 0 || n >= static_cast<int>(sizeof spill_name)) return INVALID_HANDLE_VALUE;
  // Only this thread writes spills_[index]; the others read it once they are joined.
  spills_[index].reset(CreateFileA(spill_name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return spills_[index].get();
}

void member_pool::encode(size_t i, deflate_state& state) {
  pooled_member& r = results_[i];
  const LONG claim = InterlockedCompareExchange(&claims_[i], kClaimedByWorker, kUnclaimed);
  if (claim == kUnclaimed) {
    r.status = open_source(members_[i]->source_path, r.source, r.dos, r.size, r.too_large);
  } else {
    // The opener is at it: one open is a short wait.
    while (InterlockedCompareExchange(&claims_[i], kOpened, kOpened) != kOpened) SwitchToThread();
  }
  if (r.status != kZipOk || r.too_large) return;
  const HFILE source = as_hfile(r.source.get());

  r.spill = take_spill();
  if (r.spill == INVALID_HANDLE_VALUE) {
    r.status = kZipShortWrite;
    return;
  }
  const HFILE spill = as_hfile(r.spill);
  // What an earlier member left after its data stays there; only the bytes counted are read.
  if (!seek_to(spill, 0)) {
    r.status = kZipShortWrite;
    return;
  }
  // The data starts one byte in, as it starts after a header in the archive: the encoder looks one byte
  // back to tell whether it may store the whole file.
  const uint8_t lead = 0;
  if (!write_all(spill, &lead, 1)) {
    r.status = kZipShortWrite;
    return;
  }
  r.method = method_;
  r.flags = kFlagDescriptor;
  r.coded = deflate_encode(state, source, spill, level_, &r.method, &r.flags);
  uint64_t at = 0;
  if (r.coded.write_failed || !file_position(spill, at) || at != kSpillDataAt + r.coded.data_bytes)
    r.status = kZipShortWrite;
  else if (r.coded.read_failed)
    r.status = kZipBadSource;
}
