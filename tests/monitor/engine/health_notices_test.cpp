// When the tray tells the user: each cause once until it goes away, health once when every told cause
// has gone, the time-bound causes only after their time.
#include "health_notices.h"

#include <gtest/gtest.h>

#include <vector>

#include "file_time.h"

namespace {

// Moments counted from a fixed start, not from the clock of the test.
const uint64_t kStart = 133804584000000000ull;
FILETIME At(int64_t seconds) { return FileTimeOf(kStart + static_cast<uint64_t>(seconds) * kTicksPerSecond); }

HealthFacts Well(int64_t nowSeconds) {
  HealthFacts facts;
  facts.now = At(nowSeconds);
  facts.watchingSince = At(0);
  facts.lastCopy = At(nowSeconds > 10 ? nowSeconds - 10 : 0);
  return facts;
}

// Every cause due now, in order.
std::vector<NoticeCause> Told(HealthNotices& notices, const HealthFacts& facts) {
  std::vector<NoticeCause> told;
  for (NoticeCause c = notices.Next(facts); c != NoticeCause::kNone && told.size() < 10; c = notices.Next(facts))
    told.push_back(c);
  return told;
}

using V = std::vector<NoticeCause>;

TEST(HealthNotices, EachCauseOnceUntilItGoesAndHealthOnceWhenAllHaveGone) {
  HealthNotices notices;
  EXPECT_EQ(V{}, Told(notices, Well(100))) << "health is not told before anything went wrong";

  HealthFacts out = Well(200);
  out.folderUnreachable = true;
  EXPECT_EQ(V{NoticeCause::kFolderUnreachable}, Told(notices, out));
  out.now = At(216);
  EXPECT_EQ(V{}, Told(notices, out)) << "the next tick tells nothing new";
  out.now = At(5000);
  EXPECT_EQ(V{}, Told(notices, out)) << "nor does a lasting failure";

  EXPECT_EQ(V{NoticeCause::kHealthy}, Told(notices, Well(6000)));
  EXPECT_EQ(V{}, Told(notices, Well(6016)));

  out.now = At(7000);
  EXPECT_EQ(V{NoticeCause::kFolderUnreachable}, Told(notices, out)) << "back again: told again";

  // From one cause to another without health between: the new one is told, health only at the end.
  HealthFacts full = Well(7100);
  full.diskFull = true;
  EXPECT_EQ(V{NoticeCause::kDiskFull}, Told(notices, full));
  EXPECT_EQ(V{NoticeCause::kHealthy}, Told(notices, Well(7200)));
}

TEST(HealthNotices, AFullDiskOutOfReachIsToldAsOutOfReach) {
  HealthNotices notices;
  HealthFacts facts = Well(100);
  facts.folderUnreachable = true;
  facts.diskFull = true;
  EXPECT_EQ(V{NoticeCause::kFolderUnreachable}, Told(notices, facts));
}

TEST(HealthNotices, TimeBoundCausesWaitForTheirTime) {
  struct Case {
    const char* what;
    int64_t failingFor;  // seconds copies of a file have failed; -1: they do not
    int pending;
    int64_t sinceCopy;  // seconds since the last copy
    V told;
  } cases[] = {
      {"a failure of 59 minutes", kFailingNoticeSeconds - 60, 0, 10, {}},
      {"a failure of an hour", kFailingNoticeSeconds, 0, 10, {NoticeCause::kCopiesFailing}},
      {"two days without a copy, nothing waiting", -1, 0, kIdleNoticeDays * 86400, {}},
      {"nearly two days with files waiting", -1, 3, kIdleNoticeDays * 86400 - 60, {}},
      {"two days with files waiting", -1, 3, kIdleNoticeDays * 86400, {NoticeCause::kNothingBackedUp}},
      {"both",
       kFailingNoticeSeconds * 50,
       1,
       kIdleNoticeDays * 86400 * 2,
       {NoticeCause::kCopiesFailing, NoticeCause::kNothingBackedUp}},
  };
  for (const Case& c : cases) {
    HealthNotices notices;
    const int64_t now = 10 * 86400;
    HealthFacts facts = Well(now);
    if (c.failingFor >= 0) facts.failingSince = At(now - c.failingFor);
    facts.pending = c.pending;
    facts.lastCopy = At(now - c.sinceCopy);
    EXPECT_EQ(c.told, Told(notices, facts)) << c.what;
  }
}

TEST(HealthNotices, WithoutAnyCopyTheStartCounts) {
  HealthNotices notices;
  HealthFacts facts;
  facts.watchingSince = At(0);
  facts.pending = 5;
  facts.now = At(kIdleNoticeDays * 86400 - 1);
  EXPECT_EQ(V{}, Told(notices, facts));
  facts.now = At(kIdleNoticeDays * 86400);
  EXPECT_EQ(V{NoticeCause::kNothingBackedUp}, Told(notices, facts));
  // A copy is made: the files still wait, but the days count from it.
  facts.lastCopy = facts.now;
  facts.now = At(kIdleNoticeDays * 86400 + 100);
  EXPECT_EQ(V{NoticeCause::kHealthy}, Told(notices, facts));
}

TEST(HealthNotices, EachLookWithManyMissedChangesIsToldOnce) {
  HealthNotices notices;
  HealthFacts facts = Well(100);
  facts.lookMissedSeq = 1;
  EXPECT_EQ(V{NoticeCause::kManyMissed}, Told(notices, facts));
  EXPECT_EQ(V{}, Told(notices, facts));
  facts.lookMissedSeq = 2;
  EXPECT_EQ(V{NoticeCause::kManyMissed}, Told(notices, facts)) << "a later look";
  HealthFacts later = Well(200);
  later.lookMissedSeq = 2;
  EXPECT_EQ(V{}, Told(notices, later)) << "a look is no trouble that health would end";
}

}  // namespace
