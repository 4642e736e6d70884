#include "backup_status.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>

#include "backup_fixture.h"
#include "engine.h"
#include "filters.h"
#include "last_attempts.h"
#include "pending_list.h"
#include "watched_drives.h"
#include "watcher.h"
#include "lost_changes_log.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

class BackupStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::FreshTestFolders(source, backup);
    SetCurrentBackupFolder(backup.c_str());
    fixture::FillList(ExcludedFolders, {backup, source + "\\skip\\"});
    fixture::FillList(IncludedFolders, {});
    fixture::FillList(ExcludedTypes, {"TMP"});
    fixture::FillList(ExcludedFiles, {"~*"});
    fixture::FillList(IncludedFiles, {});
    StartWatchers("ABCDEFGHIJKLMNOPQRSVWXYZ");  // T: and U: are watched
    LanguageOffset = 1000;
  }
  void TearDown() override {
    StopWatchers();
    PendingFiles.Clear();
  }

  std::string File(const std::string& relative) {
    const std::string path = source + "\\" + relative;
    fixture::MakeFolders(path.substr(0, path.rfind('\\')));
    EXPECT_TRUE(fixture::WriteText(path, relative));
    return path;
  }

  std::string source, backup;
};

TEST_F(BackupStatusTest, NamesTheRuleThatLeavesAFileOut) {
  const std::string longFolder = source + "\\" + std::string(100, 'l') + "\\" + std::string(100, 'm');
  struct Case {
    std::string path;
    BackupStatus status;
    std::string rule;
  } cases[] = {
      {File("plain.txt"), BackupStatus::kNotBackedUpYet, ""},
      {source + "\\gone.txt", BackupStatus::kMissing, ""},
      {source + "\\n?me.txt", BackupStatus::kMissing, ""},
      {File("data.tmp"), BackupStatus::kFileType, "TMP"},
      {File("~lock.doc"), BackupStatus::kFilePattern, "~*"},
      {File("skip\\in.txt"), BackupStatus::kFolderNotWatched, source + "\\skip\\"},
      {"C:\\windows\\win.ini", BackupStatus::kDriveNotWatched, ""},
      {File(longFolder.substr(source.size() + 1) + "\\file.txt"), BackupStatus::kNotBackedUpYet, ""},
  };
  for (const Case& c : cases) {
    const BackupStatusReport report = BackupStatusOf(c.path.c_str());
    EXPECT_EQ(static_cast<int>(c.status), static_cast<int>(report.status)) << c.path;
    if (!c.rule.empty()) {
      // The lists keep folders in capitals.
      EXPECT_TRUE(SamePathIgnoringCase(WideFromAnsi(c.rule), report.rule)) << c.path;
    }
  }
  // The backup tree itself, whatever else applies.
  fixture::MakeFolders(backup + "\\U");
  ASSERT_TRUE(fixture::WriteText(backup + "\\U\\copy.txt", "copy"));
  EXPECT_EQ(static_cast<int>(BackupStatus::kBackupTree),
            static_cast<int>(BackupStatusOf((backup + "\\U\\copy.txt").c_str()).status));
}

TEST_F(BackupStatusTest, PendingWithItsLastErrorThenBackedUpWithPlaceAndTime) {
  const std::string path = File("work\\report.doc");
  char queued[kPathBytes];
  lstrcpyA(queued, path.c_str());
  ASSERT_TRUE(PendingFiles.AddFile(queued));

  BackupStatusReport report = BackupStatusOf(path.c_str());
  EXPECT_EQ(static_cast<int>(BackupStatus::kPending), static_cast<int>(report.status));
  EXPECT_EQ(0u, report.lastError);
  NoteAttempt(path.c_str(), ERROR_DISK_FULL);
  report = BackupStatusOf(path.c_str());
  EXPECT_EQ(static_cast<DWORD>(ERROR_DISK_FULL), report.lastError);
  // Gone from the list other than by a copy and queued again: nothing has been tried since.
  PendingFiles.Clear();
  lstrcpyA(queued, path.c_str());
  ASSERT_TRUE(PendingFiles.AddFile(queued));
  EXPECT_EQ(0u, BackupStatusOf(path.c_str()).lastError);

  PendingFiles.Clear();
  NoteAttempt(path.c_str(), 0);
  const std::string copy = backup + "\\U" + path.substr(2);
  fixture::MakeFolders(copy.substr(0, copy.rfind('\\')));
  ASSERT_TRUE(fixture::WriteText(copy, "copy"));
  report = BackupStatusOf(path.c_str());
  EXPECT_EQ(static_cast<int>(BackupStatus::kBackedUp), static_cast<int>(report.status));
  EXPECT_EQ(WideFromAnsi(copy), report.copy);
  EXPECT_NE(0u, report.copiedAt.dwLowDateTime | report.copiedAt.dwHighDateTime);
}

// What can never be copied says so: a backup path past the platform's longest path, and a name that
// the backup folder's file system refused (the worker noted it in the log of failures).
TEST_F(BackupStatusTest, WhatCannotBeCopiedSaysWhy) {
  const std::wstring path = WideFromAnsi(File("cannot\\be.txt"));
  EXPECT_EQ(static_cast<int>(BackupStatus::kNotBackedUpYet), static_cast<int>(BackupStatusOf(path).status));

  NoteUncopiableFile(path, ERROR_INVALID_NAME);
  BackupStatusReport report = BackupStatusOf(path);
  EXPECT_EQ(static_cast<int>(BackupStatus::kNameRefused), static_cast<int>(report.status));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), report.lastError);

  // A backup folder so deep that no copy below it fits the platform's 32,767 characters.
  const std::wstring deep = L"T:\\" + std::wstring(32767 - 3 - path.size() / 2, L'd');
  SetCurrentBackupFolder(deep);
  report = BackupStatusOf(path);
  EXPECT_EQ(static_cast<int>(BackupStatus::kPathTooLong), static_cast<int>(report.status));
  SetCurrentBackupFolder(WideFromAnsi(backup));
}

}  // namespace
