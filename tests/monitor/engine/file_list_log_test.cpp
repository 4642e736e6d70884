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
#include "seam.h"

namespace {

void Queue(const std::string& path) {
  char buffer[kPathBytes];
  lstrcpynA(buffer, path.c_str(), sizeof buffer);
  PendingFiles.AddFile(buffer);
}

class FileListLog : public ::testing::Test {
 protected:
  void SetUp() override {
    FindConfigFile();
    std::string folder = IniPath;
    CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr);
    ASSERT_TRUE(FileListLogPath(log));
    DeleteFileA(log);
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
  EXPECT_EQ("T:\\Keep\\One.txt\r\nT:\\Keep\\Three.doc\r\n", fixture::ReadText(log));
}

TEST_F(FileListLog, NothingQualifyingDeletesTheFile) {
  fixture::MakeFile("T:\\Vanish\\A.txt");
  Queue("T:\\Vanish\\A.txt");
  DeleteFileA("T:\\Vanish\\A.txt");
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
  EXPECT_EQ((std::vector<std::string>{"T:\\A.txt", "T:\\Lf only.txt", "T:\\C.txt"}), fixture::Queued());
  EXPECT_EQ(0, QuietCountdown.load()) << "loading does not start the quiet period";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log)) << "the file stays until the next save";
}

TEST_F(FileListLog, LongestLineSurvivesARoundTrip) {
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

// Records each text put in place; the first put can change the list, as a drain or a watcher's hand-over
// does while the text is being written.
class RecordingStore : public FileListStore {
 public:
  void Put(const char* name, const std::string& text) override {
    (void)name;
    texts.push_back(text);
    if (duringFirstPut && texts.size() == 1) duringFirstPut();
  }
  std::vector<std::string> texts;
  void (*duringFirstPut)() = nullptr;
};

// Writes are coalesced: a burst of changes costs one write, no change costs none, and a change made
// while a write is under way is written by the next check rather than lost.
TEST_F(FileListLog, AutosaveWritesOnceAfterChangesAndCatchesAChangeDuringTheWrite) {
  fixture::MakeFile("T:\\Auto\\A.txt");
  fixture::MakeFile("T:\\Auto\\B.txt");
  fixture::MakeFile("T:\\Auto\\Late.txt");
  RecordingStore store;
  SeamOverride<FileListStore> storeInUse(store);
  SaveListIfChanged();  // whatever the fixture's set-up changed
  store.texts.clear();
  EXPECT_FALSE(SaveListIfChanged()) << "nothing changed";
  Queue("T:\\Auto\\A.txt");
  Queue("T:\\Auto\\B.txt");
  store.duringFirstPut = [] { Queue("T:\\Auto\\Late.txt"); };
  EXPECT_TRUE(SaveListIfChanged());
  EXPECT_TRUE(SaveListIfChanged()) << "the change made during the write was taken as saved";
  EXPECT_FALSE(SaveListIfChanged());
  EXPECT_EQ((std::vector<std::string>{"T:\\Auto\\A.txt\r\nT:\\Auto\\B.txt\r\n",
                                      "T:\\Auto\\A.txt\r\nT:\\Auto\\B.txt\r\nT:\\Auto\\Late.txt\r\n"}),
            store.texts);
  // A drain's blanking is a change too.
  BlankEntry(PendingFiles, 0);
  EXPECT_TRUE(SaveListIfChanged());
  EXPECT_EQ("T:\\Auto\\B.txt\r\nT:\\Auto\\Late.txt\r\n", store.texts.back());
}

// The new list goes in through a file of its own: a write that fails leaves the last list whole, and
// a write that succeeds leaves nothing beside it.
TEST_F(FileListLog, AFailedWriteLeavesTheLastListWhole) {
  fixture::MakeFile("T:\\Whole\\A.txt");
  Queue("T:\\Whole\\A.txt");
  const std::string next = std::string(log) + ".new";
  fixture::WriteText(log, "T:\\Whole\\Old.txt\r\n");
  ASSERT_TRUE(CreateDirectoryA(next.c_str(), nullptr));  // the new list cannot be made
  EXPECT_TRUE(SaveListIfChanged());
  EXPECT_EQ("T:\\Whole\\Old.txt\r\n", fixture::ReadText(log));
  RemoveDirectoryA(next.c_str());
  SaveList();
  EXPECT_EQ("T:\\Whole\\A.txt\r\n", fixture::ReadText(log));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(next.c_str()));
}

// Without a usable backup folder nothing is copied, and the files waiting from the last run stay in the
// list and in "files.log".
TEST_F(FileListLog, WaitingFilesStayWithoutAUsableBackupFolder) {
  fixture::MakeFile("T:\\Wait\\A.txt");
  fixture::WriteText(log, "T:\\Wait\\A.txt\r\n");
  fixture::SetBackupRoot("");
  LoadList();
  EXPECT_EQ((std::vector<std::string>{"T:\\Wait\\A.txt"}), fixture::Queued());
  SaveList();
  EXPECT_EQ("T:\\Wait\\A.txt\r\n", fixture::ReadText(log));
}

}  // namespace
