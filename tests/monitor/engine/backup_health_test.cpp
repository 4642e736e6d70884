// The kinds of failure that the tray and the error box of a failed drain tell apart (their words are
// tested with the shell's, tests/monitor/shell/backup_words_test.cpp).
#include "backup_health.h"

#include <gtest/gtest.h>

namespace {

TEST(BackupErrorText, KindsOfFailure) {
  for (DWORD code : {ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE, ERROR_NOT_READY, ERROR_BAD_NETPATH}) {
    EXPECT_TRUE(IsUnreachableFolder(code)) << code;
    EXPECT_FALSE(IsDiskFull(code)) << code;
  }
  EXPECT_TRUE(IsDiskFull(ERROR_DISK_FULL));
  EXPECT_FALSE(IsUnreachableFolder(ERROR_ACCESS_DENIED));
}

// Every error that means the backup folder or its drive is gone counts as out of reach; access denied
// only when the folder itself cannot be looked into.
TEST(BackupHealth, FolderOutOfReach) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string there = temp;  // a folder that can be looked into
  const std::string gone = there + "corvana-no-such-folder-" + std::to_string(GetCurrentProcessId());
  struct Case {
    DWORD code;
    std::string folder;
    bool outOfReach;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, there, true},  // a removed drive, as Wine and the platform report it
      {ERROR_PATH_NOT_FOUND, there, true}, {ERROR_NOT_READY, there, true},         {ERROR_BAD_NETPATH, there, true},
      {ERROR_BAD_NET_NAME, there, true},   {ERROR_ACCESS_DENIED, there, false},  // a file or folder inside it
      {ERROR_ACCESS_DENIED, gone, true},                                         // the folder itself
      {ERROR_DISK_FULL, there, false},     {ERROR_SHARING_VIOLATION, gone, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.outOfReach, FolderOutOfReach(c.code, c.folder.c_str())) << c.code << " " << c.folder;
}

// A drain that fails keeps when the failing began, through later drains that fail, until one succeeds.
TEST(BackupHealth, FailingSinceTheFirstFailedDrain) {
  NoteDrainHealth(0, "", "", true);
  EXPECT_EQ(0u, CurrentBackupHealth().failingSince.dwLowDateTime | CurrentBackupHealth().failingSince.dwHighDateTime);
  NoteDrainHealth(ERROR_WRITE_FAULT, "C:\\a", "Q:\\BACKUP", false);
  const FILETIME since = CurrentBackupHealth().failingSince;
  EXPECT_NE(0u, since.dwLowDateTime | since.dwHighDateTime);
  EXPECT_FALSE(CurrentBackupHealth().unreachable);
  Sleep(20);
  NoteDrainHealth(ERROR_FILE_NOT_FOUND, "C:\\a", "Q:\\BACKUP", false);
  const FILETIME still = CurrentBackupHealth().failingSince;
  EXPECT_EQ(0, CompareFileTime(&since, &still));
  EXPECT_TRUE(CurrentBackupHealth().unreachable);
  NoteDrainHealth(0, "", "", true);
  EXPECT_EQ(0u, CurrentBackupHealth().failingSince.dwLowDateTime | CurrentBackupHealth().failingSince.dwHighDateTime);
  EXPECT_FALSE(CurrentBackupHealth().unreachable);
}

}  // namespace
