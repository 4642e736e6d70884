#include "watched_drives.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

TEST(WatchedDrives, TypesThatGetAWatcher) {
  const struct {
    UINT type;
    bool watched;
  } cases[] = {
      {DRIVE_UNKNOWN, false}, {DRIVE_NO_ROOT_DIR, false}, {DRIVE_REMOVABLE, true}, {DRIVE_FIXED, true},
      {DRIVE_REMOTE, false},  {DRIVE_CDROM, true},        {DRIVE_RAMDISK, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.watched, IsWatchedDriveType(c.type)) << c.type;
}

// The test prefix maps T: and U: to folders; Wine reports such drives as fixed.
TEST(WatchedDrives, DisksListsTheDrivesNotWatchedInUpperCaseOnly) {
  const struct {
    const char* disks;
    bool t;
    bool u;
  } cases[] = {
      {"", true, true},  {"T", false, true}, {"UT", false, false}, {"tu", true, true},  // lower case excludes nothing
      {"A", true, true},
  };
  for (const auto& c : cases) {
    char letters[27];
    DrivesToWatch(c.disks, letters);
    EXPECT_EQ(c.t, std::strchr(letters, 'T') != nullptr) << "DISKS=" << c.disks;
    EXPECT_EQ(c.u, std::strchr(letters, 'U') != nullptr) << "DISKS=" << c.disks;
    EXPECT_EQ(nullptr, std::strchr(letters, 'Z')) << "no drive Z: in a test prefix";
    for (const char* l = letters; *l; ++l) {
      const char root[] = {*l, ':', '\\', 0};
      EXPECT_TRUE(IsWatchedDriveType(GetDriveTypeA(root))) << root;
    }
  }
}

TEST(WatchedDrives, EveryLetterCanBeListed) {
  // Order and room: all 26 letters fit, in alphabetical order.
  char letters[27];
  DrivesToWatch("", letters);
  EXPECT_LE(std::strlen(letters), 26u);
  for (size_t i = 1; i < std::strlen(letters); ++i) EXPECT_LT(letters[i - 1], letters[i]);
}

}  // namespace
