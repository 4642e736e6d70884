// The daily compression: once a day, never alongside a drain.
#include "compression.h"

#include <gtest/gtest.h>

#include <string>

#include "engine.h"
#include "worker.h"

namespace {

uint16_t Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wDay;
}

class CompressionDueTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CompressOld = 0;
    LastDay = 0;
  }
};

TEST_F(CompressionDueTest, OffLeavesLastDayToTheDatedFolders) {
  CompressOld = 0;
  LastDay = 0;
  EXPECT_FALSE(CompressionDue());
  EXPECT_EQ(LastDay, 0);
}

TEST_F(CompressionDueTest, FirstWakeAfterStartRunsThenNotAgainTheSameDay) {
  CompressOld = 1;
  LastDay = 0;  // day 0 never matches
  EXPECT_TRUE(CompressionDue());
  EXPECT_EQ(LastDay, Today());
  EXPECT_FALSE(CompressionDue());
  EXPECT_EQ(LastDay, Today());
}

TEST_F(CompressionDueTest, OnlyTheDayOfTheMonthCounts) {
  CompressOld = 1;
  LastDay = Today();  // recorded by a dated-folder switch, or a month ago on the same day
  EXPECT_FALSE(CompressionDue());
  LastDay = static_cast<uint16_t>(Today() == 1 ? 2 : 1);
  EXPECT_TRUE(CompressionDue());
}

// What the stand-in for compress saw.
struct Seen {
  int calls = 0;
  std::string root;
  bool listBusy = false;
} seen;

int WINAPI FakeCompress(const char* root) {
  ++seen.calls;
  seen.root = root;
  seen.listBusy = ListBusy;
  return 0;
}

class CompressBackupTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen{};
    saved = BackupRoot;
    BackupRoot = root;
  }
  void TearDown() override { BackupRoot = saved; }
  char root[16] = "T:\\BACKUP";
  char* saved = nullptr;
};

// The call runs on the worker, which drains nothing meanwhile: the list is not held, so the watchers
// and the file list dialog never wait for a compression.
TEST_F(CompressBackupTreeTest, CallsCompressOnTheBackupRootWithoutHoldingTheList) {
  CompressBackupTree(FakeCompress);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.root, "T:\\BACKUP");
  EXPECT_FALSE(seen.listBusy);
}

// The daily check stays in the tick; the call itself is the worker's.
TEST_F(CompressBackupTreeTest, TheDailyCheckLeavesTheCallToTheWorker) {
  CompressOld = 1;
  LastDay = 0;
  DailyCompressionCheck();
  EXPECT_TRUE(WorkerJobPending()) << "the call was not handed to the worker";
  EXPECT_NE(LastDay, 0) << "the day counts as done";
  EXPECT_TRUE(EndWorkerJob(0)) << "a job not started is dropped at the end";
  EXPECT_FALSE(WorkerJobPending());
  CompressOld = 0;
  LastDay = 0;
}

TEST_F(CompressBackupTreeTest, NothingIsCompressedWithoutABackupFolder) {
  SetEvent(WorkerIdle);
  root[0] = '\0';
  CompressBackupTree(FakeCompress);
  BackupRoot = nullptr;
  CompressBackupTree(FakeCompress);
  EXPECT_EQ(seen.calls, 0);
}

}  // namespace
