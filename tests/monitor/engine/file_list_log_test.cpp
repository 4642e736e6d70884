/*
 * Checks how the pending files are saved to a log beside the configuration file and loaded back at
 * the next start. Paths go from Queue into PendingFiles, SaveList writes those that still qualify,
 * and LoadList puts them back through the folder test. A save also leaves ListBusy set until
 * ReleaseKeptPendingList is called, so TearDown releases it after each test to keep the next one
 * from starting with a held list.
 */
#include "file_list_log.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config_reader.h"
#include "backup_fixture.h"
#include "engine.h"
#include "pending_list.h"

namespace {

void Queue(const std::string& path) {
  char buffer[kPathBytes];
  // A path that does not fit is cut to the buffer and still terminated, so a longer one would be
  // queued under a shortened name.
  lstrcpynA(buffer, path.c_str(), sizeof buffer);
  PendingFiles.AddFile(buffer);
}

class FileListLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // This comes first because it fills in IniPath, from which the folder below is taken.
    FindConfigFile();
    std::string folder = IniPath;
    // The folder must exist before a test can write the log. The call simply fails if it is
    // already there, so its result is not looked at.
    CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr);
    ASSERT_TRUE(FileListLogPath(log));
    DeleteFileA(log);
    // BackupRoot owns a heap string: the old one is freed, and the new one must come from the same
    // allocator.
    std::free(BackupRoot);
    BackupRoot = _strdup("U:\\BACKUP");
    ExcludedFolders.Clear();
    ExcludedTypes.Clear();
    char excluded[] = "T:\\EXCLUDED";
    ExcludedFolders.Add(excluded);
    PendingFiles.Clear();
    ListBusy = false;
  }
  void TearDown() override { ReleaseKeptPendingList(); }
  char log[kPathBytes];
};

TEST_F(FileListLog, LiesBesideTheConfigurationFile) {
  std::string expected = IniPath;
  expected = expected.substr(0, expected.rfind('\\')) + "\\files.log";
  EXPECT_EQ(expected, log);
}

TEST_F(FileListLog, EmptyListDeletesTheFile) {
  fixture::WriteText(log, "T:\\OLD.TXT\r\n");
  SaveList();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log));
  EXPECT_TRUE(ListBusy) << "the worker must not start another copy after the save";
}

// The save keeps the list held through later queueing, until the session end is called off.
TEST_F(FileListLog, SaveKeepsTheListHeldUntilReleased) {
  fixture::MakeFile("T:\\Keep\\held.txt");
  SaveList();
  Queue("T:\\Keep\\held.txt");
  EXPECT_EQ((std::vector<std::string>{"T:\\Keep\\held.txt"}), fixture::Queued());
  EXPECT_TRUE(ListBusy) << "a file queued after the save let the worker go on";
  // Two saves followed by one release must clear ListBusy, so the hold is a state and not a count.
  SaveList();  // the query of a session end, then the end itself
  ReleaseKeptPendingList();
  EXPECT_FALSE(ListBusy);
}

TEST_F(FileListLog, WritesOnlyFilesThatExistAndPassTheFilters) {
  fixture::MakeFile("T:\\Keep\\One.txt");
  fixture::MakeFile("T:\\Keep\\Gone.txt");
  fixture::MakeFile("T:\\Keep\\Two.tmp");
  fixture::MakeFile("T:\\Keep\\Three.doc");
  CreateDirectoryA("T:\\Keep\\Folder", nullptr);
  Queue("T:\\Keep\\One.txt");
  Queue("T:\\Keep\\Gone.txt");
  Queue("T:\\Keep\\Two.tmp");
  Queue("T:\\Keep\\Folder");
  Queue("T:\\Keep\\Three.doc");
  DeleteFileA("T:\\Keep\\Gone.txt");
  char type[] = "TMP";
  ExcludedTypes.Add(type);  // excluded since it was queued
  SaveList();
  // The survivors keep the order in which they were queued. The deleted file, the folder and the
  // type excluded meanwhile leave no line.
  EXPECT_EQ("T:\\Keep\\One.txt\r\nT:\\Keep\\Three.doc\r\n", fixture::ReadText(log));
}

TEST_F(FileListLog, NothingQualifyingDeletesTheFile) {
  fixture::MakeFile("T:\\Vanish\\A.txt");
  Queue("T:\\Vanish\\A.txt");
  DeleteFileA("T:\\Vanish\\A.txt");
  // An old log is put in place first, so its absence afterwards shows that the save removed it
  // instead of just writing nothing.
  fixture::WriteText(log, "T:\\OLD.TXT\r\n");
  SaveList();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log));
}

TEST_F(FileListLog, LoadQueuesEachLineOnceThroughTheFolderTest) {
  const std::string overlong = "T:\\" + std::string(257, 'x');  // 260 characters: never written
  fixture::WriteText(log,
                     "T:\\A.txt\r\n"
                     "t:\\a.TXT\r\n"            // the same path in another case
                     "T:\\EXCLUDED\\B.txt\r\n"  // excluded since
                     "\r\n"
                     "T:\\Lf only.txt\n" +
                         overlong +
                         "\r\n"
                         "T:\\C.txt\r\n"
                         "T:\\NoEnd.txt");
  LoadList();
  // The first spelling of a path wins over a later one that differs only in case, and a bare line
  // feed ends a line as well. The last line has no line end and is dropped, as a line cut short
  // would be.
  EXPECT_EQ((std::vector<std::string>{"T:\\A.txt", "T:\\Lf only.txt", "T:\\C.txt"}), fixture::Queued());
  EXPECT_EQ(0, QuietCountdown.load()) << "loading does not start the quiet period";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log)) << "the file stays until the next save";
}

TEST_F(FileListLog, LongestLineSurvivesARoundTrip) {
  // "T:\Long\" takes 8 characters and ".txt" takes 4, so 247 letters bring the path to 259, the
  // longest that fits a 260-byte buffer with its terminator.
  std::string longest = "T:\\Long\\" + std::string(259 - 8 - 4, 'n') + ".txt";
  ASSERT_EQ(259u, longest.size());
  fixture::MakeFile(longest);
  fixture::MakeFile("T:\\Long\\B.txt");
  Queue(longest);
  Queue("T:\\Long\\B.txt");
  SaveList();
  EXPECT_EQ(longest + "\r\nT:\\Long\\B.txt\r\n", fixture::ReadText(log));
  PendingFiles.Clear();
  LoadList();
  EXPECT_EQ((std::vector<std::string>{longest, "T:\\Long\\B.txt"}), fixture::Queued());
}

TEST_F(FileListLog, MissingFileLeavesTheListEmpty) {
  LoadList();
  EXPECT_TRUE(fixture::Queued().empty());
}

}  // namespace
