#pragma once
// New members encoded ahead of the archive writer on worker threads, each appended to its thread's
// spill file beside the archive (taken from those the writer is done with, or made when none is free; each
// deleted when the pool ends). The writer takes them in their order and copies each into the archive, so
// that the archive holds the bytes one thread would have written. Or, for a writer that encodes on its own
// thread, only their sources opened ahead (and closed once the writer is done with them). Every thread is
// started and joined while the pool lives, inside one archive update.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "deflate.h"
#include "handles.h"
#include "worker_threads.h"
#include "zip_records.h"

// One member as a worker left it.
struct pooled_member {
  int status = 0;           // kZipOk, or what fails the update (source not openable or readable, spill)
  bool too_large = false;   // the source is 4 GiB or more: not encoded
  uint32_t dos = 0;         // the source's DOS time and date
  uint64_t write_time = 0;  // and its exact last-write time (FILETIME ticks)
  uint16_t method = 0;      // as the encoder left it (8, or 0 when stored whole)
  uint16_t flags = 0;       // as the encoder left them, bit 3 still set
  deflate_result coded{};
  HANDLE spill = INVALID_HANDLE_VALUE;  // the writer's handle of the spill file that holds the member data
  uint64_t spill_at = 0;                // where in it the member data starts
  size_t spill_index = 0;               // which of the pool's spill files it is
  UniqueFile source;                    // the source while it is needed (a pool that only opens: until released)
  uint32_t size = 0;                    // the source's size (low 32 bits)
};

enum class pool_work { kEncode, kOpen };

constexpr uint64_t kSpillDataAt = 1;

// How far the workers may run ahead of the writer: members encoded and not yet copied, at most this many
// per thread, and spilled bytes, at most this many (the member the writer waits for is always taken).
// Wide enough that a large member holds up only itself, not the other threads: while one thread codes a
// few megabytes, the others code hundreds of small files.
constexpr size_t kAheadPerThread = 64;
constexpr uint64_t kMostSpilledBytes = 64ull << 20;
// A thread appends its members to one spill file until it holds this much; the file is then taken again
// once the writer is done with every member in it. The members in flight cost no file each.
constexpr uint64_t kSpillFileBytes = 2ull << 20;
constexpr size_t kMostSpills = 8 * kMostWorkerThreads;
// How many workers open a source at the same time. Under Wine, opening a file and the first use of its
// handle go no faster on more threads of one process (about 6,000 files a second on 1, 4 or 8 threads,
// where separate processes together open twice as many), and 15 threads opening at once made the coding
// a quarter slower than 4.
constexpr int kMostOpensAtOnce = 4;

class member_pool {
 public:
  // members (count of them, in this order) must outlive the pool. Spill files are named spill_base
  // with their number appended; method is the one chosen for new members.
  member_pool(const zip_entry* const* members, size_t count, pool_work work, int level, uint16_t method,
              const WCHAR* spill_base);
  // Stops the workers and joins them; the spill files are deleted.
  ~member_pool();
  member_pool(const member_pool&) = delete;
  member_pool& operator=(const member_pool&) = delete;

  // Starts up to threads workers. False when memory or not a single thread could be had.
  bool start(int threads);
  // Waits until member i is encoded (members are taken in order from 0).
  pooled_member& take(size_t i);
  // The writer is done with member i: a worker may run one further ahead, and the room of its data in
  // the spill file may be used again.
  void release(size_t i);
  bool encodes() const { return work_ == pool_work::kEncode; }

 private:
  static DWORD WINAPI run(void* pool);
  void work();
  // Encodes member i at the end of spill file spill.
  void encode(size_t i, deflate_state& state, size_t spill);
  // Requires: lock_ held. A free spill file, or the index of a new one, which make tells the caller to
  // make (with make_spill, outside the lock); kMostSpills when there is neither.
  size_t take_spill(bool& make);
  // Creates spill file index with its two handles; false when it could not be made.
  bool make_spill(size_t index);
  // Requires: lock_ held. Whether a worker may take member next_ now; one without a spill file also
  // needs one to be free or makeable.
  bool may_take(bool needs_spill) const;

  // Where members' data is spilled: appended by one worker at a time through write, read by the writer
  // through read, so that the writer's seeks leave the worker's position alone.
  struct spill_file {
    UniqueFile write;
    UniqueFile read;
    uint64_t end = kSpillDataAt;  // where the next member's data goes
    size_t users = 0;             // members in it the writer is not done with
    bool sealed = false;          // full: it takes no member until it is free again
  };

  const zip_entry* const* members_;
  const size_t count_;
  const pool_work work_;
  const int level_;
  const uint16_t method_;
  const WCHAR* const spill_base_;
  size_t ahead_ = kAheadPerThread;  // members taken but not yet released, at most
  pooled_member* results_ = nullptr;
  bool* done_ = nullptr;
  UniqueHandle threads_[kMostWorkerThreads];
  // Every spill file made; free_ holds those no worker appends to and no member uses.
  spill_file spills_[kMostSpills];
  size_t spill_count_ = 0;
  size_t free_[kMostSpills];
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
  int opening_ = 0;      // workers opening a source now, at most kMostOpensAtOnce
  CONDITION_VARIABLE open_room_ = CONDITION_VARIABLE_INIT;
  bool stopping_ = false;
};
