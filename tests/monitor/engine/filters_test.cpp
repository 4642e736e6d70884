#include "filters.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "backup_fixture.h"
#include "engine.h"

namespace {

using fixture::MakeFile;
using fixture::SetBackupRoot;

class Filters : public ::testing::Test {
 protected:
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
  for (const MatchCase& c : cases) EXPECT_EQ(c.matches, ExcludedFolders.Match(c.path)) << c.path;
}

TEST_F(Filters, TypeIsTheTextAfterTheLastDotOfTheWholePath) {
  fixture::FillList(ExcludedTypes, {"TMP"});
  const MatchCase tmp[] = {
      {"C:\\A\\B.TMP", true}, {"C:\\A\\B.tmp", true},       {"C:\\A\\B.TMP1", false},
      {"C:\\A\\B", false},    {"C:\\X.TMP\\README", false},  // tested with "TMP\README"
  };
  for (const MatchCase& c : tmp) EXPECT_EQ(c.matches, ExcludedTypes.Match(c.path)) << c.path;

  fixture::FillList(ExcludedTypes, {"T*"});
  const MatchCase tstar[] = {{"C:\\B.TMP", true}, {"C:\\B.T", false}, {"C:\\B.", false}};
  for (const MatchCase& c : tstar) EXPECT_EQ(c.matches, ExcludedTypes.Match(c.path)) << c.path;

  fixture::FillList(ExcludedTypes, {"*"});
  const MatchCase star[] = {{"C:\\B.X", true}, {"C:\\B.", false}, {"C:\\B", false}, {"C:\\MY.DIR\\README", true}};
  for (const MatchCase& c : star) EXPECT_EQ(c.matches, ExcludedTypes.Match(c.path)) << c.path;
}

TEST_F(Filters, FilePatternsMatchTheNameOrWithADriveTheWholePath) {
  fixture::FillList(ExcludedFiles, {"*.BAK", "C:\\DATA\\*.TMP", "NTUSER*"});
  const MatchCase cases[] = {
      {"C:\\X\\Y.BAK", true},         {"C:\\X.BAK\\Y", false},  // the name only
      {"C:\\DATA\\SUB\\Z.TMP", true}, {"D:\\DATA\\SUB\\Z.TMP", false},
      {"C:\\OTHER\\Z.TMP", false},    {"C:\\U\\ntuser.dat", true},
      {"C:\\U\\ntuser", false},       {"NAME.BAK", true},  // no "\" at all: the whole path is the name
  };
  for (const MatchCase& c : cases) EXPECT_EQ(c.matches, ExcludedFiles.Match(c.path)) << c.path;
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
    EXPECT_EQ(c.excluded, IsExcluded(c.path)) << c.path;
  }
}

TEST_F(Filters, FoldersAndVanishedFilesAreExcluded) {
  MakeFile("T:\\GONE\\A.TXT");
  EXPECT_FALSE(IsExcluded("T:\\GONE\\A.TXT"));
  DeleteFileA("T:\\GONE\\A.TXT");
  EXPECT_TRUE(IsExcluded("T:\\GONE\\A.TXT"));
  EXPECT_TRUE(IsExcluded("T:\\GONE"));
  EXPECT_TRUE(IsExcluded("T:\\"));
}

TEST_F(Filters, QueueingLooksAtFoldersAlone) {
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
    EXPECT_EQ(c.inTree, IsExcluded(c.path)) << c.path;
    EXPECT_EQ(!c.inTree, IsQueueable(c.path)) << c.path;
  }
}

TEST_F(Filters, BackupFolderAtADriveRootHoldsTheWholeDrive) {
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
  EXPECT_FALSE(IsExcluded("T:\\PLAIN\\A.TXT"));
  EXPECT_TRUE(IsQueueable("T:\\PLAIN\\A.TXT"));
  char excluded[] = "T:\\PLAIN";
  ExcludedFolders.Add(excluded);
  EXPECT_TRUE(IsExcluded("T:\\PLAIN\\A.TXT"));
  EXPECT_FALSE(IsQueueable("T:\\PLAIN\\A.TXT"));
}

}  // namespace
