// The comparison of a file with its newest copy, the spans of Stop and its drive's last look: every
// combination that decides, in one table.
#include "status_judgement.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kWritten = 133000000000000000ull;
constexpr uint64_t kSize = 4096;

NewestCopy Copy(CopyPlace place, uint64_t written = kWritten, uint64_t size = kSize) {
  NewestCopy copy;
  copy.place = place;
  copy.where = L"T:\\BACKUP\\U\\a.txt";
  copy.written = written;
  copy.size = size;
  return copy;
}

TEST(StatusJudgementTest, ComparesWithTheNewestCopyWhereverItLies) {
  struct Case {
    const char* what;
    NewestCopy copy;
    bool stopped;
    LookKnowledge look;
    CopyJudgement expected;
  } cases[] = {
      {"same copy today", Copy(CopyPlace::kToday), false, LookKnowledge::kSeenSame, CopyJudgement::kCurrentToday},
      {"same copy in yesterday's folder", Copy(CopyPlace::kDated), false, LookKnowledge::kSeenSame,
       CopyJudgement::kCurrentEarlier},
      {"same copy in an archive", Copy(CopyPlace::kArchive), false, LookKnowledge::kNoRecord,
       CopyJudgement::kCurrentEarlier},
      // A same copy wins over a Stop span or an unseen state: nothing is missing.
      {"same copy, written in Stop", Copy(CopyPlace::kDated), true, LookKnowledge::kNotSeen,
       CopyJudgement::kCurrentEarlier},
      {"older copy, written in Stop", Copy(CopyPlace::kToday, kWritten - 1), true, LookKnowledge::kSeenSame,
       CopyJudgement::kChangedInStop},
      {"no copy, written in Stop", Copy(CopyPlace::kNone), true, LookKnowledge::kNoRecord,
       CopyJudgement::kChangedInStop},
      {"other size, written in Stop", Copy(CopyPlace::kToday, kWritten, kSize + 1), true, LookKnowledge::kNotSeen,
       CopyJudgement::kChangedInStop},
      {"moved in while down, no copy", Copy(CopyPlace::kNone), false, LookKnowledge::kNotSeen,
       CopyJudgement::kAwaitingLook},
      {"changed while down, older copy", Copy(CopyPlace::kArchive, kWritten - 100), false, LookKnowledge::kNotSeen,
       CopyJudgement::kAwaitingLook},
      // A copy newer than the file (a clock that was ahead) is no copy of this content either.
      {"copy dated ahead, seen", Copy(CopyPlace::kToday, kWritten + 100), false, LookKnowledge::kSeenSame,
       CopyJudgement::kCopyOutdated},
      {"older copy, no record", Copy(CopyPlace::kDated, kWritten - 1), false, LookKnowledge::kNoRecord,
       CopyJudgement::kCopyOutdated},
      {"no copy, seen by the first look", Copy(CopyPlace::kNone), false, LookKnowledge::kSeenSame,
       CopyJudgement::kNoCopy},
      {"no copy, no record", Copy(CopyPlace::kNone), false, LookKnowledge::kNoRecord, CopyJudgement::kNoCopy},
      // Place kNone with a matching time and size is still no copy.
      {"nothing found", Copy(CopyPlace::kNone, kWritten, kSize), false, LookKnowledge::kSeenSame,
       CopyJudgement::kNoCopy},
  };
  for (const Case& c : cases) {
    FileFacts file;
    file.written = kWritten;
    file.size = kSize;
    file.writtenWhileStopped = c.stopped;
    file.look = c.look;
    EXPECT_EQ(static_cast<int>(c.expected), static_cast<int>(JudgeAgainstCopy(file, c.copy))) << c.what;
  }
}

}  // namespace
