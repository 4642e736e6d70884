#include "catchup_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "engine.h"
#include "file_time.h"
#include "incoming.h"
#include "watch_moments.h"

namespace {

const std::string kSource = "U:\\CatchUpRunner";
const std::string kBackup = "T:\\CatchUpRunner\\BACKUP";
const std::string kConfig = "T:\\CatchUpRunner";

SYSTEMTIME Day(WORD year, WORD month, WORD day) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = 9;
  return t;
}

// The real looks' thread over the files of a folder on U:, with the backup folder and the records on
// T:. What a look hands over is read from the pending list.
class CatchUpRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::RemoveTree(kSource);
    fixture::RemoveTree(kConfig);
    fixture::MakeFolders(kSource);
    fixture::MakeFolders(kBackup);
    fixture::ClearFilterLists();
    fixture::SetBackupRoot(kBackup.c_str());
    SetCurrentBackupFolder(kBackup.c_str());
    lstrcpyA(IniPath, (kConfig + "\\corvand.ini").c_str());
    LoadWatchMoments();
    Mode = kModeActive;
    PendingFiles.Clear();
  }
  void TearDown() override {
    PendingFiles.Clear();
    IniPath[0] = 0;
    LoadWatchMoments();
    Mode = kModeActive;
  }

  // The files of the test's folder handed over by the looks asked for, once they ended.
  std::vector<std::string> HandedOver() {
    EXPECT_TRUE(fixture::WaitUntil([] { return !CatchUpPending('U'); }, 120000)) << "the look did not end";
    TakeOverIncoming(PendingFiles);
    std::vector<std::string> mine;
    for (const std::string& path : fixture::Queued(PendingFiles)) {
      if (path.rfind(kSource + "\\", 0) == 0) mine.push_back(path.substr(kSource.size() + 1));
    }
    std::sort(mine.begin(), mine.end());
    PendingFiles.Clear();
    return mine;
  }
  std::vector<std::string> Look() {
    RequestLook('U');
    return HandedOver();
  }
  std::string Path(const std::string& name) const { return kSource + "\\" + name; }
  // A backup copy of the file as the writer leaves it: its content, its last-write time.
  void Copy(const std::string& name) {
    const std::string copy = kBackup + "\\U\\CatchUpRunner\\" + name;
    ASSERT_TRUE(fixture::MakeFile(copy, fixture::ReadText(Path(name))));
    FILETIME written;
    {
      UniqueFile f(CreateFileA(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(GetFileTime(f.get(), nullptr, nullptr, &written));
    }
    UniqueFile f(CreateFileA(copy.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(SetFileTime(f.get(), nullptr, nullptr, &written));
  }
  // The drive's record; its reading is the comparison's own test.
  std::string Record() const { return kConfig + "\\look-U.rec"; }
};

using Names = std::vector<std::string>;

// The decision for each file: new or changed against the record, whatever its times, unless its copy
// already has its time and size.
TEST_F(CatchUpRunner, ALookHandsOverWhatIsNewOrChangedUnlessItsCopyIsCurrent) {
  for (const char* name : {"same.txt", "changed.txt", "dated back.txt", "copied.txt"}) {
    ASSERT_TRUE(fixture::MakeFile(Path(name), name));
    fixture::SetLastWriteTime(Path(name), Day(2020, 4, 1));
  }
  EXPECT_EQ(Names{}, Look()) << "a first look hands nothing over";
  ASSERT_TRUE(fixture::Exists(Record()));

  ASSERT_TRUE(fixture::MakeFile(Path("new, old time.txt"), "appeared"));
  fixture::SetLastWriteTime(Path("new, old time.txt"), Day(2011, 1, 1));
  ASSERT_TRUE(fixture::MakeFile(Path("changed.txt"), "changed, longer"));
  fixture::SetLastWriteTime(Path("changed.txt"), Day(2020, 4, 1));
  fixture::SetLastWriteTime(Path("dated back.txt"), Day(2019, 4, 1));
  ASSERT_TRUE(fixture::MakeFile(Path("copied.txt"), "changed and already copied"));
  Copy("copied.txt");
  ASSERT_TRUE(fixture::MakeFile(Path("sub\\deep.txt"), "in a new folder"));
  EXPECT_EQ((Names{"changed.txt", "dated back.txt", "new, old time.txt", "sub\\deep.txt"}), Look());
  EXPECT_EQ(Names{}, Look()) << "the look after hands over nothing";
}

// Stop mode: when it ends, files written before are taken into the record, later ones handed over.
TEST_F(CatchUpRunner, TheLookWhenStopEndsDropsWhatWasWrittenBefore) {
  ASSERT_TRUE(fixture::MakeFile(Path("a.txt")));
  Look();
  ASSERT_TRUE(fixture::MakeFile(Path("while stopped.txt")));
  ASSERT_TRUE(fixture::MakeFile(Path("after.txt")));
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  SYSTEMTIME later;
  const FILETIME inAMinute = FileTimeOf(TicksOf(now) + 60 * kTicksPerSecond);
  FileTimeToSystemTime(&inAMinute, &later);
  fixture::SetLastWriteTime(Path("after.txt"), later);
  RequestLookDropping('U');
  EXPECT_EQ(Names{"after.txt"}, HandedOver());
  EXPECT_EQ(Names{}, Look()) << "the changes made while stopped are in the record";
  // A plain request before the dropping look ran wins: nothing it should hand over is dropped.
  ASSERT_TRUE(fixture::MakeFile(Path("b.txt")));
  PauseCatchUps();
  RequestLook('U');
  RequestLookDropping('U');
  ResumeCatchUps();
  EXPECT_EQ(Names{"b.txt"}, HandedOver());
}

// A drive without a record: its first look hands nothing over, so the changes of a downtime or of a
// lost batch before it are found by their times, and a first look that never ended leaves its moment.
TEST_F(CatchUpRunner, WithoutARecordTheMomentCoversWhatChangedBefore) {
  ASSERT_TRUE(fixture::MakeFile(Path("before.txt")));
  fixture::SetLastWriteTime(Path("before.txt"), Day(2015, 1, 1));
  ASSERT_TRUE(fixture::MakeFile(Path("after.txt")));
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  RequestLookAfterLoss('U', FileTimeOf(TicksOf(now) - 60 * kTicksPerSecond));
  EXPECT_EQ(Names{"after.txt"}, HandedOver());
  FILETIME moment;
  EXPECT_FALSE(WatchedUntil('U', &moment)) << "the record is made: the moment goes";

  // An earlier version's moment.
  ASSERT_TRUE(DeleteFileA(Record().c_str()));
  ASSERT_TRUE(fixture::WriteText(kConfig + "\\watched.log", "U " + std::to_string(TicksOf(now)) + "\r\n"));
  LoadWatchMoments();
  ASSERT_TRUE(fixture::MakeFile(Path("after upgrade.txt")));
  EXPECT_EQ((Names{"after upgrade.txt", "after.txt"}), Look()) << "after.txt has no copy yet";
  EXPECT_FALSE(fixture::Exists(kConfig + "\\watched.log")) << "no drive is left without a record";
}

// A folder that appeared: every file whose copy is missing or older, whatever the record holds.
TEST_F(CatchUpRunner, AFolderLookHandsOverWhatHasNoCurrentCopy) {
  ASSERT_TRUE(fixture::MakeFile(Path("moved\\a.txt"), "a"));
  ASSERT_TRUE(fixture::MakeFile(Path("moved\\deep\\b.txt"), "b"));
  ASSERT_TRUE(fixture::MakeFile(Path("moved\\c.txt"), "c"));
  fixture::SetLastWriteTime(Path("moved\\a.txt"), Day(2010, 1, 1));
  Look();  // the record holds them now
  Copy("moved\\c.txt");
  RequestFolderLook(WideFromAnsi(Path("moved")));
  EXPECT_EQ((Names{"moved\\a.txt", "moved\\deep\\b.txt"}), HandedOver());
}

}  // namespace
