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

}  // namespace
