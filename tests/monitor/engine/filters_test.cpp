#include "filters.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "backup_fixture.h"
#include "engine.h"
#include "handles.h"
#include "wide_path.h"

namespace {

using fixture::MakeFile;
using fixture::SetBackupRoot;

class Filters : public ::testing::Test {
 protected:
  // A usable root is needed even by tests that are not about it, because without one every path
  // counts as excluded. Listing it among the excluded folders matches the state a configuration
  // read leaves.
  void SetUp() override {
    fixture::ClearFilterLists();
    SetBackupRoot("U:\\BACKUP");
    fixture::FillList(ExcludedFolders, {"U:\\BACKUP"});
  }
};

struct MatchCase {
  const char* path;
  bool matches;
};

TEST_F(Filters, FolderPrefixesWithoutBoundaryAndOnAnyDrive) {
  fixture::FillList(ExcludedFolders, {"C:\\TEMP", "?:\\Recycled"});
  const MatchCase cases[] = {
      {"C:\\TEMP\\A.TXT", true},
      {"c:\\temp\\a.txt", true},
      {"C:\\TEMP2\\A.TXT", true},  // no folder boundary
      {"C:\\TEMPLATES\\A.DOC", true},
      {"C:\\TEM", false},
      {"D:\\TEMP\\A.TXT", false},
      {"D:\\RECYCLED\\X.TXT", true},
      {"E:\\Recycled\\y", true},
      {"E:\\RECYCLE\\y", false},
      {"E:", false},  // shorter than the drive part: no match, no read past the end
      {"", false},
  };
  for (const MatchCase& c : cases) EXPECT_EQ(c.matches, ExcludedFolders.Match(fixture::W(c.path).c_str())) << c.path;
}

TEST_F(Filters, TypeIsTheTextAfterTheLastDotOfTheWholePath) {
  fixture::FillList(ExcludedTypes, {"TMP"});
  const MatchCase tmp[] = {
      {"C:\\A\\B.TMP", true}, {"C:\\A\\B.tmp", true},       {"C:\\A\\B.TMP1", false},
      {"C:\\A\\B", false},    {"C:\\X.TMP\\README", false},  // tested with "TMP\README"
  };
  for (const MatchCase& c : tmp) EXPECT_EQ(c.matches, ExcludedTypes.Match(fixture::W(c.path).c_str())) << c.path;

  fixture::FillList(ExcludedTypes, {"T*"});
  const MatchCase tstar[] = {{"C:\\B.TMP", true}, {"C:\\B.T", false}, {"C:\\B.", false}};
  for (const MatchCase& c : tstar) EXPECT_EQ(c.matches, ExcludedTypes.Match(fixture::W(c.path).c_str())) << c.path;

  fixture::FillList(ExcludedTypes, {"*"});
  const MatchCase star[] = {{"C:\\B.X", true}, {"C:\\B.", false}, {"C:\\B", false}, {"C:\\MY.DIR\\README", true}};
  for (const MatchCase& c : star) EXPECT_EQ(c.matches, ExcludedTypes.Match(fixture::W(c.path).c_str())) << c.path;
}

TEST_F(Filters, FilePatternsMatchTheNameOrWithADriveTheWholePath) {
  fixture::FillList(ExcludedFiles, {"*.BAK", "C:\\DATA\\*.TMP", "NTUSER*"});
  const MatchCase cases[] = {
      {"C:\\X\\Y.BAK", true},         {"C:\\X.BAK\\Y", false},  // the name only
      {"C:\\DATA\\SUB\\Z.TMP", true}, {"D:\\DATA\\SUB\\Z.TMP", false},
      {"C:\\OTHER\\Z.TMP", false},    {"C:\\U\\ntuser.dat", true},
      {"C:\\U\\ntuser", false},       {"NAME.BAK", true},  // no "\" at all: the whole path is the name
  };
  for (const MatchCase& c : cases) EXPECT_EQ(c.matches, ExcludedFiles.Match(fixture::W(c.path).c_str())) << c.path;
}

TEST_F(Filters, IsExcludedPrecedence) {
  fixture::FillList(ExcludedFolders, {"U:\\BACKUP", "T:\\"});
  fixture::FillList(IncludedFolders, {"T:\\DOCS"});
  fixture::FillList(ExcludedTypes, {"TMP"});
  fixture::FillList(ExcludedFiles, {"SECRET*"});
  fixture::FillList(IncludedFiles, {"*.KEEP"});
  const struct {
    const char* path;
    bool excluded;
  } cases[] = {
      {"T:\\DOCS\\A.TXT", false},      // included folder beats the excluded T:\ .
      {"T:\\DOCS\\A.TMP", true},       // an excluded type beats an included folder
      {"T:\\DOCS\\SECRET.TXT", true},  // so does an excluded file pattern
      {"T:\\OTHER\\B.TXT", true},      // excluded folder
      {"T:\\OTHER\\B.KEEP", false},    // an included file pattern beats every exclusion
      {"T:\\DOCS\\SECRET.KEEP", false},
  };
  for (const auto& c : cases) {
    MakeFile(c.path);
    EXPECT_EQ(c.excluded, IsExcluded(fixture::W(c.path))) << c.path;
  }
}

TEST_F(Filters, FoldersAndVanishedFilesAreExcluded) {
  MakeFile("T:\\GONE\\A.TXT");
  EXPECT_FALSE(IsExcluded(fixture::W("T:\\GONE\\A.TXT")));
  DeleteFileA("T:\\GONE\\A.TXT");
  EXPECT_TRUE(IsExcluded(fixture::W("T:\\GONE\\A.TXT")));
  EXPECT_TRUE(IsExcluded(fixture::W("T:\\GONE")));
  EXPECT_TRUE(IsExcluded(fixture::W("T:\\")));
}

TEST_F(Filters, QueueingLooksAtFoldersAlone) {
  // All of C: is excluded except DOCS, so the answers for C: depend on the included folder alone.
  fixture::FillList(ExcludedFolders, {"U:\\BACKUP", "C:\\"});
  fixture::FillList(IncludedFolders, {"C:\\DOCS"});
  fixture::FillList(ExcludedTypes, {"TMP"});
  fixture::FillList(IncludedFiles, {"*.KEEP"});
  EXPECT_TRUE(IsQueueable("C:\\DOCS\\A.TMP"));  // types are not looked at
  EXPECT_FALSE(IsQueueable("C:\\X\\A.KEEP"));   // nor are included files
  EXPECT_TRUE(IsQueueable("D:\\X\\A.TXT"));     // the paths need not exist
}

// The backup tree is never eligible, whatever includes it: the worker's own copies are never copied.
TEST_F(Filters, BackupTreeIsNeverEligible) {
  SetBackupRoot("T:\\BACKUP");
  fixture::FillList(ExcludedFolders, {"T:\\BACKUP"});
  fixture::FillList(IncludedFolders, {"T:\\"});
  fixture::FillList(IncludedFiles, {"*.DOC"});
  const struct {
    const char* path;
    bool inTree;
  } cases[] = {
      {"T:\\BACKUP\\T\\DATA\\REPORT.DOC", true},
      {"t:\\backup\\T\\data\\report01.doc", true},
      {"T:\\BACKUP0609\\T\\DATA\\REPORT.DOC", true},  // a dated folder
      {"T:\\BACKUP.zip", false},
      {"T:\\BACKUPS\\REPORT.DOC", false},
      {"T:\\BACKUP06\\REPORT.DOC", false},
      {"T:\\BACKUP06091\\REPORT.DOC", false},
      {"T:\\DATA\\REPORT.DOC", false},
  };
  for (const auto& c : cases) {
    MakeFile(c.path);
    EXPECT_EQ(c.inTree, IsInBackupTree(c.path)) << c.path;
    EXPECT_EQ(c.inTree, IsExcluded(fixture::W(c.path))) << c.path;
    EXPECT_EQ(!c.inTree, IsQueueable(c.path)) << c.path;
  }
}

TEST_F(Filters, BackupFolderAtADriveRootHoldsTheWholeDrive) {
  // This root already ends in "\", so a dated folder is "U:\0609" and lies within the root itself.
  SetBackupRoot("U:\\");
  EXPECT_TRUE(IsInBackupTree("U:\\T\\A.TXT"));
  EXPECT_TRUE(IsInBackupTree("U:\\0609\\T\\A.TXT"));
  EXPECT_FALSE(IsInBackupTree("T:\\A.TXT"));
}

// Without a usable backup folder nothing can be told apart from the tree, so nothing is copied; but
// a waiting file stays waiting (and in "files.log") for the folder to be set, as the filters decide.
TEST_F(Filters, WithoutAUsableBackupFolderFilesWaitAndNothingIsCopied) {
  SetBackupRoot("");
  MakeFile("T:\\PLAIN\\A.TXT");
  EXPECT_TRUE(IsInBackupTree("T:\\PLAIN\\A.TXT")) << "the worker and the scans must stay out";
  EXPECT_FALSE(IsExcluded(fixture::W("T:\\PLAIN\\A.TXT")));
  EXPECT_TRUE(IsQueueable("T:\\PLAIN\\A.TXT"));
  char excluded[] = "T:\\PLAIN";
  ExcludedFolders.Add(excluded);
  EXPECT_TRUE(IsExcluded(fixture::W("T:\\PLAIN\\A.TXT")));
  EXPECT_FALSE(IsQueueable("T:\\PLAIN\\A.TXT"));
}

// Names of any script: the filters upper-case by the file system's table, so a folder, a type or a
// pattern written in one case matches the name in the other; a name that differs in more than case
// (a base letter with a combining mark against the composed letter) does not.
TEST_F(Filters, NamesOfAnyScriptMatchIgnoringCase) {
  fixture::FillList(ExcludedFolders, {u8"U:\\BACKUP", u8"C:\\ŽLUŤOUČKÝ", u8"C:\\привет", u8"C:\\写真"});
  fixture::FillList(ExcludedTypes, {u8"ΤΜΠ", u8"😀"});
  fixture::FillList(ExcludedFiles, {u8"?.TXT", u8"CAFE\u0301*"});
  const MatchCase folders[] = {
      {u8"C:\\žluťoučký\\kůň.txt", true}, {u8"C:\\ПРИВЕТ\\a", true}, {u8"c:\\写真\\IMG.jpg", true},
      {u8"C:\\ZLUTOUCKY\\a", false},      {u8"C:\\приве\\a", false}, {u8"C:\\写\\a", false},
  };
  for (const MatchCase& c : folders) EXPECT_EQ(c.matches, ExcludedFolders.Match(fixture::W(c.path).c_str())) << c.path;
  const MatchCase types[] = {
      {u8"C:\\a.τμπ", true}, {u8"C:\\a.ΤΜΠ", true}, {u8"C:\\a.😀", true}, {u8"C:\\a.τμ", false}, {u8"C:\\a.😁", false}};
  for (const MatchCase& c : types) EXPECT_EQ(c.matches, ExcludedTypes.Match(fixture::W(c.path).c_str())) << c.path;
  const MatchCase files[] = {
      {u8"C:\\D\\😀.txt", true},  // "?" is one character, both halves of its surrogate pair
      {u8"C:\\D\\ω.txt", true},          {u8"C:\\D\\😀😀.txt", false}, {u8"C:\\D\\cafe\u0301 menu.doc", true},
      {u8"C:\\D\\café menu.doc", false},  // the composed letter is another name
  };
  for (const MatchCase& c : files) EXPECT_EQ(c.matches, ExcludedFiles.Match(fixture::W(c.path).c_str())) << c.path;
}

// Paths of any length are tested whole: an exclusion deep in a long path still applies, and a file
// past 260 characters that exists is not taken for a missing one.
TEST_F(Filters, PathsOfAnyLength) {
  fixture::FillList(ExcludedTypes, {"TMP"});
  for (const size_t length : {259u, 260u, 261u, 300u, 1000u}) {
    for (const char* type : {"txt", "tmp"}) {
      SCOPED_TRACE(std::to_string(length) + " " + type);
      std::wstring folder = L"T:\\long" + std::to_wstring(length) + fixture::W(type);
      std::wstring path = folder;
      // Folders of 100 characters until the rest fits one name.
      while (length - path.size() > 120) {
        path += L"\\" + std::wstring(99, L'f');
      }
      const std::wstring tail = L"." + fixture::W(type);
      path += L"\\" + std::wstring(length - path.size() - 1 - tail.size(), L'n') + tail;
      ASSERT_EQ(length, path.size());
      for (size_t i = 3; i < path.size(); ++i) {
        if (path[i] == L'\\')
          CreateDirectoryW(WidePath(path.substr(0, i)).ForPlatform(kPlainFolderChars).c_str(), nullptr);
      }
      UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(file.valid());
      file.reset();
      EXPECT_EQ(std::string(type) == "tmp", IsExcluded(path));
      EXPECT_TRUE(IsQueueable(path));
      EXPECT_TRUE(IsExcluded(path + L"x")) << "a missing file";
    }
  }
}

}  // namespace
