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

// Moments of the schedule's own clock, in seconds from an arbitrary start.
uint64_t Seconds(const FILETIME& moment) { return TicksOf(moment) / kTicksPerSecond - 13300000000; }
FILETIME At(uint64_t seconds) { return FileTimeOf((13300000000 + seconds) * kTicksPerSecond); }

using Requests = std::vector<std::pair<char, uint64_t>>;  // drive, since (seconds of At)

// A clock moved by the test, and the catch-ups asked for instead of scans.
class FakeRequests : public CatchUpRequests {
 public:
  FakeRequests() : override_(*this) {}
  FILETIME Now() override { return At(now); }
  void Request(char letter, const FILETIME& since) override { asked.emplace_back(letter, Seconds(since)); }
  Requests Take() { return std::exchange(asked, {}); }

  uint64_t now = 0;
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

  // Ticks at ms, on the clock of the ticks; the schedule's clock stands at now seconds.
  Requests TickAt(uint64_t ms, uint64_t now) {
    clock.now = now;
    CatchUpTick(ms);
    return clock.Take();
  }

  FakeRequests clock;
};

TEST_F(CatchUpSchedule, AStartCatchesUpEachWatchedDriveFromItsMoment) {
  struct Case {
    const char* what;
    const char* moments;  // nullptr: no file
    Requests asked;
  };
  const Case cases[] = {
      {"a first start: no moments, nothing to catch up", nullptr, {}},
      {"a damaged file counts as none", "U soon\r\n", {}},
      {"a drive watched before is caught up from its moment; one never watched is not",
       "U 133000000000000000\r\n",
       {{'U', 0}}},
      {"a drive not watched now is not caught up", "Q 133000000000000000\r\nT 133000000500000000\r\n", {{'T', 50}}},
  };
  for (const Case& c : cases) {
    DeleteFileA((kFolder + "\\watched.log").c_str());
    if (c.moments) {
      WriteMoments(c.moments);
    }
    clock.now = 1000;
    CatchUpAtStart();
    EXPECT_EQ(c.asked, clock.Take()) << c.what;
  }
}

TEST_F(CatchUpSchedule, ScanCatchUpsComeEveryScanMinutesEachLookingBackToTheOneBefore) {
  ScanMinutes = 5;
  clock.now = 1000;
  CatchUpAtStart();
  const uint64_t start = 7 * kMinuteMs;  // the first tick after the start counts from itself
  EXPECT_EQ(Requests{}, TickAt(start, 1010));
  EXPECT_EQ(Requests{}, TickAt(start + 5 * kMinuteMs - 1, 1309));
  EXPECT_EQ((Requests{{'T', 1000}, {'U', 1000}}), TickAt(start + 5 * kMinuteMs, 1310))
      << "the first looks back to the start";
  EXPECT_EQ(Requests{}, TickAt(start + 10 * kMinuteMs - 1, 1609));
  EXPECT_EQ((Requests{{'T', 1310}, {'U', 1310}}), TickAt(start + 10 * kMinuteMs, 1610));
  // A machine asleep for hours: one catch-up for all of it, and the next five minutes after it.
  EXPECT_EQ((Requests{{'T', 1610}, {'U', 1610}}), TickAt(start + 300 * kMinuteMs, 20000));
  EXPECT_EQ(Requests{}, TickAt(start + 304 * kMinuteMs, 20240));
  EXPECT_EQ((Requests{{'T', 20000}, {'U', 20000}}), TickAt(start + 305 * kMinuteMs, 20300));
}

TEST_F(CatchUpSchedule, WithoutScanMinutesOnlyTheStartCatchesUp) {
  WriteMoments("U 133000000000000000\r\n");
  clock.now = 1000;
  CatchUpAtStart();
  EXPECT_EQ((Requests{{'U', 0}}), clock.Take());
  for (uint64_t minute = 1; minute <= 3 * 24 * 60; minute += 7) {
    ASSERT_EQ(Requests{}, TickAt(minute * kMinuteMs, 1000 + minute * 60)) << "minute " << minute;
  }
}

TEST_F(CatchUpSchedule, LeavingStopMovesTheLookBackToThatMoment) {
  struct Case {
    int32_t from, to;
    uint64_t since;  // of the next SCAN catch-up
  };
  // The mode changes at 1100; before, the catch-ups looked back to the start at 1000.
  const Case cases[] = {
      {kModeStop, kModeActive, 1100},   {kModeStop, kModeRecord, 1100},   {kModeActive, kModeStop, 1000},
      {kModeActive, kModeRecord, 1000}, {kModeRecord, kModeActive, 1000},
  };
  ScanMinutes = 1;
  for (const Case& c : cases) {
    clock.now = 1000;
    CatchUpAtStart();
    const uint64_t start = 50 * kMinuteMs;
    TickAt(start, 1000);
    clock.now = 1100;
    CatchUpModeChanged(c.from, c.to);
    EXPECT_EQ((Requests{{'T', c.since}, {'U', c.since}}), TickAt(start + kMinuteMs, 1200))
        << "from mode " << c.from << " to " << c.to;
  }
}

TEST_F(CatchUpSchedule, TheWatchedDrivesAreRecordedNowAndThenAndAtTheEnd) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t before = TicksOf(now);
  clock.now = 1000;
  CatchUpAtStart();
  // Every few minutes of ticks: within nineteen.
  for (int i = 1; i <= 19; ++i) CatchUpTick(static_cast<uint64_t>(i) * 16000);
  LoadWatchMoments();
  FILETIME t, u;
  ASSERT_TRUE(WatchedUntil('T', &t)) << fixture::ReadText(kFolder + "\\watched.log");
  ASSERT_TRUE(WatchedUntil('U', &u));
  EXPECT_GE(TicksOf(u), before);

  // At the end, only the drives watched to the end are recorded as watched until then.
  Sleep(20);  // a later moment than the one of the ticks
  CatchUpAtEnd("U");
  LoadWatchMoments();
  FILETIME tAtEnd, uAtEnd;
  ASSERT_TRUE(WatchedUntil('T', &tAtEnd));
  ASSERT_TRUE(WatchedUntil('U', &uAtEnd));
  EXPECT_EQ(TicksOf(t), TicksOf(tAtEnd)) << "T: was not watched to the end";
  EXPECT_GT(TicksOf(uAtEnd), TicksOf(u));
  ResumeCatchUps();
}

}  // namespace
