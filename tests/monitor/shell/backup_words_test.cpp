// The words of the engine's answers: why a file is or is not backed up, and the error box of a failed
// drain, which names the file and the backup folder and says what to do, in the user's language.
#include "backup_words.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>

#include "engine.h"
#include "worker.h"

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

// The engine's own box speaks with these words once the shell has handed them over, in the user's
// language; a box without a file shows the system's text alone.
TEST(BackupErrorText, TheEnginesBoxSpeaksWithTheShellsWords) {
  LanguageOffset = 1000;
  GiveEngineItsWords();
  const std::string shown = BackupErrorBoxText(ERROR_DISK_FULL, "C:\\Data\\report.doc", "Q:\\BACKUP");
  EXPECT_NE(std::string::npos, shown.find("\r\n\r\nFile: C:\\Data\\report.doc\r\nBackup folder: Q:\\BACKUP\r\n\r\n"
                                          "Make room on the backup drive"))
      << shown;
  const std::string alone = BackupErrorBoxText(ERROR_DISK_FULL, "", "");
  EXPECT_EQ(std::string::npos, alone.find("Make room")) << alone;
  EXPECT_FALSE(alone.empty());
  LanguageOffset = 0;
  EXPECT_NE(std::string::npos,
            BackupErrorBoxText(ERROR_DISK_FULL, "C:\\Data\\report.doc", "Q:\\BACKUP").find("Schaffen Sie Platz"));
}

TEST(DescribeBackupStatus, EveryAnswerHasWordsInBothLanguages) {
  for (int s = 0; s <= static_cast<int>(BackupStatus::kNameRefused); ++s) {
    BackupStatusReport report;
    report.status = static_cast<BackupStatus>(s);
    report.rule = L"RULE";
    report.lastError = s == static_cast<int>(BackupStatus::kNameRefused) ? ERROR_INVALID_NAME : 0;
    for (int language : {0, 1000}) {
      const std::wstring text = DescribeBackupStatus(report, language);
      EXPECT_GT(text.size(), 10u) << "status " << s << " language " << language;
      EXPECT_EQ(std::wstring::npos, text.find(L"%s")) << "status " << s << " language " << language;
    }
  }
}

TEST(DescribeBackupStatus, APendingFileSaysWhyItsLastAttemptFailedAndACopyWhereItIs) {
  BackupStatusReport report;
  report.status = BackupStatus::kPending;
  report.lastError = ERROR_DISK_FULL;
  EXPECT_NE(std::wstring::npos, DescribeBackupStatus(report, 1000).find(L"the last attempt failed"));

  // The copy's whole name, whatever the code page holds.
  report.status = BackupStatus::kBackedUp;
  report.copy = L"Q:\\BACKUP\\U\\\u5199\u771F\\\U0001F600 \u0393.doc";
  GetSystemTimeAsFileTime(&report.copiedAt);
  EXPECT_NE(std::wstring::npos, DescribeBackupStatus(report, 1000).find(report.copy));

  report.status = BackupStatus::kNameRefused;
  report.lastError = ERROR_INVALID_NAME;
  const std::wstring refused = DescribeBackupStatus(report, 1000);
  EXPECT_NE(std::wstring::npos, refused.find(L"does not take its name")) << refused.size();
  EXPECT_NE(std::wstring::npos, refused.find(L"missed.log")) << refused.size();
}

// The values of an answer stand where each language's words put them: the moment of the copy in the
// language's order, then the copy; the rule that decided.
TEST(DescribeBackupStatus, TheValuesStandWhereTheWordsPutThem) {
  const SYSTEMTIME copied = {2026, 12, 2, 22, 9, 5, 7, 0};  // local time
  FILETIME local, utc;
  ASSERT_TRUE(SystemTimeToFileTime(&copied, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  struct Case {
    BackupStatus status;
    int languageOffset;
    const wchar_t* expected;
  } cases[] = {
      {BackupStatus::kBackedUp, 1000, L"Backed up on 2026-12-22 09:05 to Q:\\BACKUP\\U\\report.doc."},
      {BackupStatus::kBackedUp, 0, L"Gesichert am 22.12.2026 09:05 nach Q:\\BACKUP\\U\\report.doc."},
      {BackupStatus::kFileType, 1000, L"Not backed up: files of type TMP are left out (Files page of the settings)."},
      {BackupStatus::kFilePattern, 0,
       L"Nicht gesichert: das Dateimuster TMP l\u00E4sst sie aus (Seite Dateien der Einstellungen)."},
      {BackupStatus::kBackedUpEarlier, 1000,
       L"Backed up: a copy with its time and size is in Q:\\BACKUP\\U\\report.doc."},
      {BackupStatus::kCopyOutdated, 1000,
       L"Its newest copy, made on 2026-12-22 09:05 in Q:\\BACKUP\\U\\report.doc, is older. It is copied at its next "
       L"change, or by \"Back up everything now\" in the icon's menu."},
      {BackupStatus::kChangedInStop, 0,
       L"Nicht gesichert: sie wurde am 22.12.2026 09:05 ge\u00E4ndert, w\u00E4hrend der Monitor auf Stopp stand; ihre "
       L"Kopie, wenn es eine gibt, h\u00E4lt den \u00E4lteren Inhalt. \u201EJetzt alles sichern\u201C im Men\u00FC des "
       L"Symbols kopiert sie."},
  };
  for (const Case& c : cases) {
    BackupStatusReport report;
    report.status = c.status;
    report.rule = L"TMP";
    report.copy = L"Q:\\BACKUP\\U\\report.doc";
    report.copiedAt = utc;
    report.changedAt = utc;
    EXPECT_EQ(std::wstring(c.expected), DescribeBackupStatus(report, c.languageOffset));
  }
  // The look that finds a file that came unseen: the one at the next start, or the one every SCAN minutes.
  BackupStatusReport report;
  report.status = BackupStatus::kAwaitingLook;
  EXPECT_NE(std::wstring::npos, DescribeBackupStatus(report, 1000).find(L"The look at the monitor's next start"));
  report.scanMinutes = 7;
  EXPECT_NE(std::wstring::npos, DescribeBackupStatus(report, 1000).find(L"runs every 7 minutes"));
  // A copy of an archive has no moment of making: the words leave it out.
  report.status = BackupStatus::kCopyOutdated;
  report.copy = L"Q:\\BACKUP\\2026-12-21.zip";
  EXPECT_EQ(
      L"Its newest copy, in Q:\\BACKUP\\2026-12-21.zip, is older. It is copied at its next change, or by \"Back "
      L"up everything now\" in the icon's menu.",
      DescribeBackupStatus(report, 1000));
}

}  // namespace
