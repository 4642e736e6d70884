// One look's comparison of what it meets with the drive's record, and the record it leaves: plain
// arithmetic on keys, no walk, so that a test or a benchmark can feed it any files.
//
// Memory: the previous record's keys, a mark in each for the files met, and the keys of the files met
// that it does not hold, in chunks (no doubling buffer). The new record is merged from the two
// straight into the record file, so a look holds at most one key per file it met or the last look
// recorded: 12 MB for a drive of a million unchanged files, 24 MB when every path changed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drive_record.h"

enum class LookVerdict {
  kSame,     // in the record with this path, times and size: nothing to do
  kChanged,  // a path not in the record, or another last-write time, size or creation time
  kUnjudged  // no usable record, or the key falls where a damaged part of it lost keys
};

class LookComparison {
 public:
  // previous: the record of the last look; usable false when there is none or it was refused.
  LookComparison(DriveRecord previous, bool usable);

  LookVerdict Judge(uint64_t pathHash, const FileState& state);

  // The record of this look, begun at lookTicks. keepUnseen: the look did not see the whole drive (a
  // folder could not be read, or only one folder was looked at), so the keys of files it did not meet
  // stay; otherwise those files are gone and their keys go. Either ends the comparison.
  // files: the count the new record holds.
  DWORD FinishInto(const std::wstring& recordFile, uint64_t lookTicks, bool keepUnseen, uint64_t* files = nullptr);
  DriveRecord Finish(uint64_t lookTicks, bool keepUnseen);

  uint64_t changed() const { return changed_; }
  uint64_t unjudged() const { return unjudged_; }
  // Bytes the keys take now.
  size_t MemoryBytes() const;

 private:
  // Keeps the previous keys that stay and sorts the chunks; the count of the new record.
  uint64_t Settle(bool keepUnseen);
  // Hands the new record's keys in order to put, a run at a time, until put returns false.
  void Emit(const std::function<bool(const RecordKey*, size_t)>& put);

  DriveRecord previous_;
  bool usable_;
  size_t kept_ = 0;
  std::vector<std::vector<RecordKey>> met_;  // keys of files met that the previous record does not hold
  uint64_t changed_ = 0;
  uint64_t unjudged_ = 0;
};
