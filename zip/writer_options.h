#pragma once
// What the caller of an archive update may set, each field with its default. The monitor's call runs
// with the defaults; tests lower the limits and damage member data, the benchmark counts the time.

#include <windows.h>

#include <cstdint>

struct phase_times;

constexpr uint64_t kLargestArchiveBytes = 0xFFFFFFFF;  // no Zip64: sizes and offsets are 32 bits
constexpr uint32_t kMostMembers = 0xFFFF;              // the end record counts members in 16 bits

struct writer_options {
  // Encoder threads: 0 for one per core (at most 16); 1 encodes in the writer's own thread.
  int threads = 0;
  // Largest archive allowed, in bytes, and most members: the format's limits unless a test lowers them.
  uint64_t size_limit = kLargestArchiveBytes;
  uint32_t member_limit = kMostMembers;
  // Every new member is read back and decoded before the archive is replaced. Only the benchmark
  // turns this off, to time what the check costs.
  bool read_back = true;
  // For tests: called once a new member's data is in the temporary file (where it starts and its
  // length); it may change those bytes and must leave the file position at their end.
  void (*after_member_data)(HFILE temp, uint64_t data_at, uint64_t data_bytes) = nullptr;
  // For the benchmark: where the time goes, added up here when set.
  phase_times* times = nullptr;
};
