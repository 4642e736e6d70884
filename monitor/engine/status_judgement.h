// The part of the "why" answer that compares a file with what is kept of it: its newest copy wherever
// it lies, the spans of Stop mode, and its drive's record of the last look. Plain values in, one
// answer out, so that a test walks every case without a backup tree.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

enum class CopyPlace {
  kNone,     // no copy anywhere
  kToday,    // the backup folder the next drain writes into (or a numbered version there)
  kDated,    // an earlier dated folder
  kArchive,  // a daily archive
};

// The newest copy of a file (the one with the latest last-write time) among all kept ones.
struct NewestCopy {
  CopyPlace place = CopyPlace::kNone;
  std::wstring where;    // the copy, or the archive that holds it
  uint64_t written = 0;  // its last-write time, UTC ticks
  uint64_t size = 0;
  FILETIME madeAt{};  // when the copy was made, where the file system tells (kToday, kDated)
};

// What the drive's record of its last look says about the file as it is now.
enum class LookKnowledge {
  kNoRecord,  // no usable record: the next look only makes one
  kSeenSame,  // the last look saw the file as it is now
  kNotSeen,   // not in the record, or seen with other times or size: the next look hands it over
};

struct FileFacts {
  uint64_t written = 0;  // last-write time, UTC ticks
  uint64_t size = 0;
  bool writtenWhileStopped = false;  // its last-write time lies in a span of Stop mode
  LookKnowledge look = LookKnowledge::kNoRecord;
};

enum class CopyJudgement {
  kCurrentToday,    // a copy with its time and size in the backup folder
  kCurrentEarlier,  // a copy with its time and size in a dated folder or an archive
  kChangedInStop,   // changed in Stop mode: its copy (if any) is older
  kAwaitingLook,    // arrived or changed unseen (the monitor was down): the next look catches it
  kCopyOutdated,    // its newest copy is older, and no look will hand it over: it waits for a change
  kNoCopy,          // never copied, and no look will hand it over
};

// Same time and size means the same content, as the writer keeps the time of what it copies.
CopyJudgement JudgeAgainstCopy(const FileFacts& file, const NewestCopy& copy);
