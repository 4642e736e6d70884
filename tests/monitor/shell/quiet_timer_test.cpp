// The quiet timer's countdown: the worker wakes one to two ticks after the last newly queued file.
#include "quiet_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine.h"
#include "tray.h"

namespace {

class QuietTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkerWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    QuietCountdown = 0;
    // Compression on and not yet done today: a tick that runs the check leaves its mark in LastDay.
    // No zip.dll lies beside this test, so the check itself ends quietly.
    CompressOld = 1;
    LastDay = 0;
  }
  void TearDown() override {
    CloseHandle(WorkerWake);
    WorkerWake = nullptr;
    CompressOld = 0;
  }
  static bool Woken() { return WaitForSingleObject(WorkerWake, 0) == WAIT_OBJECT_0; }
  static bool CheckRan() { return LastDay != 0; }
};

TEST_F(QuietTimerTest, CountsDownTwoOneZeroAndWakesOnTheTickThatFindsOne) {
  QuietCountdown = 2;
  QuietTick();
  EXPECT_EQ(QuietCountdown, 1);
  EXPECT_FALSE(Woken());
  EXPECT_FALSE(CheckRan());

  QuietTick();
  EXPECT_EQ(QuietCountdown, 0);
  EXPECT_TRUE(Woken());
  EXPECT_TRUE(CheckRan()) << "the compression check belongs to the waking tick";
}

TEST_F(QuietTimerTest, TickAtZeroDoesNothingAtAll) {
  QuietTick();
  EXPECT_EQ(QuietCountdown, 0);
  EXPECT_FALSE(Woken());
  EXPECT_FALSE(CheckRan()) << "the compression check ran without a wake";
}

TEST_F(QuietTimerTest, WakeIsSetOnlyOncePerQuietPeriod) {
  QuietCountdown = 1;
  QuietTick();
  EXPECT_TRUE(Woken());
  QuietTick();
  QuietTick();
  EXPECT_FALSE(Woken());
}

// Files queued at the given seconds, ticks every 16 s from t = 16: the seconds at which the worker wakes.
std::vector<int> WakeTimes(const std::vector<int>& queuedAt, int until) {
  std::vector<int> wakes;
  size_t next = 0;
  for (int t = 1; t <= until; ++t) {
    while (next < queuedAt.size() && queuedAt[next] == t) {
      QuietCountdown = 2;  // what a watcher does for a newly queued file
      ++next;
    }
    if (t % (kQuietTickMs / 1000) == 0) {
      QuietTick();
      if (WaitForSingleObject(WorkerWake, 0) == WAIT_OBJECT_0) wakes.push_back(t);
    }
  }
  return wakes;
}

TEST_F(QuietTimerTest, WorkerWakesAfterSilenceAndNotWhileFilesKeepComing) {
  // One file, then silence: the wake comes at the second tick after it (16 to 32 s later).
  EXPECT_EQ(WakeTimes({5}, 120), std::vector<int>{32});
  EXPECT_EQ(WakeTimes({17}, 120), std::vector<int>{48});
  // A file every 10 s keeps the worker asleep; it wakes once they stop.
  std::vector<int> steady;
  for (int t = 3; t <= 200; t += 10) steady.push_back(t);
  EXPECT_EQ(WakeTimes(steady, 300), std::vector<int>{224});
}

}  // namespace
