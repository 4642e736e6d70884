#include "backup_status.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <vector>
#include <string>

#include "backup_fixture.h"
#include "catchup_schedule.h"
#include "file_time.h"
#include "stop_periods.h"
#include "engine.h"
#include "filters.h"
#include "last_attempts.h"
#include "pending_list.h"
#include "record_writing.h"
#include "watched_drives.h"
#include "watcher.h"
#include "lost_changes_log.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

class BackupStatusTest : public ::testing::Test {
 protected:
  // The folders come first because the lists are built from their paths; the watchers start once
  // the lists are filled.
  void SetUp() override {
    fixture::FreshTestFolders(source, backup);
    SetCurrentBackupFolder(backup.c_str());
    fixture::FillList(ExcludedFolders, {backup, source + "\\skip\\"});
    fixture::FillList(IncludedFolders, {});
    fixture::FillList(ExcludedTypes, {"TMP"});
    fixture::FillList(ExcludedFiles, {"~*"});
    fixture::FillList(IncludedFiles, {});
    // The string names the drives left out, which is why a file on C: gives kDriveNotWatched
    // below.
    StartWatchers("ABCDEFGHIJKLMNOPQRSVWXYZ");  // T: and U: are watched
    LanguageOffset = 1000;
  }
  // The watchers stop first, so that none can queue a path after the list is cleared.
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
  // The writer's copy keeps the file's time and size.
  ASSERT_TRUE(CopyFileA(path.c_str(), copy.c_str(), FALSE));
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

// The three answers that were wrong: a file that arrived while the monitor was down, one whose
// identical copy lies in an earlier dated folder or an archive, one changed in Stop mode; with their
// neighbours that must keep their answer.
TEST_F(BackupStatusTest, ComparesWithTheNewestCopyTheLastLookAndStop) {
  const std::string config = source + "\\config";
  fixture::MakeFolders(config);
  lstrcpyA(IniPath, (config + "\\corvand.ini").c_str());
  const std::wstring record = RecordFileOf(WideFromAnsi(config), L'U');
  FILETIME now;
  GetSystemTimeAsFileTime(&now);

  const std::wstring seen = WideFromAnsi(File("old\\seen.txt"));
  const std::wstring arrived = WideFromAnsi(File("old\\arrived.txt"));
  const std::wstring stopped = WideFromAnsi(File("old\\stopped.txt"));
  // The last look saw seen.txt and stopped.txt as they are now, not arrived.txt.
  ASSERT_EQ(0u, WriteRecordOfLook(record, {seen, stopped}, TicksOf(now)));

  auto copyLike = [](const std::wstring& path, CopyPlace place, int64_t ticksOff) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    NewestCopy copy;
    copy.place = place;
    copy.where = L"T:\\BACKUP1231\\U\\old\\x.txt";
    copy.written = TicksOf(data.ftLastWriteTime) + ticksOff;
    copy.size = data.nFileSizeLow;
    return copy;
  };
  ForgetStopPeriods();
  struct Case {
    const char* what;
    std::wstring path;
    NewestCopy copy;
    int32_t scanMinutes;
    BackupStatus expected;
  } cases[] = {
      {"arrived while down", arrived, NewestCopy(), 0, BackupStatus::kAwaitingLook},
      {"arrived while down, SCAN", arrived, NewestCopy(), 7, BackupStatus::kAwaitingLook},
      {"seen by the first look, no copy", seen, NewestCopy(), 0, BackupStatus::kNotBackedUpYet},
      {"same copy yesterday", seen, copyLike(seen, CopyPlace::kDated, 0), 0, BackupStatus::kBackedUpEarlier},
      {"same copy in an archive", arrived, copyLike(arrived, CopyPlace::kArchive, 0), 0,
       BackupStatus::kBackedUpEarlier},
      {"older copy, seen", seen, copyLike(seen, CopyPlace::kDated, -kTicksPerSecond), 0, BackupStatus::kCopyOutdated},
  };
  for (const Case& c : cases) {
    ScanMinutes = c.scanMinutes;
    const BackupStatusReport report = BackupStatusOf(c.path, c.copy);
    EXPECT_EQ(static_cast<int>(c.expected), static_cast<int>(report.status)) << c.what;
    if (c.expected == BackupStatus::kAwaitingLook) {
      EXPECT_EQ(c.scanMinutes, report.scanMinutes) << c.what;
    }
    if (c.copy.place != CopyPlace::kNone) {
      EXPECT_EQ(c.copy.where, report.copy) << c.what;
    }
  }
  ScanMinutes = 0;

  // Stop from before its last write to now: the old copy holds the old content.
  NoteModeForStopPeriods(kModeActive, kModeStop, TicksOf(now) - 3600 * kTicksPerSecond);
  const BackupStatusReport report = BackupStatusOf(stopped, copyLike(stopped, CopyPlace::kToday, -kTicksPerSecond));
  EXPECT_EQ(static_cast<int>(BackupStatus::kChangedInStop), static_cast<int>(report.status));
  WIN32_FILE_ATTRIBUTE_DATA data;
  GetFileAttributesExW(stopped.c_str(), GetFileExInfoStandard, &data);
  EXPECT_EQ(TicksOf(data.ftLastWriteTime), TicksOf(report.changedAt));
  // Active again: a change made from now on is seen, one made in the span still says so.
  NoteModeForStopPeriods(kModeStop, kModeActive, TicksOf(now) + kTicksPerSecond);
  EXPECT_EQ(static_cast<int>(BackupStatus::kChangedInStop),
            static_cast<int>(BackupStatusOf(stopped, copyLike(stopped, CopyPlace::kToday, -1)).status));
  ForgetStopPeriods();
  EXPECT_EQ(static_cast<int>(BackupStatus::kCopyOutdated),
            static_cast<int>(BackupStatusOf(stopped, copyLike(stopped, CopyPlace::kToday, -1)).status));
  IniPath[0] = 0;
}

}  // namespace
