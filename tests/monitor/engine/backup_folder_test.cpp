#include "backup_folder.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "backup_fixture.h"
#include "config_reader.h"
#include "engine.h"
#include "filters.h"
#include "recording_fakes.h"

namespace {

std::string ShortName(const std::string& path) {
  char out[MAX_PATH] = "";
  const DWORD n = GetShortPathNameA(path.c_str(), out, sizeof out);
  // GetShortPathNameA gives 0 on failure and the size it needs when the buffer is too small, so
  // both ends of the range are checked.
  EXPECT_TRUE(n > 0 && n < sizeof out) << path;
  return out;
}

class CanonicalFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::RemoveTree(kFolder);
    fixture::MakeFolders(std::string(kFolder) + "\\Inner Folder");
  }
  void TearDown() override { fixture::RemoveTree(kFolder); }

  static constexpr const char* kFolder = "T:\\Canonical Backup Folder";
};

TEST_F(CanonicalFolder, EverySpellingOfAFolderGivesOneForm) {
  const std::string shortFolder = ShortName(kFolder);
  ASSERT_NE(kFolder, shortFolder) << "the platform gives the folder a short name";
  const std::string shortInner = ShortName(std::string(kFolder) + "\\Inner Folder");
  struct Case {
    std::string configured;
    std::string canonical;  // empty: refused
  };
  const std::string folder = kFolder;
  const Case cases[] = {
      {folder, folder},
      {"T:\\\\Canonical Backup Folder", folder},
      {"T:\\Canonical Backup Folder\\\\", folder},
      {"T:\\Canonical Backup Folder\\Inner Folder\\..\\.", folder},
      {"T:/Canonical Backup Folder/", folder},
      {"T:\\\\\\Canonical Backup Folder\\\\Inner Folder", folder + "\\Inner Folder"},
      {shortFolder, folder},
      {shortInner, folder + "\\Inner Folder"},
      {shortFolder + "\\Not Yet\\\\There\\", folder + "\\Not Yet\\There"},
      {"T:\\", "T:\\"},
      {"T:/", "T:\\"},
      {"\\\\server\\share\\\\backup\\", "\\\\server\\share\\backup"},
      {"//server/share/backup", "\\\\server\\share\\backup"},
      {"\\\\server\\share\\", "\\\\server\\share"},
      {"BACKUP", ""},
      {"T:", ""},
      {"T:BACKUP", ""},
      {"\\BACKUP", ""},
      {"\\\\server", ""},
      {"\\\\server\\", ""},
      {"T:\\BACK*UP", ""},
      {"T:\\BACK?UP", ""},
      {"T:\\BACK:UP", ""},
      {"T:\\BACK\"UP", ""},
      {"T:\\CON", ""},
      {"T:\\Canonical Backup Folder\\lpt1.log", ""},
      {"T:\\" + std::string(300, 'x'), ""},
  };
  for (const Case& c : cases) {
    char out[kPathBytes] = "junk";
    EXPECT_EQ(!c.canonical.empty(), CanonicalBackupFolder(c.configured.c_str(), out)) << c.configured;
    EXPECT_EQ(c.canonical, out) << c.configured;
  }
}

void WriteConfiguredFolder(const std::string& folder) { fixture::WriteConfigFile({"[BACKUP]", "PATH=" + folder}); }

// The loaded folder is the canonical one, so the backup tree is told apart whichever way it was written;
// a folder that cannot be used is refused with a notice, and then nothing counts as outside the tree.
TEST_F(CanonicalFolder, TheLoadedFolderIsCanonicalAndAnUnusableOneIsRefused) {
  const std::string shortFolder = ShortName(kFolder);
  for (const std::string& configured :
       {std::string("T:\\\\Canonical Backup Folder"), std::string("t:/canonical backup folder/"), shortFolder,
        std::string("T:\\Canonical Backup Folder\\Inner Folder\\..")}) {
    SCOPED_TRACE(configured);
    fixture::RecordingFolderNotice notice;
    WriteConfiguredFolder(configured);
    char disks[kConfigValueBytes];
    ReadConfiguration(disks);
    EXPECT_STREQ("T:\\CANONICAL BACKUP FOLDER", BackupRoot);
    EXPECT_TRUE(IsInBackupTree("T:\\Canonical Backup Folder\\S\\A.TXT"));
    EXPECT_TRUE(IsInBackupTree("T:\\Canonical Backup Folder1224\\S\\A.TXT"));
    EXPECT_FALSE(IsQueueable("T:\\Canonical Backup Folder\\S\\A.TXT"));
    EXPECT_TRUE(IsQueueable("T:\\Elsewhere\\A.TXT"));
    EXPECT_TRUE(notice.folders.empty());
  }
  for (const std::string& configured :
       {std::string("Backup"), std::string("T:Backup"), std::string("T:\\B*"), std::string("T:\\BACKUPB:\\"),
        std::string("T:\\Backup\\NUL.txt"), std::string("T:\\COM1")}) {
    SCOPED_TRACE(configured);
    fixture::RecordingFolderNotice notice;
    WriteConfiguredFolder(configured);
    char disks[kConfigValueBytes];
    ReadConfiguration(disks);
    EXPECT_STREQ("", BackupRoot);
    EXPECT_TRUE(IsInBackupTree("T:\\Elsewhere\\A.TXT")) << "nothing is copied";
    EXPECT_EQ(std::vector<std::string>{configured}, notice.folders);
  }
  DeleteFileA(fixture::ConfigFile().c_str());
}

}  // namespace
