// The words of the engine's answers: why a file is or is not backed up, and the error box of a failed
// drain, which names the file and the backup folder and says what to do, in the user's language.
#include "backup_words.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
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

TEST(DescribeBackupStatus, EveryAnswerHasWordsInBothLanguages) {
  for (int s = 0; s <= static_cast<int>(BackupStatus::kPathTooLong); ++s) {
    BackupStatusReport report;
    report.status = static_cast<BackupStatus>(s);
    lstrcpyA(report.rule, "RULE");
    for (int language : {0, 1000}) {
      char text[400] = "x";
      DescribeBackupStatus(report, language, text, sizeof text);
      EXPECT_GT(std::string(text).size(), 10u) << "status " << s << " language " << language;
    }
  }
}

TEST(DescribeBackupStatus, APendingFileSaysWhyItsLastAttemptFailedAndACopyWhereItIs) {
  BackupStatusReport report;
  report.status = BackupStatus::kPending;
  report.lastError = ERROR_DISK_FULL;
  char text[400];
  DescribeBackupStatus(report, 1000, text, sizeof text);
  EXPECT_NE(std::string::npos, std::string(text).find("the last attempt failed")) << text;

  report.status = BackupStatus::kBackedUp;
  lstrcpyA(report.copy, "Q:\\BACKUP\\U\\work\\report.doc");
  GetSystemTimeAsFileTime(&report.copiedAt);
  DescribeBackupStatus(report, 1000, text, sizeof text);
  EXPECT_NE(std::string::npos, std::string(text).find("Q:\\BACKUP\\U\\work\\report.doc")) << text;
}

}  // namespace
