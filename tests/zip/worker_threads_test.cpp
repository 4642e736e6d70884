// How many threads the parallel work starts: one per core the process may run on.
#include "worker_threads.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Holds the process to the given cores while it lives, then gives it back the ones it had.
class affinity_hold {
 public:
  explicit affinity_hold(DWORD_PTR mask) {
    DWORD_PTR system_mask = 0;
    held_ = GetProcessAffinityMask(GetCurrentProcess(), &before_, &system_mask) &&
            SetProcessAffinityMask(GetCurrentProcess(), mask);
  }
  ~affinity_hold() {
    if (held_) SetProcessAffinityMask(GetCurrentProcess(), before_);
  }
  bool held() const { return held_; }
  DWORD_PTR before() const { return before_; }

 private:
  DWORD_PTR before_ = 0;
  bool held_ = false;
};

int bits(DWORD_PTR mask) {
  int n = 0;
  for (; mask != 0; mask &= mask - 1) ++n;
  return n;
}

}  // namespace

TEST(WorkerThreads, OnePerCoreTheProcessMayRunOnAtMostSixteen) {
  DWORD_PTR mask = 0, system_mask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &mask, &system_mask));
  const int allowed = bits(mask);
  EXPECT_EQ(allowed < kMostWorkerThreads ? allowed : kMostWorkerThreads, worker_threads_for_machine());

  // Held to its lowest one or two cores, the process runs that many threads at once.
  DWORD_PTR lowest = mask & (~mask + 1);
  DWORD_PTR two = lowest | ((mask & ~lowest) & (~(mask & ~lowest) + 1));
  for (DWORD_PTR cores : {lowest, two}) {
    affinity_hold hold(cores);
    ASSERT_TRUE(hold.held());
    EXPECT_EQ(bits(cores), worker_threads_for_machine()) << "mask " << cores;
  }
  DWORD_PTR after = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &after, &system_mask));
  EXPECT_EQ(mask, after);
}
