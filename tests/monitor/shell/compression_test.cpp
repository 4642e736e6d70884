// The daily compression: once a day, never alongside a drain.
#include "compression.h"

#include <gtest/gtest.h>

#include <string>

#include "engine.h"
#include "seam.h"
#include "worker.h"
#include "writer_platform.h"

namespace {

// The writer's clock on a fixed local date; every other operation is the real one.
class FixedDay : public WriterPlatform {
 public:
  SYSTEMTIME day{};
  BOOL CopyNew(const std::wstring& from, const std::wstring& to) override { return Real().CopyNew(from, to); }
  BOOL Move(const std::wstring& from, const std::wstring& to, bool replace) override {
    return Real().Move(from, to, replace);
  }
  BOOL Delete(const std::wstring& path) override { return Real().Delete(path); }
  BOOL SetAttributes(const std::wstring& path, DWORD attributes) override {
    return Real().SetAttributes(path, attributes);
  }
  BOOL StampCreated(const std::wstring& path) override { return Real().StampCreated(path); }
  void CompressFolder(const std::wstring& path) override { Real().CompressFolder(path); }
  void LocalDate(SYSTEMTIME* now) override { *now = day; }

 private:
  SeamOverride<WriterPlatform> override_{*this};
};

class CompressionDueTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CompressOld = 0;
    LastDay = 0;
  }
  FixedDay clock;
};

TEST_F(CompressionDueTest, OffLeavesLastDayToTheDatedFolders) {
  CompressOld = 0;
  LastDay = 0;
  EXPECT_FALSE(CompressionDue());
  EXPECT_EQ(LastDay, 0);
}

// One monitor run across the turns of a month, a leap day and a year: due at the first wake of each
// day, once.
TEST_F(CompressionDueTest, DueOnceOnEachNewDayAcrossMonthsAndYears) {
  const struct {
    SYSTEMTIME day;
    bool due;
  } wakes[] = {
      {{2027, 12, 0, 31, 9, 0, 0, 0}, true},  // the first wake after the start (LastDay 0 never matches)
      {{2027, 12, 0, 31, 23, 59, 0, 0}, false}, {{2028, 1, 0, 1, 0, 0, 16, 0}, true},
      {{2028, 1, 0, 1, 12, 0, 0, 0}, false},    {{2028, 1, 0, 9, 8, 0, 0, 0}, true},
      {{2028, 2, 0, 28, 8, 0, 0, 0}, true},     {{2028, 2, 0, 29, 8, 0, 0, 0}, true},
      {{2028, 3, 0, 1, 0, 0, 5, 0}, true},      {{2028, 3, 0, 1, 0, 0, 21, 0}, false},
  };
  CompressOld = 1;
  LastDay = 0;
  for (const auto& wake : wakes) {
    clock.day = wake.day;
    EXPECT_EQ(wake.due, CompressionDue()) << wake.day.wYear << "-" << wake.day.wMonth << "-" << wake.day.wDay << " "
                                          << wake.day.wHour << ":" << wake.day.wMinute;
    EXPECT_EQ(wake.day.wDay, LastDay.load());
  }
}

TEST_F(CompressionDueTest, OnlyTheDayOfTheMonthCounts) {
  CompressOld = 1;
  clock.day = SYSTEMTIME{2027, 2, 0, 4, 10, 0, 0, 0};
  LastDay = 4;  // recorded by a dated-folder switch, or a month ago on the same day
  EXPECT_FALSE(CompressionDue());
  LastDay = 3;
  EXPECT_TRUE(CompressionDue());
}

// What the stand-ins for compress saw.
struct Seen {
  int calls = 0;
  std::wstring wideRoot;
  std::string ansiRoot;
  bool listBusy = false;
} seen;

int WINAPI FakeCompress(const char* root) {
  ++seen.calls;
  seen.ansiRoot = root;
  seen.listBusy = ListBusy;
  return 0;
}

int WINAPI FakeCompressWide(const WCHAR* root) {
  ++seen.calls;
  seen.wideRoot = root;
  seen.listBusy = ListBusy;
  return 0;
}

class CompressBackupTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen{};
    saved = BackupRootPath;
    BackupRootPath = L"T:\\BACKUP";
  }
  void TearDown() override { BackupRootPath = saved; }
  std::wstring saved;
};

// The call runs on the worker, which drains nothing meanwhile: the list is not held, so the watchers
// and the file list dialog never wait for a compression.
TEST_F(CompressBackupTreeTest, CallsCompressOnTheBackupRootWithoutHoldingTheList) {
  CompressBackupTree({FakeCompressWide, FakeCompress});
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.wideRoot, L"T:\\BACKUP");
  EXPECT_EQ(seen.ansiRoot, "") << "the ANSI form is called only without the wide one";
  EXPECT_FALSE(seen.listBusy);
}

// Which form a library gets for which root: an earlier library only has the ANSI form, which cannot
// name a root outside the code page (1252 here).
TEST_F(CompressBackupTreeTest, TheWideFormWhereTheLibraryHasItElseTheAnsiFormWhereTheRootFits) {
  const struct {
    const wchar_t* root;
    bool wide, ansi;
    const wchar_t* wideSeen;
    const char* ansiSeen;
  } cases[] = {
      {L"T:\\\x0411\x044D\x043A\x0430\x043F", true, true, L"T:\\\x0411\x044D\x043A\x0430\x043F", ""},
      {L"T:\\\x5199\x771F", true, false, L"T:\\\x5199\x771F", ""},
      {L"T:\\SICHERUNG", false, true, L"", "T:\\SICHERUNG"},
      {L"T:\\\x00C4RGER", false, true, L"", "T:\\\xC4RGER"},
      {L"T:\\\x5199\x771F", false, true, L"", ""},  // not called: "?" would name another folder
  };
  for (const auto& c : cases) {
    seen = Seen{};
    BackupRootPath = c.root;
    CompressBackupTree({c.wide ? FakeCompressWide : nullptr, c.ansi ? FakeCompress : nullptr});
    EXPECT_EQ(c.wideSeen, seen.wideRoot) << "wide " << c.wide << " ansi " << c.ansi;
    EXPECT_EQ(c.ansiSeen, seen.ansiRoot) << "wide " << c.wide << " ansi " << c.ansi;
    EXPECT_EQ(seen.wideRoot.empty() && seen.ansiRoot.empty() ? 0 : 1, seen.calls);
  }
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
  BackupRootPath.clear();
  CompressBackupTree({FakeCompressWide, FakeCompress});
  EXPECT_EQ(seen.calls, 0);
}

}  // namespace
