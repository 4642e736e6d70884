#pragma once
// New members encoded ahead of the archive writer on worker threads, each into a spill file beside the
// archive (taken from those the writer is done with, or made when none is free; each deleted when the pool
// ends). The writer takes them in their order and copies each into the archive, so that the archive holds
// the bytes one thread would have written. Or, for a writer that encodes on its own thread, only their
// sources opened ahead (and closed once the writer is done with them). Every thread is started and joined
// while the pool lives, inside one archive update.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "deflate.h"
#include "handles.h"
#include "worker_threads.h"
#include "zip_records.h"

// One member as a worker left it.
struct pooled_member {
  int status = 0;          // kZipOk, or what fails the update (source not openable or readable, spill)
  bool too_large = false;  // the source is 4 GiB or more: not encoded
  uint32_t dos = 0;        // the source's DOS time and date
  uint16_t method = 0;     // as the encoder left it (8, or 0 when stored whole)
  uint16_t flags = 0;      // as the encoder left them, bit 3 still set
  deflate_result coded{};
  HANDLE spill = INVALID_HANDLE_VALUE;  // the pool's file that holds the member data from kSpillDataAt on
  unique_file source;                   // the source while it is needed (a pool that only opens: until released)
  uint32_t size = 0;                    // the source's size (low 32 bits)
};

enum class pool_work { encode, open };

constexpr uint64_t kSpillDataAt = 1;

// How far the workers may run ahead of the writer: members encoded and not yet copied, at most this many
// per thread, and spilled bytes, at most this many (the member the writer waits for is always taken).
// Wide enough that a large member holds up only itself, not the other threads.
constexpr size_t kAheadPerThread = 8;
constexpr uint64_t kMostSpilledBytes = 64ull << 20;
constexpr size_t kMostSpills = kAheadPerThread * kMostWorkerThreads;

class member_pool {
 public:
  // members (count of them, in this order) must outlive the pool. Spill files are named spill_base
  // with their number appended; method is the one chosen for new members.
  member_pool(const zip_entry* const* members, size_t count, pool_work work, int level, uint16_t method,
              const char* spill_base);
  // Stops the workers and joins them; the spill files are deleted.
  ~member_pool();
  member_pool(const member_pool&) = delete;
  member_pool& operator=(const member_pool&) = delete;

  // Starts up to threads workers. False when memory or not a single thread could be had.
  bool start(int threads);
  // Waits until member i is encoded (members are taken in order from 0).
  pooled_member& take(size_t i);
  // The writer is done with member i: a worker may run one further ahead, and reuse its spill file.
  void release(size_t i);
  bool encodes() const { return work_ == pool_work::encode; }

 private:
  static DWORD WINAPI run(void* pool);
  void work();
  // Opens the sources in order a little ahead of the workers (one per worker) and closes those the
  // workers are done with: under Wine each open and close is a request the server answers one at a
  // time, and many threads asking at once only queue up there.
  static DWORD WINAPI run_opener(void* pool);
  void open_ahead();
  void encode(size_t i, deflate_state& state);
  // A spill file no member uses, or a new one; INVALID_HANDLE_VALUE when none could be made.
  HANDLE take_spill();
  // Requires: lock_ held. Whether a worker may take member next_ now.
  bool may_take() const;

  const zip_entry* const* members_;
  const size_t count_;
  const pool_work work_;
  const int level_;
  const uint16_t method_;
  const char* const spill_base_;
  size_t ahead_ = kAheadPerThread;  // members taken but not yet released, at most
  pooled_member* results_ = nullptr;
  bool* done_ = nullptr;
  unique_handle threads_[kMostWorkerThreads];
  // Every spill file made; free_ holds those no member uses now (at most ahead_ are ever in use).
  unique_file spills_[kMostSpills];
  size_t spill_count_ = 0;
  HANDLE free_[kMostSpills];
  size_t free_count_ = 0;
  uint64_t spilled_bytes_ = 0;  // member data of members encoded and not yet released
  int thread_count_ = 0;
  SRWLOCK lock_ = SRWLOCK_INIT;
  // Each has one waiter to wake at a time: the writer for a member done, a worker for a free slot.
  // (Waking every thread at each step kept Wine's address waits busy.)
  CONDITION_VARIABLE member_done_ = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE slot_free_ = CONDITION_VARIABLE_INIT;
  size_t next_ = 0;      // the next member a worker takes
  size_t released_ = 0;  // members the writer is done with
  size_t closed_ = 0;    // a pool that only opens: members whose source is closed
  // Who opens member i's source (encoding pools): whoever claims it first, the opener or the worker.
  enum : LONG { kUnclaimed, kClaimedByOpener, kClaimedByWorker, kOpened };
  volatile LONG* claims_ = nullptr;
  unique_handle opener_;
  size_t lead_ = 1;  // how many sources the opener opens beyond the members taken: one per worker
  // Sources the workers are done with, for the opener to close (at most one a member).
  HANDLE* to_close_ = nullptr;
  size_t to_close_count_ = 0;
  CONDITION_VARIABLE opener_room_ = CONDITION_VARIABLE_INIT;
  bool stopping_ = false;
};
