#include "worker_threads.h"

#include <windows.h>

int worker_threads_for_machine() {
  DWORD cores = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  if (cores == 0) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    cores = info.dwNumberOfProcessors;
  }
  // A process held to some of the cores runs only that many threads at once; more would only take
  // turns there, and Wine counts every core of the machine whatever the affinity.
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0) {
    DWORD allowed = 0;
    for (DWORD_PTR m = process_mask; m != 0; m &= m - 1) ++allowed;
    if (allowed < cores) cores = allowed;
  }
  if (cores < 1) return 1;
  return cores > kMostWorkerThreads ? kMostWorkerThreads : static_cast<int>(cores);
}
