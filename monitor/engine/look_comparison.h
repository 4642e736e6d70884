// One look's comparison of what it meets with the drive's record, and the record it leaves: plain
// arithmetic on keys, no file system, so that a test or a benchmark can feed it any files.
#pragma once

#include <cstdint>
#include <vector>

#include "drive_record.h"

enum class LookVerdict {
  kSame,     // in the record with this path, times and size: nothing to do
  kChanged,  // a path not in the record, or another last-write time, size or creation time
  kUnjudged  // no usable record, or the key falls where a damaged part of it lost keys
};

class LookComparison {
 public:
  // previous: the record of the last look, or an empty one with usable false (none, or refused).
  LookComparison(DriveRecord previous, bool usable);

  LookVerdict Judge(uint64_t pathHash, const FileState& state);

  // The record of this look, begun at lookTicks. keepUnseen: the look did not see the whole drive (a
  // folder could not be read, or only one folder was looked at), so the keys of files it did not meet
  // stay; otherwise those files are gone and their keys go. The comparison is spent afterwards.
  DriveRecord Finish(uint64_t lookTicks, bool keepUnseen);

  uint64_t changed() const { return changed_; }
  uint64_t unjudged() const { return unjudged_; }
  // Bytes held now: the previous record and the keys met that were not in it.
  size_t MemoryBytes() const { return previous_.MemoryBytes() + met_.capacity() * sizeof(RecordKey); }

 private:
  DriveRecord previous_;
  bool usable_;
  std::vector<RecordKey> met_;  // keys of files met that the previous record does not hold
  uint64_t changed_ = 0;
  uint64_t unjudged_ = 0;
};
