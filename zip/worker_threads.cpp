#include "worker_threads.h"

#include <windows.h>

int worker_threads_for_machine() {
  DWORD cores = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  if (cores == 0) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    cores = info.dwNumberOfProcessors;
  }
  if (cores < 1) return 1;
  return cores > kMostWorkerThreads ? kMostWorkerThreads : static_cast<int>(cores);
}
