// The newest of a file's versions as the "why" answer takes it: the latest last-write time wherever
// it lies, a dated folder of today counting as today's, unreadable archive rows left out.
#include "newest_copy.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "file_time.h"

namespace {

StoredVersion Version(VersionPlace place, const wchar_t* file, uint64_t written, bool readable = true) {
  StoredVersion v;
  v.place = place;
  v.file = file;
  v.written = FileTimeOf(written);
  v.size = written % 1000;
  v.readable = readable;
  return v;
}

TEST(NewestCopyTest, TakesTheLatestTimeWhereverItLies) {
  const wchar_t* today = L"T:\\BACKUP0104";
  struct Case {
    const char* what;
    std::vector<StoredVersion> versions;
    CopyPlace place;
    const wchar_t* where;
    uint64_t written;
  } cases[] = {
      {"nothing kept", {}, CopyPlace::kNone, L"", 0},
      {"the copy alone",
       {Version(VersionPlace::kCurrent, L"T:\\BACKUP\\U\\a.txt", 5000)},
       CopyPlace::kToday,
       L"T:\\BACKUP\\U\\a.txt",
       5000},
      {"an archive newer than the copy",
       {Version(VersionPlace::kCurrent, L"T:\\BACKUP\\U\\a.txt", 5000),
        Version(VersionPlace::kArchived, L"T:\\BACKUP\\2027-01-03.zip", 6000)},
       CopyPlace::kArchive,
       L"T:\\BACKUP\\2027-01-03.zip",
       6000},
      {"yesterday's folder",
       {Version(VersionPlace::kDated, L"T:\\BACKUP0103\\U\\a.txt", 7000)},
       CopyPlace::kDated,
       L"T:\\BACKUP0103\\U\\a.txt",
       7000},
      {"today's dated folder",
       {Version(VersionPlace::kDated, L"t:\\backup0104\\U\\a.txt", 7000)},
       CopyPlace::kToday,
       L"t:\\backup0104\\U\\a.txt",
       7000},
      {"a folder whose name only begins like today's",
       {Version(VersionPlace::kDated, L"T:\\BACKUP01045\\U\\a.txt", 7000)},
       CopyPlace::kDated,
       L"T:\\BACKUP01045\\U\\a.txt",
       7000},
      {"an unreadable archive row",
       {Version(VersionPlace::kNumbered, L"T:\\BACKUP\\U\\a01.txt", 4000),
        Version(VersionPlace::kArchived, L"T:\\BACKUP\\2027-01-03.zip", 9000, false)},
       CopyPlace::kToday,
       L"T:\\BACKUP\\U\\a01.txt",
       4000},
      {"a tie goes to the first row",
       {Version(VersionPlace::kCurrent, L"T:\\BACKUP\\U\\a.txt", 5000),
        Version(VersionPlace::kArchived, L"T:\\BACKUP\\2027-01-03.zip", 5000)},
       CopyPlace::kToday,
       L"T:\\BACKUP\\U\\a.txt",
       5000},
  };
  for (const Case& c : cases) {
    const NewestCopy newest = NewestCopyOf(c.versions, today);
    EXPECT_EQ(static_cast<int>(c.place), static_cast<int>(newest.place)) << c.what;
    if (c.place == CopyPlace::kNone) continue;
    EXPECT_EQ(std::wstring(c.where), newest.where) << c.what;
    EXPECT_EQ(c.written, newest.written) << c.what;
    EXPECT_EQ(c.written % 1000, newest.size) << c.what;
  }
}

}  // namespace
