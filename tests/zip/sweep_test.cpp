// The sweep: which copies are selected, the member names they get, and the clean-up afterwards.
#include "sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zip_fixture.h"

using namespace fixture;

namespace {

class Sweep : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sweep_attach());
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    sweep_set_cutoff(now);
    cutoff_ = ticks_of(g_sweep.cutoff);
  }
  void TearDown() override { sweep_detach(); }

  void file(const std::string& path, uint64_t ticks, DWORD attributes = 0) {
    for (size_t i = 3; i < path.size(); ++i)
      if (path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    ASSERT_TRUE(write_file(path, text("copy of " + path))) << path;
    ASSERT_TRUE(set_write_time(path, filetime_of(ticks))) << path;
    if (attributes) SetFileAttributesA(path.c_str(), attributes);
  }
  static std::vector<std::string> items(const string_list& l) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < l.count; ++i)
      if (l.items[i]) out.push_back(l.items[i]);
    return out;
  }
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // The tree most tests sweep, below T:\BK.
  void make_tree() {
    const uint64_t old = cutoff_ - 3 * kTicksPerDay;
    file("T:\\BK\\old_in_root.txt", old);
    ASSERT_TRUE(mark_drive_folder("T:\\BK\\C"));
    ASSERT_TRUE(mark_drive_folder("T:\\BK\\D"));
    file("T:\\BK\\C\\old.txt", old);
    file("T:\\BK\\C\\at_cutoff.txt", cutoff_);
    file("T:\\BK\\C\\tick_before.txt", cutoff_ - 1);
    file("T:\\BK\\C\\.dotfile", old);
    file("T:\\BK\\C\\.dotdir\\inside.txt", old);
    file("T:\\BK\\C\\Sub\\Deep\\deep.txt", old);
    file("T:\\BK\\C\\attrs.txt", old, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // The user's own things beside the drive folders.
    file("T:\\BK\\Documents\\letter.doc", old);
    file("T:\\BK\\CD\\track.txt", old);
    file("T:\\BK\\1\\one.txt", old);
    CreateDirectoryA("T:\\BK\\Empty", nullptr);
  }
  uint64_t cutoff_ = 0;
};

TEST_F(Sweep, CutoffIsTheStartOfTheUtcDayOfNow) {
  const struct {
    SYSTEMTIME now, day_start;
  } cases[] = {
      {{2027, 1, 5, 1, 0, 0, 0, 0}, {2027, 1, 5, 1, 0, 0, 0, 0}},           // exactly midnight
      {{2026, 12, 4, 31, 23, 59, 59, 999}, {2026, 12, 4, 31, 0, 0, 0, 0}},  // the year's last moment
      {{2027, 1, 6, 9, 12, 30, 0, 0}, {2027, 1, 6, 9, 0, 0, 0, 0}},
      {{2027, 2, 0, 28, 23, 59, 0, 0}, {2027, 2, 0, 28, 0, 0, 0, 0}},
      {{2028, 2, 2, 29, 0, 0, 0, 1}, {2028, 2, 2, 29, 0, 0, 0, 0}},  // a leap day
      {{2027, 3, 1, 1, 0, 0, 1, 0}, {2027, 3, 1, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    FILETIME now, expected;
    ASSERT_TRUE(SystemTimeToFileTime(&c.now, &now));
    ASSERT_TRUE(SystemTimeToFileTime(&c.day_start, &expected));
    sweep_set_cutoff(now);
    EXPECT_EQ(ticks_of(expected), ticks_of(g_sweep.cutoff)) << c.now.wYear << "-" << c.now.wMonth << "-" << c.now.wDay;
  }
}

TEST_F(Sweep, SelectsCopiesInTheDriveFoldersWrittenBeforeTheCutoff) {
  make_tree();
  EXPECT_GT(sweep_tree("T:\\BK", 0), 0);
  EXPECT_EQ(sorted(items(g_sweep.old_files)),
            sorted({"T:\\BK\\C\\old.txt", "T:\\BK\\C\\tick_before.txt", "T:\\BK\\C\\.dotfile",
                    "T:\\BK\\C\\Sub\\Deep\\deep.txt", "T:\\BK\\C\\attrs.txt"}));
  std::vector<std::string> seen = items(g_sweep.seen_folders);
  // T:\BK\D is listed although it holds no file, while the dot folder and folders not named by a
  // single letter are absent.
  EXPECT_EQ(sorted(seen), sorted({"T:\\BK\\C", "T:\\BK\\C\\Sub", "T:\\BK\\C\\Sub\\Deep", "T:\\BK\\D"}));
  // A position in the list serves to check that each folder comes before its own subfolders.
  auto index = [&](const char* p) { return std::find(seen.begin(), seen.end(), p) - seen.begin(); };
  EXPECT_LT(index("T:\\BK\\C"), index("T:\\BK\\C\\Sub"));
  EXPECT_LT(index("T:\\BK\\C\\Sub"), index("T:\\BK\\C\\Sub\\Deep"));
}

TEST_F(Sweep, OnlyDriveFoldersWithTheWritersMarkAreEntered) {
  // The backup folder on a drive root, where the user keeps folders of one letter and files too.
  const uint64_t old = cutoff_ - 3 * kTicksPerDay;
  const struct {
    const char* path;
    bool selected;
  } cases[] = {
      {"T:\\ROOT\\C\\Data\\report.doc", true},       // the writer's drive folder
      {"T:\\ROOT\\e\\lower.txt", true},              // one named in lower case
      {"T:\\ROOT\\C\\Sub\\cv~drive.mrk", true},      // a copy of a file named like the mark, deeper down
      {"T:\\ROOT\\X\\Letters\\to_bank.doc", false},  // the user's folders of one letter
      {"T:\\ROOT\\Q\\quarterly.xls", false},
      {"T:\\ROOT\\Q\\Sub\\cv~drive.mrk", false},  // a mark below the top of a folder is none
      {"T:\\ROOT\\CD\\track.txt", false},         // a marked folder of two letters is no drive folder
      {"T:\\ROOT\\memo.doc", false},              // a file at the root
  };
  ASSERT_TRUE(mark_drive_folder("T:\\ROOT\\C"));
  ASSERT_TRUE(mark_drive_folder("T:\\ROOT\\e"));
  ASSERT_TRUE(mark_drive_folder("T:\\ROOT\\CD"));
  for (const auto& c : cases) file(c.path, old);
  EXPECT_GT(sweep_tree("T:\\ROOT", 0), 0);
  std::vector<std::string> want;
  for (const auto& c : cases)
    if (c.selected) want.push_back(c.path);
  EXPECT_EQ(sorted(want), sorted(items(g_sweep.old_files))) << "the marks themselves are never selected";
  EXPECT_EQ(sorted({"T:\\ROOT\\C", "T:\\ROOT\\C\\Data", "T:\\ROOT\\C\\Sub", "T:\\ROOT\\e"}),
            sorted(items(g_sweep.seen_folders)));

  sweep_remove_archived("T:\\ROOT");
  for (const auto& c : cases) EXPECT_EQ(!c.selected, exists(c.path)) << c.path;
  EXPECT_TRUE(exists("T:\\ROOT\\C\\cv~drive.mrk"));
  EXPECT_TRUE(exists("T:\\ROOT\\CD\\cv~drive.mrk"));
}

TEST_F(Sweep, AnUnlistableRootGivesMinusOne) {
  // The -1 tells a root that cannot be listed from one that was swept.
  EXPECT_EQ(sweep_tree("T:\\no such folder", 0), -1);
  EXPECT_EQ(g_sweep.old_files.count, 0);
}

TEST_F(Sweep, MemberNamesDropEverythingUpToTheFirstBackslashFromTheFourthCharacter) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"D:\\BACKUP\\C\\Data\\report01.doc", "C\\Data\\report01.doc"},
      {"E:\\COPIES\\OLD\\C\\a.txt", "OLD\\C\\a.txt"},
      {"D:\\BK\\C\\\xC3\xA4rger.txt",
       "C\\\xC3\xA4rger.txt"},                     // UTF-8 as the sweep keeps it; the writer picks the stored form
      {"D:\\\xE8\xA1\xA8\\C\\a.txt", "C\\a.txt"},  // a root character of three bytes counts as one
  };
  for (const auto& c : cases) ASSERT_TRUE(string_list_add(g_sweep.old_files, c.path));
  for (const auto& c : cases) {
    const char* path = nullptr;
    const char* name = nullptr;
    ASSERT_TRUE(next_member(&path, &name));
    EXPECT_STREQ(path, c.path);
    EXPECT_STREQ(name, c.name);
  }
  const char* path = nullptr;
  const char* name = nullptr;
  EXPECT_FALSE(next_member(&path, &name));
}

TEST_F(Sweep, CleanUpDeletesArchivedCopiesAndRemovesEmptiedFolders) {
  make_tree();
  file("T:\\BK\\C\\young.txt", cutoff_ + 10);
  ASSERT_TRUE(mark_drive_folder("T:\\BK\\E"));
  ASSERT_TRUE(mark_drive_folder("T:\\BK\\F"));
  file("T:\\BK\\E\\kept.txt", cutoff_ - kTicksPerDay);
  file("T:\\BK\\F\\readonly.txt", cutoff_ - kTicksPerDay, FILE_ATTRIBUTE_READONLY);
  // The walk up the parents stops at the root: "T:" alone would name T:'s current folder (kept in "=T:"
  // for a process started from a command prompt), and an empty one would go.
  CreateDirectoryA("T:\\elsewhere", nullptr);
  ASSERT_TRUE(SetEnvironmentVariableA("=T:", "T:\\elsewhere"));

  ASSERT_GT(sweep_tree("T:\\BK", 0), 0);
  const char* path = nullptr;
  const char* name = nullptr;
  while (next_member(&path, &name)) {
    if (std::string(path) == "T:\\BK\\E\\kept.txt") sweep_keep(path);
  }
  sweep_remove_archived("T:\\BK");

  EXPECT_FALSE(exists("T:\\BK\\C\\old.txt"));
  EXPECT_FALSE(exists("T:\\BK\\C\\attrs.txt"));
  EXPECT_FALSE(exists("T:\\BK\\C\\Sub"));
  EXPECT_EQ(names_in("T:\\BK\\D"), std::vector<std::string>{"cv~drive.mrk"}) << "a drive folder keeps its mark";
  EXPECT_EQ(names_in("T:\\BK\\C"), (std::vector<std::string>{".dotdir", "at_cutoff.txt", "cv~drive.mrk", "young.txt"}));
  EXPECT_TRUE(exists("T:\\BK\\C\\young.txt"));
  EXPECT_TRUE(exists("T:\\BK\\C\\at_cutoff.txt"));
  EXPECT_TRUE(exists("T:\\BK\\C\\.dotdir\\inside.txt"));
  EXPECT_TRUE(exists("T:\\BK\\E\\kept.txt")) << "a copy left out of the archive stays";
  EXPECT_TRUE(exists("T:\\BK\\old_in_root.txt"));
  EXPECT_TRUE(exists("T:\\BK"));
  EXPECT_TRUE(exists("T:\\elsewhere"));
  for (const char* mine :
       {"T:\\BK\\Documents\\letter.doc", "T:\\BK\\CD\\track.txt", "T:\\BK\\1\\one.txt", "T:\\BK\\Empty"})
    EXPECT_TRUE(exists(mine)) << mine;
  DWORD ro = GetFileAttributesA("T:\\BK\\F\\readonly.txt");
  EXPECT_NE(ro, INVALID_FILE_ATTRIBUTES) << "a read-only copy cannot be deleted and stays";
  if (ro != INVALID_FILE_ATTRIBUTES) {
    EXPECT_TRUE(ro & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(exists("T:\\BK\\F"));
  }
}

// The writer's record of versions in a folder is never archived; it goes with the folder once the
// archived copies were the only other things in it, and stays beside copies that stay.
TEST_F(Sweep, VersionRecordsAreNeverArchivedAndGoWithTheirFolder) {
  const uint64_t old = cutoff_ - 3 * kTicksPerDay;
  file("T:\\BKV\\C\\Gone\\old.txt", old);
  file("T:\\BKV\\C\\Gone\\cv~versions.lst", old);
  file("T:\\BKV\\C\\Gone\\cv~versions.new", old);
  file("T:\\BKV\\C\\cv~versions.lst", old);
  ASSERT_TRUE(mark_drive_folder("T:\\BKV\\C"));

  ASSERT_GT(sweep_tree("T:\\BKV", 0), 0);
  EXPECT_EQ(std::vector<std::string>{"T:\\BKV\\C\\Gone\\old.txt"}, sorted(items(g_sweep.old_files)));
  sweep_remove_archived("T:\\BKV");
  EXPECT_FALSE(exists("T:\\BKV\\C\\Gone"));
  // The drive folder stays with its mark, and so its record may stay too.
  EXPECT_EQ((std::vector<std::string>{"cv~drive.mrk", "cv~versions.lst"}), names_in("T:\\BKV\\C"));
  ASSERT_TRUE(exists("T:\\BKV"));
}

TEST_F(Sweep, AVersionRecordBesideCopiesThatStayStays) {
  const uint64_t old = cutoff_ - 3 * kTicksPerDay;
  file("T:\\BKW\\C\\Stays\\old.txt", old);
  file("T:\\BKW\\C\\Stays\\young.txt", cutoff_ + 10);
  file("T:\\BKW\\C\\Stays\\cv~versions.lst", old);
  ASSERT_TRUE(mark_drive_folder("T:\\BKW\\C"));
  ASSERT_GT(sweep_tree("T:\\BKW", 0), 0);
  sweep_remove_archived("T:\\BKW");
  EXPECT_FALSE(exists("T:\\BKW\\C\\Stays\\old.txt"));
  EXPECT_TRUE(exists("T:\\BKW\\C\\Stays\\young.txt"));
  EXPECT_TRUE(exists("T:\\BKW\\C\\Stays\\cv~versions.lst"));
}

TEST_F(Sweep, ManyArchivedCopiesAreAllDeleted) {
  // Enough copies that several threads delete them.
  const uint64_t old = cutoff_ - kTicksPerDay;
  ASSERT_TRUE(mark_drive_folder("T:\\MANY\\C"));
  for (int i = 0; i < 400; ++i)
    file("T:\\MANY\\C\\F" + std::to_string(i % 7) + "\\copy" + std::to_string(i) + ".txt", old);
  file("T:\\MANY\\C\\F0\\readonly.txt", old, FILE_ATTRIBUTE_READONLY);
  ASSERT_GT(sweep_tree("T:\\MANY", 0), 0);
  ASSERT_EQ(401, g_sweep.old_files.count);
  sweep_remove_archived("T:\\MANY");
  for (int i = 0; i < 400; ++i) {
    std::string path = "T:\\MANY\\C\\F" + std::to_string(i % 7) + "\\copy" + std::to_string(i) + ".txt";
    EXPECT_FALSE(exists(path)) << path;
  }
  EXPECT_TRUE(exists("T:\\MANY\\C\\F0\\readonly.txt"));
  EXPECT_FALSE(exists("T:\\MANY\\C\\F1"));
  EXPECT_TRUE(exists("T:\\MANY"));
}

}  // namespace
