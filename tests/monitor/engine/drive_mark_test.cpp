// The mark the writer leaves in the drive folders it makes or writes into, and only there.
#include "drive_mark.h"

#include <gtest/gtest.h>

#include <string>

#include "backup_fixture.h"
#include "backup_writer.h"
#include "engine.h"

namespace {

using fixture::Attributes;
using fixture::Exists;
using fixture::ReadText;
using fixture::WriteText;

class DriveMark : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::FreshTestFolders(source, backup);
    ForgetMarkedDriveFolders();
  }
  void TearDown() override { ForgetMarkedDriveFolders(); }

  // Makes the way to the backup of source below folder and marks as the worker does.
  void Place(const std::string& folder, const std::string& file) {
    char target[kPathBytes];
    ASSERT_TRUE(BackupPathOf(folder.c_str(), file.c_str(), target)) << file;
    bool made = false;
    ASSERT_TRUE(CreateBackupFolders(target, &made)) << target;
    MarkDriveFolder(folder.c_str(), target, made);
  }
  std::string Mark(const std::string& driveFolder) const { return driveFolder + "\\" + kDriveMarkName; }

  std::string source;
  std::string backup;
};

TEST_F(DriveMark, ANewDriveFolderAndOneOfAnEarlierTreeAreMarkedAndNothingElse) {
  const std::string earlier = backup + "\\V";  // made by a version that left no mark
  fixture::MakeFolders(earlier + "\\Data");
  const struct {
    const char* name;
    std::string folder;  // the backup folder as configured
    std::string file;
    std::string driveFolder;
  } cases[] = {
      {"a new tree", backup, "U:\\Data\\Sub\\report.doc", backup + "\\U"},
      {"an earlier tree's folder", backup, "V:\\Data\\old.txt", earlier},
      {"a folder given with its backslash", backup + "\\", "W:\\x.txt", backup + "\\W"},
  };
  for (const auto& c : cases) {
    Place(c.folder, c.file);
    EXPECT_TRUE(Exists(Mark(c.driveFolder))) << c.name;
    EXPECT_TRUE(Attributes(Mark(c.driveFolder)) & FILE_ATTRIBUTE_HIDDEN) << c.name;
  }
  EXPECT_FALSE(Exists(backup + "\\U\\Data\\" + kDriveMarkName));
  EXPECT_FALSE(Exists(backup + "\\U\\Data\\Sub\\" + kDriveMarkName));
  EXPECT_FALSE(Exists(backup + "\\" + kDriveMarkName)) << "the backup folder itself is no drive folder";
}

TEST_F(DriveMark, EachDriveFolderIsLookedAtOncePerRunUnlessItIsMadeAgain) {
  Place(backup, "U:\\a.txt");
  const std::string mark = Mark(backup + "\\U");
  ASSERT_TRUE(WriteText(mark, "left as it is"));
  Place(backup, "U:\\Data\\b.txt");  // a new folder below the drive folder: the mark is looked at again
  EXPECT_EQ("left as it is", ReadText(mark)) << "a mark that exists is never rewritten";

  ASSERT_TRUE(DeleteFileA(mark.c_str()));
  Place(backup, "U:\\Data\\c.txt");
  EXPECT_FALSE(Exists(mark)) << "no file-system call for the mark at every copy";

  // The drive folder removed and made again during the run gets its mark back.
  fixture::RemoveTree(backup + "\\U");
  Place(backup, "U:\\d.txt");
  EXPECT_TRUE(Exists(mark));

  // The next run looks again.
  ASSERT_TRUE(DeleteFileA(mark.c_str()));
  ForgetMarkedDriveFolders();
  Place(backup, "U:\\e.txt");
  EXPECT_TRUE(Exists(mark));
}

}  // namespace
