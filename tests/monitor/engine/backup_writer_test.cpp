#include "backup_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "engine.h"
#include "handles.h"
#include "recording_fakes.h"
#include "unicode_text.h"
#include "version_names.h"
#include "wide_path.h"

namespace {

using fixture::Attributes;
using fixture::Describe;
using fixture::Exists;
using fixture::ReadText;
using fixture::RecordingPlatform;
using fixture::Tree;
using fixture::WriteText;

// Each test gets a source folder on U: and a backup folder on T:, both empty.
class BackupWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::FreshTestFolders(source, backup);
    HistoryCount = 0;
    DatedFolders = 0;
  }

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

// Real files whose names are version names of another file (X01.doc beside X.doc): the rotation of X
// never moves, replaces or deletes their backups; X's versions stop below the first such name.
TEST_F(BackupWriter, RotationNeverTouchesTheBackupOfARealFile) {
  struct RealFilesCase {
    std::vector<std::string> files;  // the first is rotated; all are backed up in every round
    int history;
    std::vector<std::string> versions;  // the versions of the first afterwards, newest first
  };
  const RealFilesCase cases[] = {
      {{"X.doc", "X01.doc", "X02.doc", "X010.doc"}, 1, {"X00.doc"}},
      {{"X.doc", "X01.doc", "X02.doc", "X010.doc"}, 2, {}},
      {{"X.doc", "X01.doc", "X02.doc", "X010.doc"}, 3, {}},
      {{"X.doc", "X02.doc", "X010.doc"}, 3, {"X01.doc"}},
      {{"X.doc", "X00.doc"}, 1, {}},
      {{"X.doc", "X010.doc"}, 3, {"X01.doc", "X02.doc"}},
      {{"X", "X01", "X02", "X010"}, 2, {}},
      {{"X", "X02"}, 3, {"X01"}},
      {{"X", "X010"}, 3, {"X01", "X02"}},
  };
  constexpr int kRounds = 4;
  for (const RealFilesCase& c : cases) {
    std::string what = "HIS " + std::to_string(c.history) + ":";
    for (const std::string& name : c.files) what += " " + name;
    SCOPED_TRACE(what);
    fixture::RemoveTree(backup);
    fixture::RemoveTree(source);
    fixture::MakeFolders(source);
    HistoryCount = c.history;
    const std::string mirror = backup + "\\" + Mirror() + "\\";
    for (int round = 1; round <= kRounds; ++round) {
      for (const std::string& name : c.files) {
        RecordingPlatform platform;
        ASSERT_EQ(0u, WriteAndBackUp(source + "\\" + name, name + " " + std::to_string(round)));
        for (const std::string& other : c.files) {
          if (other == name) continue;
          EXPECT_FALSE(platform.Touched(mirror + other)) << "backing up " << name;
        }
        for (const std::string& other : c.files) {
          const int last = &other <= &name ? round : round - 1;
          if (last == 0) continue;
          EXPECT_EQ(other + " " + std::to_string(last), ReadText(mirror + other)) << "after " << name;
        }
      }
    }
    std::map<std::string, std::string> expected;
    for (const std::string& name : c.files) expected[name] = name + " " + std::to_string(kRounds);
    for (size_t v = 0; v < c.versions.size(); ++v) {
      expected[c.versions[v]] = c.files[0] + " " + std::to_string(kRounds - 1 - static_cast<int>(v));
    }
    std::map<std::string, std::string> copies;  // of the files named, and of the first's versions
    for (const auto& item : Tree(backup + "\\" + Mirror())) {
      const bool own = std::find(c.files.begin(), c.files.end(), item.first) != c.files.end();
      const bool version = item.first.rfind("X0", 0) == 0 && item.first.size() <= c.files[0].size() + 2;
      if (own || version) {
        copies[item.first] = item.second;
      }
    }
    EXPECT_EQ(Describe(expected), Describe(copies));
  }
}

TEST_F(BackupWriter, CopyKeepsTheSourcesAttributesAndTimes) {
  const std::string file = source + "\\plan.txt";
  ASSERT_TRUE(WriteText(file, "plan"));
  const FILETIME written = fixture::SetLastWriteTime(file, SYSTEMTIME{2019, 5, 0, 17, 10, 30, 0, 0});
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

// A file that replaced a folder of its name: the folder's backup, with the copies inside, moves to a
// name of its own and the file's copy takes the name; the file's versions from before it was a folder
// stay as they were. On a first backup of the file and with such versions, whatever the versions kept.
TEST_F(BackupWriter, AFolderInTheWayOfTheCopyMovesAsideWhole) {
  for (const int history : {0, 1, 2, 3}) {
    for (const bool earlierCopies : {false, true}) {
      SCOPED_TRACE("HIS " + std::to_string(history) + (earlierCopies ? ", copies from before" : ", first"));
      fixture::RemoveTree(backup);
      fixture::RemoveTree(source);
      fixture::MakeFolders(source);
      HistoryCount = history;
      const std::string file = source + "\\d";
      if (earlierCopies) {
        ASSERT_EQ(0u, WriteAndBackUp(file, "file 1"));
        ASSERT_EQ(0u, WriteAndBackUp(file, "file 2"));
        ASSERT_TRUE(DeleteFileA(file.c_str()));
      }
      // The folder's files backed up as the worker does.
      fixture::MakeFolders(file + "\\sub");
      for (const char* name : {"\\x.txt", "\\sub\\y.txt"}) {
        const std::string inside = file + name;
        ASSERT_TRUE(WriteText(inside, name));
        char target[kPathBytes];
        ASSERT_TRUE(BackupPathOf(BackupRoot, inside.c_str(), target));
        ASSERT_EQ(0u, MakeBackupFolders(inside.c_str(), target));
        ASSERT_EQ(0u, BackupFile(inside.c_str(), target));
      }
      const std::map<std::string, std::string> before = Tree(backup);
      const std::string copy = Mirror() + "\\d";
      ASSERT_EQ("<folder>", before.at(copy));
      fixture::RemoveTree(file);
      RemoveDirectoryA(file.c_str());

      ASSERT_EQ(0u, WriteAndBackUp(file, "file 3"));
      std::map<std::string, std::string> after = Tree(backup);
      EXPECT_EQ("file 3", after[copy]);
      std::string aside;
      for (const auto& item : after)
        if (item.first.rfind('\\') == copy.size() - 2 && item.first.find("\\cv~") != std::string::npos &&
            item.second == "<folder>")
          aside = item.first;
      ASSERT_FALSE(aside.empty()) << Describe(after);
      // Everything else as it was, the folder's content under its new name.
      std::map<std::string, std::string> expected;
      for (const auto& item : before) {
        if (item.first.find("cv~versions") != std::string::npos) continue;
        if (item.first.compare(0, copy.size(), copy) == 0 &&
            (item.first.size() == copy.size() || item.first[copy.size()] == '\\'))
          expected[aside + item.first.substr(copy.size())] = item.second;
        else
          expected[item.first] = item.second;
      }
      expected[copy] = "file 3";
      for (auto it = after.begin(); it != after.end();)
        it = it->first.find("cv~versions") != std::string::npos ? after.erase(it) : std::next(it);
      EXPECT_EQ(Describe(expected), Describe(after));
    }
  }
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

// A full rotation, in order: the new copy is made first, then every version moves up one, the current
// copy becomes version 1, the new copy moves into place, and only then the oldest version goes.
TEST_F(BackupWriter, RotatesInOrderAndDropsTheOldestLast) {
  HistoryCount = 3;
  const std::string file = source + "\\report.doc";
  for (int b = 1; b <= 3; ++b) ASSERT_EQ(0u, WriteAndBackUp(file, "content " + std::to_string(b)));
  RecordingPlatform platform;
  ASSERT_EQ(0u, WriteAndBackUp(file, "content 4"));
  EXPECT_EQ((std::vector<std::string>{"copy report.doc > ~tmp", "move report02.doc > ~old",
                                      "move report01.doc > report02.doc", "move report.doc > report01.doc",
                                      "move ~tmp > report.doc", "delete ~old"}),
            platform.Log());
}

// The tree before and after a failed attempt, for each step that can fail: every move made is undone
// in reverse order.
TEST_F(BackupWriter, FailedAttemptLeavesTheTreeAsItWas) {
  struct FailureCase {
    RecordingPlatform::Op op;
    int n;  // the call of op that fails
    DWORD code;
    std::vector<std::string> log;
  };
  const FailureCase cases[] = {
      {RecordingPlatform::kCopy, 1, ERROR_DISK_FULL, {"failed copy report.doc > ~tmp", "failed delete ~tmp"}},
      {RecordingPlatform::kMove,
       1,
       ERROR_ACCESS_DENIED,
       {"copy report.doc > ~tmp", "failed move report02.doc > ~old", "delete ~tmp"}},
      {RecordingPlatform::kMove,
       2,
       ERROR_ACCESS_DENIED,
       {"copy report.doc > ~tmp", "move report02.doc > ~old", "failed move report01.doc > report02.doc",
        "move ~old > report02.doc", "delete ~tmp"}},
      {RecordingPlatform::kMove,
       3,
       ERROR_ACCESS_DENIED,
       {"copy report.doc > ~tmp", "move report02.doc > ~old", "move report01.doc > report02.doc",
        "failed move report.doc > report01.doc", "move report02.doc > report01.doc", "move ~old > report02.doc",
        "delete ~tmp"}},
      {RecordingPlatform::kMove,
       4,
       ERROR_ACCESS_DENIED,
       {"copy report.doc > ~tmp", "move report02.doc > ~old", "move report01.doc > report02.doc",
        "move report.doc > report01.doc", "failed move ~tmp > report.doc", "move report01.doc > report.doc",
        "move report02.doc > report01.doc", "move ~old > report02.doc", "delete ~tmp"}},
  };
  HistoryCount = 3;
  const std::string file = source + "\\report.doc";
  for (int b = 1; b <= 3; ++b) ASSERT_EQ(0u, WriteAndBackUp(file, "content " + std::to_string(b)));
  const std::string before = Describe(Tree(backup));
  ASSERT_NE(std::string::npos, before.find("report02.doc = content 1")) << before;

  for (const FailureCase& c : cases) {
    SCOPED_TRACE((c.op == RecordingPlatform::kCopy ? "copy " : "move ") + std::to_string(c.n) + " fails");
    RecordingPlatform platform;
    platform.Fail(c.op, c.n, c.code);
    EXPECT_EQ(c.code, WriteAndBackUp(file, "content 4"));
    EXPECT_EQ(c.log, platform.Log());
    EXPECT_EQ(before, Describe(Tree(backup)));
  }
}

// The new copy's creation time is set once it has its name (Windows would give it the old copy's), and
// a refusal to set it does not fail the backup.
TEST_F(BackupWriter, StampsTheNewCopyOnceInPlaceAndToleratesARefusal) {
  HistoryCount = 3;
  const std::string file = source + "\\report.doc";
  ASSERT_EQ(0u, WriteAndBackUp(file, "content 1"));
  RecordingPlatform platform;
  platform.Fail(RecordingPlatform::kStamp, 1, ERROR_ACCESS_DENIED);
  ASSERT_EQ(0u, WriteAndBackUp(file, "content 2"));
  const std::vector<std::string> log = platform.Log(true);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ("failed stamp report.doc", log.back());
  EXPECT_EQ("move ~tmp > report.doc", log[log.size() - 2]);
  EXPECT_EQ(std::string("content 2"), Tree(backup)[Mirror() + "\\report.doc"]);
}

// When a version cannot even be put back, it stays under its temporary name: nothing is deleted.
TEST_F(BackupWriter, AVersionThatCannotGoBackIsNeverDeleted) {
  HistoryCount = 3;
  const std::string file = source + "\\report.doc";
  for (int b = 1; b <= 3; ++b) ASSERT_EQ(0u, WriteAndBackUp(file, "content " + std::to_string(b)));
  {
    RecordingPlatform platform;
    // The oldest leaves; nothing moves after it, not even back.
    platform.Fail(RecordingPlatform::kMove, 2, ERROR_ACCESS_DENIED, RecordingPlatform::kEvery);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), WriteAndBackUp(file, "content 4"));
    for (const std::string& line : platform.Log()) EXPECT_NE("delete ~old", line);
  }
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
  std::string taken;
  RecordingPlatform platform;
  platform.beforeCopy = [&taken](const char*, const char* to) {
    if (taken.empty()) {
      taken = to;
      fixture::WriteText(taken, "left behind");
    }
  };
  const std::string file = source + "\\note.txt";
  ASSERT_EQ(0u, WriteAndBackUp(file, "new"));
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ((std::vector<std::string>{"failed copy note.txt > ~tmp", "copy note.txt > ~tmp", "move ~tmp > note.txt"}),
            platform.Log());
  std::vector<std::string> copiedTo;
  for (const RecordingPlatform::Call& call : platform.calls) {
    if (call.op == RecordingPlatform::kCopy) copiedTo.push_back(call.to);
  }
  ASSERT_EQ(2u, copiedTo.size());
  EXPECT_EQ(taken, copiedTo[0]);
  EXPECT_NE(taken, copiedTo[1]);
  EXPECT_EQ("left behind", ReadText(taken));
  EXPECT_EQ("new", ReadText(backup + "\\" + Mirror() + "\\note.txt"));
}

TEST_F(BackupWriter, LockedSourceChangesNothing) {
  HistoryCount = 2;
  const std::string file = source + "\\open.xls";
  ASSERT_EQ(0u, WriteAndBackUp(file, "one"));
  ASSERT_EQ(0u, WriteAndBackUp(file, "two"));
  const std::string before = Describe(Tree(backup));

  UniqueFile lock(CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(lock.valid());
  char target[kPathBytes];
  ASSERT_TRUE(BackupPathOf(BackupRoot, file.c_str(), target));
  for (int attempt = 0; attempt < 3; ++attempt)
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), BackupFile(file.c_str(), target));
  lock.reset();
  EXPECT_EQ(before, Describe(Tree(backup)));
}

// A source written again while it is copied: the copy may hold part of each content, so the attempt
// changes nothing and says so; the next one copies the last content.
TEST_F(BackupWriter, SourceWrittenDuringItsCopyIsCopiedAgain) {
  HistoryCount = 2;
  const std::string file = source + "\\draft.txt";
  ASSERT_EQ(0u, WriteAndBackUp(file, "first"));
  ASSERT_TRUE(WriteText(file, "second"));
  fixture::SetLastWriteTime(file, SYSTEMTIME{2020, 1, 0, 2, 3, 4, 5, 0});
  const std::string before = Describe(Tree(backup));
  char target[kPathBytes];
  ASSERT_TRUE(BackupPathOf(BackupRoot, file.c_str(), target));
  {
    RecordingPlatform platform;
    platform.beforeCopy = [&file](const char*, const char*) { WriteText(file, "third"); };
    EXPECT_EQ(kSourceChangedDuringCopy, BackupFile(file.c_str(), target));
    EXPECT_EQ((std::vector<std::string>{"copy draft.txt > ~tmp", "delete ~tmp"}), platform.Log());
  }
  EXPECT_EQ(before, Describe(Tree(backup)));
  ASSERT_EQ(0u, BackupFile(file.c_str(), target));
  EXPECT_EQ("third", ReadText(target));
  EXPECT_EQ("first", ReadText(backup + "\\" + Mirror() + "\\draft01.txt"));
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

// The copy of a read-only source is read-only, and every later backup must replace it. The platform
// refuses as Windows does, so the test fails unless the writer clears the attribute of its own copies
// first; no source ever loses its attribute.
TEST_F(BackupWriter, ReadOnlySourceIsBackedUpAtEveryChange) {
  for (int history : {0, 2}) {
    SCOPED_TRACE("HIS " + std::to_string(history));
    fixture::RemoveTree(backup);
    HistoryCount = history;
    RecordingPlatform platform;
    platform.windowsReadOnly = true;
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
    for (const RecordingPlatform::Call& call : platform.calls) {
      if (call.op == RecordingPlatform::kAttributes) {
        EXPECT_EQ(0, _strnicmp(call.from.c_str(), "T:\\", 3)) << "attributes changed outside the backup tree";
      }
    }
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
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

TEST_F(BackupFolders, CreatesTheWayAndCompressesTheFirstNewFolderOnly) {
  RecordingPlatform platform;
  fixture::MakeFolders(backup + "\\C");
  const std::string target = backup + "\\C\\Data\\Sub\\report.doc";
  ASSERT_TRUE(CreateBackupFolders(target.c_str()));
  EXPECT_TRUE(Attributes(backup + "\\C\\Data\\Sub") & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(Exists(target)) << "the file name is not created";
  ASSERT_EQ(1u, platform.calls.size());
  EXPECT_EQ(RecordingPlatform::kCompress, platform.calls[0].op);
  EXPECT_EQ(backup + "\\C\\Data", platform.calls[0].from);

  platform.Clear();
  ASSERT_TRUE(CreateBackupFolders(target.c_str()));
  EXPECT_TRUE(platform.calls.empty()) << "existing folders keep their state";
}

TEST_F(BackupFolders, FailsWhereAFileBlocksTheWay) {
  fixture::MakeFolders(backup + "\\C");
  ASSERT_TRUE(WriteText(backup + "\\C\\Data", "a file, not a folder"));
  EXPECT_FALSE(CreateBackupFolders((backup + "\\C\\Data\\Sub\\x.txt").c_str()));
  EXPECT_FALSE(Exists(backup + "\\C\\Data\\Sub"));
}

// Dated folders are named after the day of the drain, which is shared with the compression. The
// drain changes no filter: the backup folder's rule keeps each dated folder out by itself.
TEST_F(BackupWriter, ChoosesTheDatedFolderOfTheDay) {
  RecordingPlatform platform;
  SYSTEMTIME& fakeToday = platform.today;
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
  EXPECT_STREQ("D:\\BACKUP0301", current) << "the tray opens the folder of the last drain";
  EXPECT_STREQ("D:\\BACKUP0301", ChooseBackupFolder());
  EXPECT_FALSE(IsQueueable("D:\\BACKUP0301\\C\\A.TXT"));

  fakeToday.wDay = 2;
  EXPECT_STREQ("D:\\BACKUP0302", ChooseBackupFolder());
  EXPECT_EQ(2, LastDay.load());
  EXPECT_FALSE(IsQueueable("D:\\BACKUP0302\\C\\A.TXT"));

  // The compression saw the new day first: the folder is used all the same.
  fakeToday = SYSTEMTIME{2026, 12, 0, 24, 12, 0, 0, 0};
  LastDay = 24;
  EXPECT_STREQ("D:\\BACKUP1224", ChooseBackupFolder());
  EXPECT_EQ(24, LastDay.load());
  EXPECT_EQ(0, ExcludedFolders.count) << "the drain writes no filter";

  // A load makes the drain's folder old: until the next drain the tray opens the configured one.
  SetCurrentBackupFolder("D:\\Backup");
  GetCurrentBackupFolder(current, sizeof current);
  EXPECT_STREQ("D:\\Backup", current);
  EXPECT_STREQ("D:\\BACKUP1224", ChooseBackupFolder());
  GetCurrentBackupFolder(current, sizeof current);
  EXPECT_STREQ("D:\\BACKUP1224", current);
  DatedFolders = 0;
}

// Drains on the days around the turns of a year and of February, leap year or not.
TEST_F(BackupWriter, TheDatedFolderFollowsTheDayAcrossMonthsAndYears) {
  RecordingPlatform platform;
  fixture::SetBackupRoot("D:\\Backup");
  ExcludedFolders.Clear();
  LastDay = 0;
  DatedFolders = 1;
  const struct {
    SYSTEMTIME day;
    const char* folder;
  } drains[] = {
      {{2026, 12, 0, 31, 23, 59, 0, 0}, "D:\\BACKUP1231"}, {{2027, 1, 0, 1, 0, 0, 30, 0}, "D:\\BACKUP0101"},
      {{2027, 1, 0, 9, 10, 0, 0, 0}, "D:\\BACKUP0109"},    {{2027, 2, 0, 28, 23, 0, 0, 0}, "D:\\BACKUP0228"},
      {{2027, 3, 0, 1, 1, 0, 0, 0}, "D:\\BACKUP0301"},     {{2028, 2, 0, 29, 12, 0, 0, 0}, "D:\\BACKUP0229"},
      {{2028, 3, 0, 1, 0, 1, 0, 0}, "D:\\BACKUP0301"},  // the same name as a year before
  };
  for (const auto& drain : drains) {
    platform.today = drain.day;
    EXPECT_STREQ(drain.folder, ChooseBackupFolder()) << drain.day.wYear;
    EXPECT_EQ(drain.day.wDay, LastDay.load()) << drain.folder;
    EXPECT_FALSE(IsQueueable((std::string(drain.folder) + "\\C\\A.TXT").c_str())) << drain.folder;
  }
  EXPECT_EQ(0, ExcludedFolders.count);
  DatedFolders = 0;
}

}  // namespace

// Files by wide path, in any length: the long form reaches the platform where the plain one would not.
namespace wide {

std::wstring Plain(const std::wstring& path) { return WidePath(path).ForPlatform(); }

void MakeFolders(const std::wstring& path) {
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
    CreateDirectoryW(WidePath(path.substr(0, at)).ForPlatform(kPlainFolderChars).c_str(), nullptr);
}

bool Write(const std::wstring& path, const std::string& text) {
  MakeFolders(path);
  UniqueFile file(CreateFileW(Plain(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

std::string Read(const std::wstring& path) {
  UniqueFile file(CreateFileW(Plain(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "<missing>";
  std::string text(4096, '\0');
  DWORD got = 0;
  ReadFile(file.get(), &text[0], static_cast<DWORD>(text.size()), &got, nullptr);
  text.resize(got);
  return text;
}

// The names in folder as the file system spells them.
std::vector<std::wstring> Names(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW(Plain(folder + L"\\*").c_str(), &found));
  for (bool more = search.valid(); more; more = FindNextFileW(search.get(), &found))
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != L'c')
      names.push_back(found.cFileName);
  std::sort(names.begin(), names.end());
  return names;
}

// A path below folder of exactly chars characters: folders of 100 characters, then a file name.
std::wstring PathOfLength(const std::wstring& folder, size_t chars) {
  std::wstring path = folder + L"\\";
  while (chars - path.size() > 120) path += std::wstring(100, L'p') + L"\\";
  return path + std::wstring(chars - path.size() - 4, L'n') + L".txt";
}

}  // namespace wide

// Names of every script and paths past the plain limit: each is backed up under exactly its own name,
// with its content, and its versions rotate beside it.
TEST_F(BackupWriter, AnyNameAndAnyLengthIsBackedUpUnderItsOwnNameAndRotates) {
  const std::wstring folder = WideFromAnsi(source);
  struct Case {
    const char* what;
    std::wstring path;
  };
  const Case cases[] = {
      {"Latin-2", folder + L"\\Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144.txt"},
      {"Cyrillic", folder + L"\\\u041F\u0440\u0438\u0432\u0435\u0442.txt"},
      {"Greek", folder + L"\\\u03A9mega.txt"},
      {"CJK in a CJK folder", folder + L"\\\u5199\u771F\\\u65E5\u672C\u8A9E.txt"},
      {"emoji, a surrogate pair", folder + L"\\\U0001F600 \U0001F4C1.txt"},
      {"combining marks", folder + L"\\e\u0301te\u0301 \u0061\u030A.txt"},
      {"259 characters", wide::PathOfLength(folder, 259)},
      {"260 characters", wide::PathOfLength(folder, 260)},
      {"261 characters", wide::PathOfLength(folder, 261)},
      {"300 characters", wide::PathOfLength(folder, 300)},
      {"1000 characters", wide::PathOfLength(folder, 1000)},
      {"Cyrillic folders past the limit", folder + L"\\" + std::wstring(90, L'\u0416') + L"\\" +
                                              std::wstring(90, L'\u0416') + L"\\" + std::wstring(90, L'\u0416') +
                                              L"\\" + std::wstring(700, L'\u044F').substr(0, 60) + L".txt"},
  };
  HistoryCount = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring target;
    ASSERT_TRUE(BackupPathOf(BackupRootPath, c.path, &target));
    EXPECT_EQ(BackupRootPath + L"\\U\\" + c.path.substr(3), target);
    for (int b = 1; b <= 3; ++b) {
      ASSERT_TRUE(wide::Write(c.path, "content " + std::to_string(b)));
      ASSERT_EQ(0u, MakeBackupFolders(c.path, target));
      ASSERT_EQ(0u, BackupFile(c.path, target)) << "backup " << b;
    }
    EXPECT_EQ("content 3", wide::Read(target));
    std::wstring version;
    ASSERT_TRUE(VersionName(target, 1, &version));
    EXPECT_EQ("content 2", wide::Read(version));
    const std::wstring name = target.substr(target.rfind(L'\\') + 1);
    const std::wstring mirror = target.substr(0, target.rfind(L'\\'));
    // The names as the file system keeps them, exactly.
    const std::vector<std::wstring> names = wide::Names(mirror);
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), version.substr(version.rfind(L'\\') + 1)));
  }
}

// The file system compares names ignoring case: a file renamed to another case is the same file, and its
// copy rotates into its versions instead of standing beside them.
TEST_F(BackupWriter, ANameDifferingOnlyInCaseIsTheSameFile) {
  HistoryCount = 2;
  const std::wstring folder = WideFromAnsi(source);
  const std::wstring lower = folder + L"\\\u00E4rger \u03C3\u0444.txt";
  const std::wstring upper = folder + L"\\\u00C4RGER \u03A3\u0424.TXT";
  ASSERT_TRUE(wide::Write(lower, "first"));
  std::wstring target;
  ASSERT_TRUE(BackupPathOf(BackupRootPath, lower, &target));
  ASSERT_EQ(0u, MakeBackupFolders(lower, target));
  ASSERT_EQ(0u, BackupFile(lower, target));
  ASSERT_TRUE(MoveFileW(lower.c_str(), upper.c_str()));
  ASSERT_TRUE(wide::Write(upper, "second"));
  std::wstring upperTarget;
  ASSERT_TRUE(BackupPathOf(BackupRootPath, upper, &upperTarget));
  ASSERT_EQ(0u, BackupFile(upper, upperTarget));
  EXPECT_EQ("second", wide::Read(upperTarget));
  std::wstring version;
  ASSERT_TRUE(VersionName(upperTarget, 1, &version));
  EXPECT_EQ("first", wide::Read(version));
  EXPECT_EQ(2u, wide::Names(target.substr(0, target.rfind(L'\\'))).size()) << "one copy and one version";
}

// A name so long that its version names pass the longest name a file system takes keeps only its
// current copy: each backup replaces it, instead of failing at the rotation for ever.
TEST_F(BackupWriter, ANameTooLongForItsVersionNamesKeepsOnlyItsCopy) {
  HistoryCount = 3;
  const std::wstring folder = WideFromAnsi(source);
  for (size_t chars : {252u, 253u, 255u}) {
    SCOPED_TRACE(chars);
    const std::wstring path = folder + L"\\" + std::wstring(chars - 4, L'n') + L".txt";
    std::wstring target;
    ASSERT_TRUE(BackupPathOf(BackupRootPath, path, &target));
    for (const char* content : {"first", "second"}) {
      ASSERT_TRUE(wide::Write(path, content));
      ASSERT_EQ(0u, MakeBackupFolders(path, target));
      ASSERT_EQ(0u, BackupFile(path, target));
    }
    EXPECT_EQ("second", wide::Read(target));
    std::wstring version;
    ASSERT_TRUE(VersionName(target, 1, &version));
    EXPECT_EQ(chars <= 252 ? "first" : "<missing>", wide::Read(version));
  }
}

// The limit of the copy path is the platform's longest path, not the plain one.
TEST(BackupPath, FitsUpToThePlatformsLongestPath) {
  const std::wstring folder = L"T:\\B";
  const size_t reserve = 14;  // a version's suffix or a temporary name beside the copy
  const size_t most = 32766 - reserve - folder.size() - 3 + 3;  // the longest source that fits
  std::wstring target = L"junk";
  EXPECT_TRUE(BackupPathOf(folder, L"C:\\" + std::wstring(most - 3, L'x'), &target));
  EXPECT_EQ(32766 - reserve, target.size());
  EXPECT_FALSE(BackupPathOf(folder, L"C:\\" + std::wstring(most - 2, L'x'), &target));
  EXPECT_TRUE(target.empty());
  EXPECT_TRUE(BackupPathOf(folder, L"\\\\?\\C:\\a.txt", &target)) << "the long form names the same file";
  EXPECT_EQ(L"T:\\B\\C\\a.txt", target);
  EXPECT_TRUE(BackupPathOf(L"T:\\", L"C:\\a.txt", &target));
  EXPECT_EQ(L"T:\\C\\a.txt", target);
}
