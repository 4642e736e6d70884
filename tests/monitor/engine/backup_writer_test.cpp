#include "backup_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "engine.h"

namespace {

using fixture::Attributes;
using fixture::Describe;
using fixture::Exists;
using fixture::ReadText;
using fixture::Tree;
using fixture::WriteText;

// Each test gets a source folder on U: and a backup folder on T:, both empty.
class BackupWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::FreshTestFolders(source, backup);
    HistoryCount = 0;
    DatedFolders = 0;
    CurrentWriterPlatform() = DefaultWriterPlatform();
  }
  void TearDown() override { CurrentWriterPlatform() = DefaultWriterPlatform(); }

  // Writes text into the source file and backs it up as the worker would; returns BackupFile's result.
  DWORD WriteAndBackUp(const std::string& file, const std::string& text) {
    EXPECT_TRUE(WriteText(file, text));
    char target[kPathBytes];
    EXPECT_TRUE(BackupPathOf(BackupRoot, file.c_str(), target));
    EXPECT_TRUE(CreateBackupFolders(target));
    return BackupFile(file.c_str(), target);
  }

  // The backup folder of the source folder, relative to the backup root.
  std::string Mirror() const { return "U\\" + source.substr(3); }

  std::string source;
  std::string backup;
};

struct VersionCase {
  int history;
  int backups;
  // Names beside the current copy and the backup (1 = the first) each holds afterwards.
  std::vector<std::pair<std::string, int>> kept;
};

TEST_F(BackupWriter, KeepsExactlyTheConfiguredVersions) {
  const VersionCase cases[] = {
      {0, 3, {{"report.doc", 3}}},
      {-1, 2, {{"report.doc", 2}}},
      {1, 2, {{"report.doc", 2}, {"report00.doc", 1}}},
      {1, 4, {{"report.doc", 4}, {"report00.doc", 3}}},
      {2, 4, {{"report.doc", 4}, {"report01.doc", 3}}},
      {3, 4, {{"report.doc", 4}, {"report01.doc", 3}, {"report02.doc", 2}}},
      {3, 2, {{"report.doc", 2}, {"report01.doc", 1}}},
      {9,
       11,
       {{"report.doc", 11},
        {"report01.doc", 10},
        {"report02.doc", 9},
        {"report03.doc", 8},
        {"report04.doc", 7},
        {"report05.doc", 6},
        {"report06.doc", 5},
        {"report07.doc", 4},
        {"report08.doc", 3}}},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE("HIS " + std::to_string(c.history) + ", " + std::to_string(c.backups) + " backups");
    fixture::RemoveTree(backup);
    HistoryCount = c.history;
    const std::string file = source + "\\report.doc";
    for (int b = 1; b <= c.backups; ++b) ASSERT_EQ(0u, WriteAndBackUp(file, "content " + std::to_string(b)));

    std::map<std::string, std::string> expected = {{"U", "<folder>"}, {Mirror(), "<folder>"}};
    for (const auto& item : c.kept) expected[Mirror() + "\\" + item.first] = "content " + std::to_string(item.second);
    EXPECT_EQ(Describe(expected), Describe(Tree(backup)));
  }
}

TEST_F(BackupWriter, CopyKeepsTheSourcesAttributesAndTimes) {
  const std::string file = source + "\\plan.txt";
  ASSERT_TRUE(WriteText(file, "plan"));
  HANDLE handle = CreateFileA(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);
  FILETIME written;
  SYSTEMTIME when = {2019, 5, 0, 17, 10, 30, 0, 0};
  SystemTimeToFileTime(&when, &written);
  ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &written));
  CloseHandle(handle);
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

  char target[kPathBytes];
  ASSERT_TRUE(BackupPathOf(BackupRoot, file.c_str(), target));
  ASSERT_TRUE(CreateBackupFolders(target));
  ASSERT_EQ(0u, BackupFile(file.c_str(), target));

  EXPECT_EQ(Attributes(file), Attributes(target));
  WIN32_FILE_ATTRIBUTE_DATA copy;
  ASSERT_TRUE(GetFileAttributesExA(target, GetFileExInfoStandard, &copy));
  EXPECT_EQ(0, CompareFileTime(&written, &copy.ftLastWriteTime));
  EXPECT_EQ("plan", ReadText(target));
}

// A source without extension in a dotted folder: the version names would lie in the folder "my01.dir"
// (possibly the backup of another file's folder); only the current copy is kept.
TEST_F(BackupWriter, DottedFolderWithoutExtensionKeepsOnlyTheCurrentCopy) {
  HistoryCount = 3;
  fixture::MakeFolders(source + "\\my.dir");
  fixture::MakeFolders(source + "\\my01.dir");
  const std::string file = source + "\\my.dir\\README";
  const std::string other = source + "\\my01.dir\\README";
  ASSERT_EQ(0u, WriteAndBackUp(other, "the other file"));
  ASSERT_EQ(0u, WriteAndBackUp(file, "first"));
  ASSERT_EQ(0u, WriteAndBackUp(file, "second"));

  const auto tree = Tree(backup);
  EXPECT_EQ("second", tree.at(Mirror() + "\\my.dir\\README"));
  EXPECT_EQ("the other file", tree.at(Mirror() + "\\my01.dir\\README"));
  size_t files = 0;
  for (const auto& item : tree) files += item.second != "<folder>";
  EXPECT_EQ(2u, files) << Describe(tree);
}

// The tree before and after a failed attempt, for each step that can fail.
TEST_F(BackupWriter, FailedAttemptLeavesTheTreeAsItWas) {
  static int movesLeft;  // moves that succeed before the next one fails
  struct FailureCase {
    const char* what;
    BOOL (*copyFile)(const char*, const char*);
    int movesBeforeFailure;  // -1: moves do not fail
    DWORD expected;
  };
  const FailureCase cases[] = {
      {"copy fails, disk full",
       [](const char*, const char*) -> BOOL {
         SetLastError(ERROR_DISK_FULL);
         return FALSE;
       },
       -1, ERROR_DISK_FULL},
      {"oldest version cannot leave", nullptr, 0, ERROR_ACCESS_DENIED},
      {"a version cannot move up", nullptr, 1, ERROR_ACCESS_DENIED},
      {"the current copy cannot move", nullptr, 2, ERROR_ACCESS_DENIED},
      {"the new copy cannot move into place", nullptr, 3, ERROR_ACCESS_DENIED},
  };
  HistoryCount = 3;
  const std::string file = source + "\\report.doc";
  for (int b = 1; b <= 3; ++b) ASSERT_EQ(0u, WriteAndBackUp(file, "content " + std::to_string(b)));
  const std::string before = Describe(Tree(backup));
  ASSERT_NE(std::string::npos, before.find("report02.doc = content 1")) << before;

  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentWriterPlatform() = DefaultWriterPlatform();
    if (c.copyFile) CurrentWriterPlatform().copyFile = c.copyFile;
    movesLeft = c.movesBeforeFailure;
    if (movesLeft >= 0) {
      CurrentWriterPlatform().moveFile = [](const char* from, const char* to, bool replace) -> BOOL {
        if (movesLeft-- == 0) {
          SetLastError(ERROR_ACCESS_DENIED);
          return FALSE;
        }
        return DefaultWriterPlatform().moveFile(from, to, replace);
      };
    }
    EXPECT_EQ(c.expected, WriteAndBackUp(file, "content 4"));
    CurrentWriterPlatform() = DefaultWriterPlatform();
    EXPECT_EQ(before, Describe(Tree(backup)));
  }
}

// When a version cannot even be put back, it stays under its temporary name: nothing is deleted.
TEST_F(BackupWriter, AVersionThatCannotGoBackIsNeverDeleted) {
  static int moves;
  HistoryCount = 3;
  const std::string file = source + "\\report.doc";
  for (int b = 1; b <= 3; ++b) ASSERT_EQ(0u, WriteAndBackUp(file, "content " + std::to_string(b)));
  moves = 0;
  CurrentWriterPlatform().moveFile = [](const char* from, const char* to, bool replace) -> BOOL {
    if (++moves == 1) return DefaultWriterPlatform().moveFile(from, to, replace);  // the oldest leaves
    SetLastError(ERROR_ACCESS_DENIED);  // nothing moves after it, not even back
    return FALSE;
  };
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), WriteAndBackUp(file, "content 4"));
  CurrentWriterPlatform() = DefaultWriterPlatform();
  std::vector<std::string> contents;
  for (const auto& item : Tree(backup)) contents.push_back(item.second);
  for (const char* kept : {"content 1", "content 2", "content 3"}) {
    EXPECT_NE(contents.end(), std::find(contents.begin(), contents.end(), kept)) << kept << "\n"
                                                                                 << Describe(Tree(backup));
  }
}

// Versions with gaps (the current copy or a version deleted by hand): every version that is there
// moves up one, as in a full rotation, and the oldest leaves.
TEST_F(BackupWriter, GapsInTheVersionsMoveUpWithTheRest) {
  HistoryCount = 3;
  const std::string file = source + "\\report.doc";
  for (int b = 1; b <= 3; ++b) ASSERT_EQ(0u, WriteAndBackUp(file, "content " + std::to_string(b)));
  const std::string mirror = backup + "\\" + Mirror();
  ASSERT_TRUE(DeleteFileA((mirror + "\\report.doc").c_str()));
  ASSERT_EQ(0u, WriteAndBackUp(file, "content 4"));
  std::map<std::string, std::string> expected = {{"U", "<folder>"},
                                                 {Mirror(), "<folder>"},
                                                 {Mirror() + "\\report.doc", "content 4"},
                                                 {Mirror() + "\\report02.doc", "content 2"}};
  EXPECT_EQ(Describe(expected), Describe(Tree(backup)));

  ASSERT_EQ(0u, WriteAndBackUp(file, "content 5"));
  expected.erase(Mirror() + "\\report02.doc");
  expected[Mirror() + "\\report.doc"] = "content 5";
  expected[Mirror() + "\\report01.doc"] = "content 4";
  EXPECT_EQ(Describe(expected), Describe(Tree(backup)));
}

// The temporary copy's name is not made in advance: a file already there under that name (left by an
// attempt that never finished) is neither overwritten nor deleted, and the next name is used.
TEST_F(BackupWriter, ATakenTemporaryNameIsLeftAlone) {
  static std::string taken;
  taken.clear();
  CurrentWriterPlatform().copyFile = [](const char* from, const char* to) -> BOOL {
    if (taken.empty()) {
      taken = to;
      fixture::WriteText(taken, "left behind");
    }
    return DefaultWriterPlatform().copyFile(from, to);
  };
  const std::string file = source + "\\note.txt";
  ASSERT_EQ(0u, WriteAndBackUp(file, "new"));
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ("left behind", ReadText(taken));
  EXPECT_EQ("new", ReadText(backup + "\\" + Mirror() + "\\note.txt"));
}

TEST_F(BackupWriter, LockedSourceChangesNothing) {
  HistoryCount = 2;
  const std::string file = source + "\\open.xls";
  ASSERT_EQ(0u, WriteAndBackUp(file, "one"));
  ASSERT_EQ(0u, WriteAndBackUp(file, "two"));
  const std::string before = Describe(Tree(backup));

  HANDLE lock = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  char target[kPathBytes];
  ASSERT_TRUE(BackupPathOf(BackupRoot, file.c_str(), target));
  for (int attempt = 0; attempt < 3; ++attempt)
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), BackupFile(file.c_str(), target));
  CloseHandle(lock);
  EXPECT_EQ(before, Describe(Tree(backup)));
}

TEST_F(BackupWriter, VanishedSourceIsFileNotFound) {
  char target[kPathBytes];
  const std::string file = source + "\\gone.txt";
  ASSERT_TRUE(BackupPathOf(BackupRoot, file.c_str(), target));
  ASSERT_TRUE(CreateBackupFolders(target));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), BackupFile(file.c_str(), target));
  const auto tree = Tree(backup);
  for (const auto& item : tree) EXPECT_EQ("<folder>", item.second) << item.first;
}

// Windows refuses to replace or delete a read-only file; Wine run as root does not. These operations
// refuse as Windows does, so the tests fail unless the writer clears the attribute of its own copies
// first, and they check that no source ever loses its attribute.
BOOL StrictMove(const char* from, const char* to, bool replace) {
  const DWORD attributes = GetFileAttributesA(to);
  if (replace && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return DefaultWriterPlatform().moveFile(from, to, replace);
}
BOOL StrictDelete(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return DeleteFileA(path);
}
BOOL StrictCopy(const char* from, const char* to) {
  const DWORD attributes = GetFileAttributesA(to);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return CopyFileA(from, to, FALSE);
}
BOOL CheckedSetAttributes(const char* path, DWORD attributes) {
  EXPECT_EQ(0, _strnicmp(path, "T:\\", 3)) << "attributes changed outside the backup tree: " << path;
  return SetFileAttributesA(path, attributes);
}

// The copy of a read-only source is read-only, and every later backup must replace it.
TEST_F(BackupWriter, ReadOnlySourceIsBackedUpAtEveryChange) {
  for (int history : {0, 2}) {
    SCOPED_TRACE("HIS " + std::to_string(history));
    fixture::RemoveTree(backup);
    HistoryCount = history;
    CurrentWriterPlatform().moveFile = StrictMove;
    CurrentWriterPlatform().deleteFile = StrictDelete;
    CurrentWriterPlatform().copyFile = StrictCopy;
    CurrentWriterPlatform().setAttributes = CheckedSetAttributes;
    const std::string file = source + "\\locked.txt";
    for (int b = 1; b <= 3; ++b) {
      SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      ASSERT_TRUE(WriteText(file, "change " + std::to_string(b)));
      ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
      char target[kPathBytes];
      ASSERT_TRUE(BackupPathOf(BackupRoot, file.c_str(), target));
      ASSERT_TRUE(CreateBackupFolders(target));
      ASSERT_EQ(0u, BackupFile(file.c_str(), target)) << "backup " << b;

      std::map<std::string, std::string> files;
      for (const auto& item : Tree(backup)) {
        if (item.second != "<folder>") files[item.first] = item.second;
      }
      std::map<std::string, std::string> expected = {
          {Mirror() + "\\locked.txt", "change " + std::to_string(b) + " [r]"}};
      if (history == 2 && b > 1) expected[Mirror() + "\\locked01.txt"] = "change " + std::to_string(b - 1) + " [r]";
      EXPECT_EQ(Describe(expected), Describe(files)) << "after backup " << b;
      EXPECT_TRUE(Attributes(file) & FILE_ATTRIBUTE_READONLY) << "the source keeps its attribute";
    }
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    CurrentWriterPlatform() = DefaultWriterPlatform();
  }
}

TEST(BackupPath, MirrorsDriveAndPath) {
  struct Case {
    const char* folder;
    const char* source;
    const char* expected;  // nullptr: does not fit
  };
  const std::string longFolder = "D:\\" + std::string(200, 'B');
  const std::string longSource = "C:\\" + std::string(50, 'x') + ".txt";
  const Case cases[] = {
      {"D:\\BACKUP", "C:\\Data\\report.doc", "D:\\BACKUP\\C\\Data\\report.doc"},
      {"D:\\BACKUP0609", "e:\\a.txt", "D:\\BACKUP0609\\e\\a.txt"},
      {"\\\\SERVER\\SHARE\\BACKUP", "C:\\x", "\\\\SERVER\\SHARE\\BACKUP\\C\\x"},
      {"D:\\", "C:\\Data\\x.doc", "D:\\C\\Data\\x.doc"},
      {longFolder.c_str(), longSource.c_str(), nullptr},
      {"D:\\BACKUP", "C:\\", "D:\\BACKUP\\C\\"},
  };
  for (const Case& c : cases) {
    char target[kPathBytes] = "junk";
    const bool fits = BackupPathOf(c.folder, c.source, target);
    EXPECT_EQ(c.expected != nullptr, fits) << c.source;
    EXPECT_STREQ(c.expected ? c.expected : "", target) << c.source;
  }
}

class BackupFolders : public BackupWriter {};

std::vector<std::string> compressed;

TEST_F(BackupFolders, CreatesTheWayAndCompressesTheFirstNewFolderOnly) {
  compressed.clear();
  CurrentWriterPlatform().compressFolder = [](const char* path) { compressed.push_back(path); };
  fixture::MakeFolders(backup + "\\C");
  const std::string target = backup + "\\C\\Data\\Sub\\report.doc";
  ASSERT_TRUE(CreateBackupFolders(target.c_str()));
  EXPECT_TRUE(Attributes(backup + "\\C\\Data\\Sub") & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(Exists(target)) << "the file name is not created";
  ASSERT_EQ(1u, compressed.size());
  EXPECT_EQ(backup + "\\C\\Data", compressed[0]);

  compressed.clear();
  ASSERT_TRUE(CreateBackupFolders(target.c_str()));
  EXPECT_TRUE(compressed.empty()) << "existing folders keep their state";
}

TEST_F(BackupFolders, FailsWhereAFileBlocksTheWay) {
  fixture::MakeFolders(backup + "\\C");
  ASSERT_TRUE(WriteText(backup + "\\C\\Data", "a file, not a folder"));
  EXPECT_FALSE(CreateBackupFolders((backup + "\\C\\Data\\Sub\\x.txt").c_str()));
  EXPECT_FALSE(Exists(backup + "\\C\\Data\\Sub"));
}

// Dated folders are named after the day of the drain; a new day is recorded once.
SYSTEMTIME fakeToday;

TEST_F(BackupWriter, ChoosesTheDatedFolderOfTheDay) {
  CurrentWriterPlatform().localDate = [](SYSTEMTIME* now) { *now = fakeToday; };
  fixture::SetBackupRoot("D:\\Backup");
  ExcludedFolders.Clear();
  LastDay = 0;

  DatedFolders = 0;
  EXPECT_STREQ("D:\\BACKUP", ChooseBackupFolder());
  EXPECT_EQ(0, ExcludedFolders.count);

  DatedFolders = 1;
  fakeToday = SYSTEMTIME{2026, 3, 0, 1, 12, 0, 0, 0};
  EXPECT_STREQ("D:\\BACKUP0301", ChooseBackupFolder());
  EXPECT_EQ(1, LastDay.load());
  char current[kPathBytes];
  GetCurrentBackupFolder(current, sizeof current);
  EXPECT_STREQ("D:\\BACKUP0301", current);
  EXPECT_STREQ("D:\\BACKUP0301", ChooseBackupFolder());
  ASSERT_EQ(1, ExcludedFolders.count) << "the same day is added once";
  EXPECT_STREQ("D:\\BACKUP0301", ExcludedFolders.items[0]);

  fakeToday.wDay = 2;
  EXPECT_STREQ("D:\\BACKUP0302", ChooseBackupFolder());
  ASSERT_EQ(2, ExcludedFolders.count);
  EXPECT_STREQ("D:\\BACKUP0302", ExcludedFolders.items[1]);

  // The compression saw the new day first: the folder is not added again, and is used all the same.
  fakeToday = SYSTEMTIME{2026, 12, 0, 24, 12, 0, 0, 0};
  LastDay = 24;
  EXPECT_STREQ("D:\\BACKUP1224", ChooseBackupFolder());
  EXPECT_EQ(2, ExcludedFolders.count);
  ExcludedFolders.Clear();
  DatedFolders = 0;
}

}  // namespace
