// The quiet timer's countdown: the worker wakes one to two ticks after the last newly queued file.
#include "quiet_timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine.h"
#include "handles.h"
#include "pending_list.h"
#include "tray.h"
#include "wake_schedule.h"

namespace {

class QuietTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wake_.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    WorkerWake = wake_.get();
    QuietCountdown = 0;
    // Compression on and not yet done today: a tick that runs the check leaves its mark in LastDay.
    // No zip.dll lies beside this test, so the check itself ends quietly.
    CompressOld = 1;
    LastDay = 0;
    Mode = kModeActive;
    NoteWorkerWoken(0);
  }
  void TearDown() override {
    wake_.reset();
    WorkerWake = nullptr;
    CompressOld = 0;
    Mode = kModeActive;
    SetWakePeriods(0, 0);
    PendingFiles.Clear();
  }
  // An entry that stays pending (a locked file, say).
  static void AddPendingEntry() {
    wchar_t* entry = _wcsdup(L"U:\\locked.doc");
    PendingFiles.Slot(PendingFiles.count) = entry;
    ++PendingFiles.count;
  }
  static bool Woken() { return WaitForSingleObject(WorkerWake, 0) == WAIT_OBJECT_0; }
  static bool CheckRan() { return LastDay != 0; }

  UniqueHandle wake_;  // owns WorkerWake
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
      NoteNewlyQueued(static_cast<DWORD>(t) * 1000);
      ++next;
    }
    if (t % (kQuietTickMs / 1000) == 0) {
      QuietTickAt(static_cast<DWORD>(t) * 1000);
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

// However busy the disk, a queued file waits at most the longest wait (here 60 s, from t = 3).
TEST_F(QuietTimerTest, ABusyDiskHoldsAFileBackOnlyForTheLongestWait) {
  SetWakePeriods(600000, 60000);
  std::vector<int> steady;
  for (int t = 3; t <= 200; t += 10) steady.push_back(t);
  EXPECT_EQ(WakeTimes(steady, 300), (std::vector<int>{64, 144, 224}));
}

// Entries left pending (locked, restored at start, kept by a reload) are tried again every retry
// period in Active mode, without any new file; an empty list or another mode wakes nothing.
TEST_F(QuietTimerTest, PendingEntriesAreRetriedWithoutAnyChange) {
  SetWakePeriods(60000, 600000);
  EXPECT_EQ(WakeTimes({}, 200), std::vector<int>{}) << "nothing pending";
  NoteWorkerWoken(0);
  AddPendingEntry();
  for (int mode : {kModeStop, kModeRecord}) {
    Mode = mode;
    EXPECT_EQ(WakeTimes({}, 200), std::vector<int>{}) << "mode " << mode;
  }
  Mode = kModeActive;
  NoteWorkerWoken(0);
  EXPECT_EQ(WakeTimes({}, 200), (std::vector<int>{64, 128, 192}));
  NoteWorkerWoken(0);
  EXPECT_EQ(WakeTimes({40}, 200), (std::vector<int>{64, 128, 192})) << "a quiet period's wake counts too";
}

// After a start or reload that left entries pending, one quiet period and then a wake.
TEST_F(QuietTimerTest, ARestoredListGoesOutAfterOneQuietPeriod) {
  WakeSoonIfPending();
  EXPECT_EQ(QuietCountdown, 0) << "nothing pending, nothing to wake for";
  AddPendingEntry();
  WakeSoonIfPending();
  EXPECT_EQ(WakeTimes({}, 60), std::vector<int>{32});
}

}  // namespace
