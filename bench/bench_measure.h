// Measuring helpers shared by the monitor's benchmarks: a clock, the median of repeated runs with
// their spread, and the CPU time and memory of a process as Windows reports them.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// Seconds on the performance counter.
inline double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

// The median of the runs (the upper one of an even count) with the lowest and highest run.
inline Spread SpreadOf(std::vector<double> runs) {
  Spread s;
  if (runs.empty()) return s;
  std::sort(runs.begin(), runs.end());
  s.median = runs[runs.size() / 2];
  s.low = runs.front();
  s.high = runs.back();
  return s;
}

// "median (low - high)" with the given format for each figure.
inline void PrintSpread(const char* label, const Spread& s, const char* unit, int decimals) {
  std::printf("%-34s %.*f %s  (runs %.*f - %.*f)\n", label, decimals, s.median, unit, decimals, s.low, decimals,
              s.high);
}

struct ProcessFigures {
  bool ok = false;
  double cpuSeconds = 0;  // kernel and user time of every thread so far
  double privateMB = 0;   // private bytes (committed memory of the process alone)
  double workingSetMB = 0;
};

// Requires: process opened with PROCESS_QUERY_INFORMATION (or the limited right) and PROCESS_VM_READ.
inline ProcessFigures FiguresOf(HANDLE process) {
  ProcessFigures f;
  FILETIME created, ended, kernel, user;
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return f;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) return f;
  auto ticks = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  f.ok = true;
  f.cpuSeconds = (ticks(kernel) + ticks(user)) / 1e7;
  // Wine leaves PrivateUsage 0; on Windows it equals PagefileUsage, the process's commit charge.
  const SIZE_T privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
  f.privateMB = static_cast<double>(privateBytes) / (1024.0 * 1024.0);
  f.workingSetMB = static_cast<double>(memory.WorkingSetSize) / (1024.0 * 1024.0);
  return f;
}

inline ProcessFigures OwnFigures() { return FiguresOf(GetCurrentProcess()); }

}  // namespace bench
