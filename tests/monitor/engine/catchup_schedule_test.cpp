#include "catchup_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "backup_fixture.h"
#include "catchup_runner.h"
#include "engine.h"
#include "file_time.h"
#include "watch_moments.h"
#include "watched_drives.h"
#include "watcher.h"

namespace {

const std::string kFolder = "T:\\CatchUpSchedule";
constexpr uint64_t kMinuteMs = 60000;

using Requests = std::vector<std::pair<char, bool>>;  // drive, whether its look hands nothing over

// The looks asked for instead of looks.
class FakeRequests : public CatchUpRequests {
 public:
  FakeRequests() : override_(*this) {}
  void Request(char letter) override { asked.emplace_back(letter, false); }
  void RequestDropping(char letter) override { asked.emplace_back(letter, true); }
  void RequestAfterLoss(char letter, const FILETIME& since) override {
    asked.emplace_back(letter, false);
    lostSince = TicksOf(since);
  }
  uint64_t lostSince = 0;
  Requests Take() { return std::exchange(asked, {}); }

  Requests asked;

 private:
  SeamOverride<CatchUpRequests> override_;
};

// The drives T: and U: are watched (by real watchers); the moments file lies in a folder of the test.
class CatchUpSchedule : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::RemoveTree(kFolder);
    fixture::MakeFolders(kFolder);
    lstrcpyA(IniPath, (kFolder + "\\corvand.ini").c_str());
    fixture::SetBackupRoot("T:\\CatchUpSchedule\\BACKUP");
    StartWatchers("ABCDEFGHIJKLMNOPQRSVWXYZ");
    ASSERT_STREQ("TU", WatchedLetters());
    ScanMinutes = 0;
    Mode = kModeActive;
  }
  void TearDown() override {
    StopWatchers();
    ScanMinutes = 0;
    IniPath[0] = 0;
    LoadWatchMoments();
  }
  void WriteMoments(const std::string& text) { ASSERT_TRUE(fixture::WriteText(kFolder + "\\watched.log", text)); }

  // Ticks at ms, on the clock of the ticks.
  Requests TickAt(uint64_t ms) {
    CatchUpTick(ms);
    return clock.Take();
  }

  FakeRequests clock;
};

const Requests kBoth{{'T', false}, {'U', false}};

// A drive without a record gets its first look, which records without copying: every watched drive is
// looked at, whatever moments an earlier version left.
TEST_F(CatchUpSchedule, AStartLooksAtEachWatchedDrive) {
  for (const char* moments : {static_cast<const char*>(nullptr), "U soon\r\n", "Q 133000000000000000\r\n"}) {
    DeleteFileA((kFolder + "\\watched.log").c_str());
    if (moments) WriteMoments(moments);
    CatchUpAtStart();
    EXPECT_EQ(kBoth, clock.Take()) << (moments ? moments : "no moments");
  }
}

TEST_F(CatchUpSchedule, ScanLooksComeEveryScanMinutes) {
  ScanMinutes = 5;
  CatchUpAtStart();
  clock.Take();
  const uint64_t start = 7 * kMinuteMs;  // the first tick after the start counts from itself
  EXPECT_EQ(Requests{}, TickAt(start));
  EXPECT_EQ(Requests{}, TickAt(start + 5 * kMinuteMs - 1));
  EXPECT_EQ(kBoth, TickAt(start + 5 * kMinuteMs));
  EXPECT_EQ(Requests{}, TickAt(start + 10 * kMinuteMs - 1));
  EXPECT_EQ(kBoth, TickAt(start + 10 * kMinuteMs));
  // A machine asleep for hours: one look for all of it, and the next five minutes after it.
  EXPECT_EQ(kBoth, TickAt(start + 300 * kMinuteMs));
  EXPECT_EQ(Requests{}, TickAt(start + 304 * kMinuteMs));
  EXPECT_EQ(kBoth, TickAt(start + 305 * kMinuteMs));
}

TEST_F(CatchUpSchedule, WithoutScanMinutesOnlyTheStartLooks) {
  CatchUpAtStart();
  EXPECT_EQ(kBoth, clock.Take());
  for (uint64_t minute = 1; minute <= 3 * 24 * 60; minute += 7) {
    ASSERT_EQ(Requests{}, TickAt(minute * kMinuteMs)) << "minute " << minute;
  }
}

// Changes made while stopped are not backed up: the look when Stop ends takes them into the records.
TEST_F(CatchUpSchedule, LeavingStopLooksWithoutHandingOver) {
  struct Case {
    int32_t from, to;
    Requests asked;
  };
  const Case cases[] = {
      {kModeStop, kModeActive, {{'T', true}, {'U', true}}},
      {kModeStop, kModeRecord, {{'T', true}, {'U', true}}},
      {kModeActive, kModeStop, {}},
      {kModeActive, kModeRecord, {}},
      {kModeRecord, kModeActive, {}},
  };
  for (const Case& c : cases) {
    CatchUpModeChanged(c.from, c.to);
    EXPECT_EQ(c.asked, clock.Take()) << "from mode " << c.from << " to " << c.to;
  }
}

TEST_F(CatchUpSchedule, LostChangesAskForALookOfTheirDrive) {
  CatchUpAfterLostChanges('U', FileTimeOf(123456789));
  EXPECT_EQ((Requests{{'U', false}}), clock.Take());
  EXPECT_EQ(123456789u, clock.lostSince);
}

}  // namespace
