// Which texts can name a backup folder, and the folder of a day. The canonical form itself is
// exercised against real folders where the monitor loads it (tests/monitor/engine).
#include "backup_folder_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* FaultName(FolderTextFault fault) {
  switch (fault) {
    case FolderTextFault::kNone:
      return "none";
    case FolderTextFault::kNotFullPath:
      return "not a full path";
    case FolderTextFault::kStrayColon:
      return "stray colon";
    case FolderTextFault::kForbiddenCharacter:
      return "forbidden character";
    case FolderTextFault::kDeviceName:
      return "device name";
    case FolderTextFault::kTooLong:
      return "too long";
  }
  return "?";
}

TEST(BackupFolderText, EachFaultIsFoundAndAGoodFolderPasses) {
  using F = FolderTextFault;
  const struct {
    std::string text;
    FolderTextFault fault;
  } cases[] = {
      {"C:\\BACKUP", F::kNone},
      {"c:/backup/", F::kNone},
      {"C:\\", F::kNone},
      {"D:\\Sicherung 2026\\Fotos.alt", F::kNone},
      {"\\\\server\\share", F::kNone},
      {"\\\\server\\share\\backup", F::kNone},
      {"C:\\CONSOLE\\COM10\\LPT0\\NULL\\AUXILIARY", F::kNone},  // longer than a device name
      {"C:\\CON_BACKUP", F::kNone},
      {"C:\\" + std::string(kMostBackupFolderBytes - 3, 'x'), F::kNone},

      {"C:\\BACKUPB:\\", F::kStrayColon},
      {"C:\\BACK:UP", F::kStrayColon},
      {"C::\\BACKUP", F::kStrayColon},
      {"BACKUP:", F::kStrayColon},

      {"C:\\BACK*UP", F::kForbiddenCharacter},
      {"C:\\BACK?UP", F::kForbiddenCharacter},
      {"C:\\BACK\"UP", F::kForbiddenCharacter},
      {"C:\\BACK<UP", F::kForbiddenCharacter},
      {"C:\\BACK>UP", F::kForbiddenCharacter},
      {"C:\\BACK|UP", F::kForbiddenCharacter},
      {"C:\\BACK\tUP", F::kForbiddenCharacter},
      {"\\\\?\\C:\\BACKUP", F::kForbiddenCharacter},

      {"", F::kNotFullPath},
      {"BACKUP", F::kNotFullPath},
      {"BACKUP\\C", F::kNotFullPath},
      {".\\BACKUP", F::kNotFullPath},
      {"..\\BACKUP", F::kNotFullPath},
      {"\\BACKUP", F::kNotFullPath},
      {"C:", F::kNotFullPath},
      {"C:BACKUP", F::kNotFullPath},
      {"1:\\BACKUP", F::kNotFullPath},
      {"\\\\server", F::kNotFullPath},
      {"\\\\server\\", F::kNotFullPath},
      {"\\\\\\share", F::kNotFullPath},

      {"C:\\CON", F::kDeviceName},
      {"C:\\nul", F::kDeviceName},
      {"C:\\Prn", F::kDeviceName},
      {"C:\\AUX", F::kDeviceName},
      {"C:\\COM1", F::kDeviceName},
      {"C:\\COM9", F::kDeviceName},
      {"C:\\LPT1", F::kDeviceName},
      {"C:\\lpt9", F::kDeviceName},
      {"C:\\NUL.txt", F::kDeviceName},
      {"C:\\CON.tar.gz", F::kDeviceName},
      {"C:\\CON \\BACKUP", F::kDeviceName},
      {"C:\\BACKUP\\COM1\\", F::kDeviceName},
      {"C:/data/LPT1.log/x", F::kDeviceName},
      {"\\\\server\\PRN", F::kDeviceName},
      {"\\\\.\\PIPE", F::kDeviceName},

      {"C:\\" + std::string(kMostBackupFolderBytes - 2, 'x'), F::kTooLong},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(FaultName(c.fault), FaultName(BackupFolderTextFault(c.text.c_str()))) << c.text;
    char out[MAX_PATH] = "junk";
    EXPECT_EQ(c.fault == F::kNone, CanonicalBackupFolder(c.text.c_str(), out)) << c.text;
    if (c.fault != F::kNone) {
      EXPECT_STREQ("", out) << c.text;
    }
  }
}

TEST(DatedBackupFolder, MonthAndDayFollowTheFolderDirectly) {
  const struct {
    const char* folder;
    SYSTEMTIME day;
    const char* dated;
  } cases[] = {
      {"D:\\BACKUP", {2026, 6, 0, 9, 0, 0, 0, 0}, "D:\\BACKUP0609"},
      {"D:\\BACKUP", {2026, 12, 0, 31, 23, 59, 0, 0}, "D:\\BACKUP1231"},
      {"D:\\BACKUP", {2028, 2, 0, 29, 12, 0, 0, 0}, "D:\\BACKUP0229"},
      {"\\\\server\\share", {2027, 1, 0, 1, 0, 0, 0, 0}, "\\\\server\\share0101"},
  };
  for (const auto& c : cases) {
    char out[MAX_PATH];
    ASSERT_TRUE(DatedBackupFolder(c.folder, c.day, out, sizeof out)) << c.dated;
    EXPECT_STREQ(c.dated, out);
  }
  char small[12] = "junk";
  EXPECT_FALSE(DatedBackupFolder("D:\\BACKUP", cases[0].day, small, sizeof small)) << "a cut name is another folder";
  EXPECT_STREQ("", small);
}

}  // namespace
