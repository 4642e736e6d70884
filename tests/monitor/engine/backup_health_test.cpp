// The error box of a failed drain names the file and the backup folder and says what to do, in the
// user's language.
#include "backup_health.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BackupErrorText, NamesFileAndFolderAndWhatToDo) {
  struct Case {
    DWORD code;
    int languageOffset;
    const char* advice;  // a part of what to do
  } cases[] = {
      {ERROR_PATH_NOT_FOUND, 1000, "Connect the drive of the backup folder"},
      {ERROR_DISK_FULL, 1000, "Make room on the backup drive"},
      {ERROR_WRITE_FAULT, 1000, "tried again at the next attempt"},
      {ERROR_NOT_READY, 0, "Laufwerk des Sicherungsordners an"},
      {ERROR_HANDLE_DISK_FULL, 0, "Schaffen Sie Platz"},
      {ERROR_FILENAME_EXCED_RANGE, 1000, "it is not backed up"},  // such a file is let go, not retried
  };
  for (const Case& c : cases) {
    char text[2048];
    FormatBackupErrorText(c.code, "System text.", "C:\\Data\\report.doc", "Q:\\BACKUP", c.languageOffset, text,
                          sizeof text);
    const std::string shown = text;
    EXPECT_EQ(0u, shown.find("System text.\r\n\r\n")) << shown;
    EXPECT_NE(std::string::npos,
              shown.find(c.languageOffset ? "File: C:\\Data\\report.doc\r\n" : "Datei: C:\\Data\\report.doc\r\n"))
        << shown;
    EXPECT_NE(std::string::npos,
              shown.find(c.languageOffset ? "Backup folder: Q:\\BACKUP" : "Sicherungsordner: Q:\\BACKUP"))
        << shown;
    EXPECT_NE(std::string::npos, shown.find(c.advice)) << shown;
  }
}

TEST(BackupErrorText, KindsOfFailure) {
  for (DWORD code : {ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE, ERROR_NOT_READY, ERROR_BAD_NETPATH}) {
    EXPECT_TRUE(IsUnreachableFolder(code)) << code;
    EXPECT_FALSE(IsDiskFull(code)) << code;
  }
  EXPECT_TRUE(IsDiskFull(ERROR_DISK_FULL));
  EXPECT_FALSE(IsUnreachableFolder(ERROR_ACCESS_DENIED));
}

}  // namespace
