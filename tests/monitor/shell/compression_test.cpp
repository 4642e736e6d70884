// The daily compression: once a day, only from the program's own folder, never alongside a drain.
#include "compression.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine.h"
#include "incoming.h"
#include "pending_list.h"

namespace {

TEST(CompressionLibraryPath, OnlyBesideAnAbsoluteProgramPath) {
  struct Case {
    const char* module;
    const char* expected;  // null: refused
  };
  const Case cases[] = {
      {"C:\\Program Files\\Corvana\\corvand.exe", "C:\\Program Files\\Corvana\\zip.dll"},
      {"D:\\corvand.exe", "D:\\zip.dll"},
      {"\\\\server\\share\\tools\\corvand.exe", "\\\\server\\share\\tools\\zip.dll"},
      {"\\\\?\\unix\\opt\\corvand.exe", "\\\\?\\unix\\opt\\zip.dll"},
      {"unix\\opt\\corvand.exe", nullptr},  // what Wine reports for a program started by its Linux path
      {"corvand.exe", nullptr},
      {"C:corvand.exe", nullptr},
      {"\\corvand.exe", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    char out[260] = "untouched";
    bool ok = CompressionLibraryPath(c.module, out, sizeof out);
    EXPECT_EQ(ok, c.expected != nullptr) << c.module;
    if (ok && c.expected) {
      EXPECT_STREQ(out, c.expected) << c.module;
    }
  }
}

TEST(CompressionLibraryPath, RefusesAResultThatDoesNotFit) {
  std::string module = "C:\\" + std::string(240, 'a') + "\\corvand.exe";
  char out[260];
  EXPECT_TRUE(CompressionLibraryPath(module.c_str(), out, sizeof out));
  std::string longer = "C:\\" + std::string(252, 'a') + "\\c.exe";  // folder fits, folder + zip.dll not
  EXPECT_FALSE(CompressionLibraryPath(longer.c_str(), out, sizeof out));
}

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
std::atomic<bool> drainFinished{false};
std::atomic<bool> watcherGotIn{false};
struct Seen {
  int calls = 0;
  std::string root;
  bool listBusy = false;
  bool drainFinished = false;
  bool watcherGotIn = false;
  bool listBusyAfterWatcher = false;
} seen;

int WINAPI FakeCompress(const char* root) {
  ++seen.calls;
  seen.root = root;
  seen.listBusy = ListBusy;
  seen.drainFinished = drainFinished;
  Sleep(300);  // a watcher queues a file meanwhile
  seen.watcherGotIn = watcherGotIn;
  seen.listBusyAfterWatcher = ListBusy;
  return 0;
}

class CompressBackupTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkerIdle = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // a drain is running
    seen = Seen{};
    drainFinished = false;
    watcherGotIn = false;
    saved = BackupRoot;
    BackupRoot = root;
  }
  void TearDown() override {
    BackupRoot = saved;
    ListBusy = false;
    CloseHandle(WorkerIdle);
    WorkerIdle = nullptr;
  }
  char root[16] = "T:\\BACKUP";
  char* saved = nullptr;
};

TEST_F(CompressBackupTreeTest, WaitsForTheDrainAndHoldsTheListWhileCompressing) {
  std::thread worker([] {
    Sleep(300);
    drainFinished = true;
    SetEvent(WorkerIdle);  // the worker stops before its next file
  });
  std::thread watcher([] {
    Sleep(450);  // while compress runs
    HandOverFile("U:\\changed during the compression.txt");
    watcherGotIn = true;
  });
  CompressBackupTree(FakeCompress);
  worker.join();
  watcher.join();
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.root, "T:\\BACKUP");
  EXPECT_TRUE(seen.drainFinished) << "compress ran alongside a drain";
  EXPECT_TRUE(seen.listBusy) << "a drain could start while compress runs";
  EXPECT_TRUE(seen.watcherGotIn) << "a watcher waited for the compression";
  EXPECT_TRUE(seen.listBusyAfterWatcher) << "a watcher's file let a drain start alongside compress";
  cFiles scratch(16, 8);
  TakeOverIncoming(scratch);
  EXPECT_FALSE(ListBusy) << "the worker would stay held after the compression";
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
