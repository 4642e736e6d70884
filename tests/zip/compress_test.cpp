// compress end to end inside one process: each call with freshly set-up state, as after a load.
#include "compress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "archive_writer.h"
#include "clock.h"
#include "handles.h"
#include "member_access.h"
#include "sweep.h"
#include "zip_fixture.h"

using namespace fixture;

namespace {

void remove_tree(const std::string& folder) {
  WIN32_FIND_DATAA f;
  UniqueFind h(FindFirstFileA((folder + "\\*").c_str(), &f));
  if (h) {
    do {
      std::string name = f.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        remove_tree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(h.get(), &f));
    h.reset();
  }
  RemoveDirectoryA(folder.c_str());
}

// A moment in UTC.
FILETIME utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second = 0) {
  SYSTEMTIME t = {year, month, 0, day, hour, minute, second, 0};
  FILETIME f{};
  SystemTimeToFileTime(&t, &f);
  return f;
}

// The moments every call is pinned to: the first and last minutes of a year, of February and of
// March's first day, a leap day, and an ordinary day with a one-digit day of the month.
const FILETIME kMoments[] = {
    utc(2027, 1, 1, 0, 0, 30), utc(2027, 1, 9, 12, 0),  utc(2027, 2, 28, 23, 59, 30),
    utc(2027, 3, 1, 0, 0, 30), utc(2028, 2, 29, 12, 0), utc(2027, 12, 31, 23, 59, 30),
};

std::string moment_name(const ::testing::TestParamInfo<FILETIME>& info) {
  SYSTEMTIME t;
  FileTimeToSystemTime(&info.param, &t);
  char name[32];
  std::snprintf(name, sizeof name, "at%04u%02u%02u_%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
  return name;
}

// The archive path of the local day of a UTC moment, by the platform's short date.
std::string archive_of(const char* root, const FILETIME& moment) {
  SYSTEMTIME local;
  EXPECT_TRUE(clock_local_of(moment, &local));
  char date[64];
  EXPECT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &local, nullptr, date, sizeof date), 0);
  char path[260];
  EXPECT_TRUE(archive_path_for(root, date, path, sizeof path));
  return path;
}

class Compress : public ::testing::TestWithParam<FILETIME> {
 protected:
  void SetUp() override {
    remove_tree(kRoot);
    CreateDirectoryA(kRoot, nullptr);
    ASSERT_TRUE(mark_drive_folder("T:\\BACKUP\\C"));
    now_ = GetParam();
    clock_pin(&now_);
    SYSTEMTIME day;
    FileTimeToSystemTime(&now_, &day);
    day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
    FILETIME cut;
    SystemTimeToFileTime(&day, &cut);
    cutoff_ = ticks_of(cut);
    old_ = cutoff_ - 2 * kTicksPerDay;
    archive_ = archive_of(kRoot, now_);
    temp_ = archive_.substr(0, archive_.size() - 1) + "$";
  }
  void TearDown() override { clock_pin(nullptr); }

  // One call with fresh state, as the monitor makes it: load, compress, unload.
  int32_t call(const char* root = kRoot, void (*after_member_data)(HFILE, uint64_t, uint64_t) = nullptr) {
    EXPECT_TRUE(library_attach());
    writer_options options;
    options.after_member_data = after_member_data;
    int32_t result = compress_backup(root, options);
    library_detach();
    return result;
  }

  void copy(const std::string& path, const std::string& content, uint64_t ticks = 0) {
    for (size_t i = 3; i < path.size(); ++i)
      if (path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    ASSERT_TRUE(write_file(path, text(content)));
    ASSERT_TRUE(set_write_time(path, filetime_of(ticks ? ticks : old_)));
  }

  void read_members(std::vector<std::string>& names, int& status) {
    UniqueHFile f(_lopen(archive_.c_str(), OF_READ));
    ASSERT_NE(f.get(), HFILE_ERROR);
    archive_directory dir{};
    status = read_archive(f.get(), dir);
    f.reset();
    for (zip_entry* e = dir.members; e; e = e->next) names.push_back(e->name);
    free_directory(dir);
  }

  static constexpr const char* kRoot = "T:\\BACKUP";
  const std::vector<std::string> kOnlyTheMark{"cv~drive.mrk"};
  FILETIME now_{};
  uint64_t cutoff_ = 0, old_ = 0;
  std::string archive_, temp_;
};

TEST(ArchiveName, CharactersAFileNameCannotHoldBecomeDashes) {
  const struct {
    const char* date;
    const char* path;
  } cases[] = {
      {"21.12.2026", "D:\\BK\\21.12.2026.zip"},        {"12/21/2026", "D:\\BK\\12-21-2026.zip"},
      {"2026-12-21", "D:\\BK\\2026-12-21.zip"},        {"21\\12:2026", "D:\\BK\\21-12-2026.zip"},
      {"a*b?c\"d<e>f|g", "D:\\BK\\a-b-c-d-e-f-g.zip"}, {"21 Dez 2026", "D:\\BK\\21 Dez 2026.zip"},
  };
  for (const auto& c : cases) {
    char out[260];
    ASSERT_TRUE(archive_path_for("D:\\BK", c.date, out, sizeof out)) << c.date;
    EXPECT_STREQ(out, c.path);
  }
  char small[12];
  EXPECT_FALSE(archive_path_for("D:\\BK", "21.12.2026", small, sizeof small));
}

TEST_P(Compress, NothingOldLeavesTheTreeAloneAndMakesNoArchive) {
  copy("T:\\BACKUP\\old_in_root.txt", "root file");
  copy("T:\\BACKUP\\C\\young.txt", "young", old_ + 3 * kTicksPerDay);
  int32_t result = call();
  EXPECT_NE(result, 0);
  EXPECT_NE(result, -1);
  EXPECT_FALSE(exists(archive_));
  EXPECT_TRUE(exists("T:\\BACKUP\\C\\young.txt"));
  EXPECT_EQ(call("T:\\missing"), -1);
  // An empty root would be the root of the current drive.
  ASSERT_TRUE(SetCurrentDirectoryA("T:\\"));
  EXPECT_EQ(call(""), -1);
  EXPECT_TRUE(exists("T:\\BACKUP\\C\\young.txt"));
}

TEST_P(Compress, ArchivesOldCopiesThenDeletesThemAndAddsOnALaterCall) {
  copy("T:\\BACKUP\\C\\Data\\report.doc", "report, first state");
  copy("T:\\BACKUP\\C\\Data\\report01.doc", "report, older state");
  ASSERT_TRUE(mark_drive_folder("T:\\BACKUP\\D"));
  copy("T:\\BACKUP\\D\\x.txt", "x");
  EXPECT_EQ(call(), 3);  // folders met: C, C\Data, D
  EXPECT_EQ(kOnlyTheMark, names_in("T:\\BACKUP\\C"));
  EXPECT_EQ(kOnlyTheMark, names_in("T:\\BACKUP\\D"));
  EXPECT_TRUE(exists("T:\\BACKUP"));
  EXPECT_FALSE(exists(temp_));
  {
    std::vector<std::string> names;
    int status = -1;
    read_members(names, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(names.size(), 3u);
  }
  // The same copy made again, in another letter case, replaces the archived one.
  copy("T:\\BACKUP\\C\\DATA\\REPORT.DOC", "report, second state");
  EXPECT_EQ(call(), 3);  // C, C\DATA and D, which stays with its mark
  std::vector<std::string> names;
  int status = -1;
  read_members(names, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names.back(), "C/DATA/REPORT.DOC");
  EXPECT_EQ(kOnlyTheMark, names_in("T:\\BACKUP\\C"));
}

TEST_P(Compress, TheUsersOwnFilesBesideTheDriveFoldersStayUntouched) {
  const char* kMine[] = {
      "T:\\BACKUP\\Documents\\letter.doc",
      "T:\\BACKUP\\Documents\\Old\\1999.doc",
      "T:\\BACKUP\\CD\\track01.txt",
      "T:\\BACKUP\\2\\two.txt",
      "T:\\BACKUP\\C.old\\x.txt",
      "T:\\BACKUP\\notes.txt",
      // Folders of one letter without the writer's mark.
      "T:\\BACKUP\\X\\Letters\\to_bank.doc",
      "T:\\BACKUP\\Q\\quarterly.xls",
  };
  for (const char* path : kMine) copy(path, std::string("mine: ") + path);
  CreateDirectoryA("T:\\BACKUP\\Empty", nullptr);
  copy("T:\\BACKUP\\C\\Data\\copy.txt", "a backup copy");
  EXPECT_EQ(call(), 2);  // C and C\Data
  EXPECT_EQ(kOnlyTheMark, names_in("T:\\BACKUP\\C"));
  for (const char* path : kMine) {
    EXPECT_EQ(read_file(path), text(std::string("mine: ") + path)) << path;
    WIN32_FILE_ATTRIBUTE_DATA a;
    ASSERT_TRUE(GetFileAttributesExA(path, GetFileExInfoStandard, &a)) << path;
    EXPECT_EQ(ticks_of(a.ftLastWriteTime), old_) << path;
  }
  EXPECT_TRUE(exists("T:\\BACKUP\\Empty"));
  std::vector<std::string> names;
  int status = -1;
  read_members(names, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(names, std::vector<std::string>{"C/Data/copy.txt"});
}

TEST_P(Compress, AFailedUpdateDeletesNothingAndLeavesTheArchive) {
  copy("T:\\BACKUP\\C\\a.txt", "a");
  member m;
  m.name = "C/earlier.txt";
  m.data = text("earlier");
  const bytes earlier = build({m}, "comment");

  // An archive held open by another program is neither opened nor made anew.
  ASSERT_TRUE(write_file(archive_, earlier));
  UniqueFile lock(CreateFileA(archive_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(lock.get(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(call(), 0);
  lock.reset();
  EXPECT_EQ(read_file(archive_), earlier);
  EXPECT_TRUE(exists("T:\\BACKUP\\C\\a.txt"));
}

// A copy that cannot be opened when its turn comes: another program holds it open and shares nothing,
// or deletes it while the call runs. It is left where it is, the rest is archived, and a later call
// takes what is still there.
TEST_P(Compress, ACopyThatCannotBeOpenedStaysAndTheRestIsArchived) {
  const char* kCopy = "T:\\BACKUP\\C\\Data\\held.txt";
  const struct {
    const char* what;
    bool deleting;
  } cases[] = {{"held open without sharing", false}, {"being deleted by another program", true}};
  // The other program's handle: a delete it has asked for happens when it closes the handle.
  auto take = [&](bool deleting) {
    if (!deleting)
      return UniqueFile(CreateFileA(kCopy, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    UniqueFile f(CreateFileA(kCopy, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr));
    FILE_DISPOSITION_INFO dispose = {TRUE};
    EXPECT_TRUE(f && SetFileInformationByHandle(f.get(), FileDispositionInfo, &dispose, sizeof dispose));
    return f;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    remove_tree(kRoot);
    CreateDirectoryA(kRoot, nullptr);
    ASSERT_TRUE(mark_drive_folder("T:\\BACKUP\\C"));
    // The only copy: nothing is archived and no archive is made.
    copy(kCopy, "the copy");
    {
      UniqueFile other = take(c.deleting);
      ASSERT_TRUE(other);
      const int32_t result = call();
      EXPECT_NE(result, 0);
      EXPECT_NE(result, -1);
      EXPECT_TRUE(exists(kCopy));
    }
    EXPECT_FALSE(exists(archive_));
    EXPECT_FALSE(exists(temp_));
    EXPECT_EQ(!c.deleting, exists(kCopy));

    copy(kCopy, "the copy");
    copy("T:\\BACKUP\\C\\a.txt", "a");
    {
      UniqueFile other = take(c.deleting);
      ASSERT_TRUE(other);
      EXPECT_EQ(call(), 2);  // folders met: C, C\Data
      EXPECT_TRUE(exists(kCopy));
    }
    EXPECT_FALSE(exists("T:\\BACKUP\\C\\a.txt"));
    EXPECT_FALSE(exists(temp_));
    std::vector<std::string> names;
    int status = -1;
    read_members(names, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(names, std::vector<std::string>{"C/a.txt"});
    if (c.deleting) continue;

    EXPECT_EQ(call(), 2);
    EXPECT_EQ(kOnlyTheMark, names_in("T:\\BACKUP\\C"));
    names.clear();
    read_members(names, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(names, (std::vector<std::string>{"C/a.txt", "C/Data/held.txt"}));
  }
}

// What rewrite_copy_once writes, and when: after the data of the last of two members is in place, so
// that both copies have been read and closed.
const char* g_rewritten_copy = nullptr;
FILETIME g_rewritten_time{};
int g_members_placed = 0;
void rewrite_copy_once(HFILE, uint64_t, uint64_t) {
  if (++g_members_placed != 2) return;
  ASSERT_TRUE(write_file(g_rewritten_copy, text("written by another program after it was archived")));
  ASSERT_TRUE(set_write_time(g_rewritten_copy, g_rewritten_time));
}

// Another program writes a copy after compress has archived it and before the copies are deleted: the
// archive holds the earlier content, so the copy stays, and the next call archives what it holds now.
TEST_P(Compress, ACopyWrittenAfterItWasArchivedStays) {
  const char* kCopy = "T:\\BACKUP\\C\\changed.txt";
  copy(kCopy, "as the sweep met it");
  copy("T:\\BACKUP\\C\\other.txt", "other");
  g_rewritten_copy = kCopy;
  g_rewritten_time = filetime_of(old_ + kTicksPerDay / 2);  // still before the cut-off
  g_members_placed = 0;
  ASSERT_TRUE(library_attach());
  writer_options options;
  options.threads = 2;  // coded ahead by a pool, which closes each copy once it is coded
  options.after_member_data = rewrite_copy_once;
  EXPECT_EQ(compress_backup(kRoot, options), 1);
  library_detach();
  EXPECT_EQ(g_members_placed, 2);
  EXPECT_FALSE(exists("T:\\BACKUP\\C\\other.txt"));
  ASSERT_TRUE(exists(kCopy));
  char target[] = "T:\\member.out";
  EXPECT_EQ(extract_member(archive_.c_str(), "C/changed.txt", target), kZipOk);
  EXPECT_EQ(read_file(target), text("as the sweep met it"));

  EXPECT_EQ(call(), 1);
  EXPECT_FALSE(exists(kCopy));
  EXPECT_EQ(extract_member(archive_.c_str(), "C/changed.txt", target), kZipOk);
  EXPECT_EQ(read_file(target), text("written by another program after it was archived"));
  DeleteFileA(target);
}

// A new copy of a file already in the day's archive that cannot be taken: the archived member stays,
// and so does the copy, until a later call replaces the one with the other.
TEST_P(Compress, AnArchivedMemberStaysWhileTheCopyThatReplacesItCannotBeTaken) {
  member m;
  m.name = "C/Data/report.doc";
  m.data = text("report, archived earlier today");
  member n;
  n.name = "C/other.txt";
  n.data = text("other");
  const bytes earlier = build({m, n});
  ASSERT_TRUE(write_file(archive_, earlier));
  const char* kReport = "T:\\BACKUP\\C\\Data\\report.doc";
  copy(kReport, "report, the newer state");
  copy("T:\\BACKUP\\C\\b.txt", "b");
  {
    UniqueFile held(CreateFileA(kReport, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(call(), 2);
  }
  EXPECT_TRUE(exists(kReport));
  EXPECT_FALSE(exists("T:\\BACKUP\\C\\b.txt"));
  auto member_data = [&](const char* name) {
    UniqueHFile f(_lopen(archive_.c_str(), OF_READ));
    archive_directory dir{};
    EXPECT_EQ(read_archive(f.get(), dir), kZipOk);
    f.reset();
    int count = 0;
    for (zip_entry* e = dir.members; e; e = e->next)
      if (_stricmp(e->name, name) == 0) count++;
    free_directory(dir);
    // Extraction gives the member's text.
    char target[] = "T:\\member.out";
    EXPECT_EQ(extract_member(archive_.c_str(), name, target), kZipOk) << name;
    const bytes got = read_file(target);
    DeleteFileA(target);
    EXPECT_EQ(count, 1) << name;
    return std::string(got.begin(), got.end());
  };
  EXPECT_EQ(member_data("C/Data/report.doc"), "report, archived earlier today");
  EXPECT_EQ(member_data("C/other.txt"), "other");
  EXPECT_EQ(member_data("C/b.txt"), "b");

  EXPECT_EQ(call(), 2);
  EXPECT_FALSE(exists(kReport));
  EXPECT_EQ(member_data("C/Data/report.doc"), "report, the newer state");
  EXPECT_EQ(member_data("C/other.txt"), "other");
}

// Day archives that other readers refuse, or that the strict reader does: each stays byte for byte,
// and the day's copies go into the day's next archive, "<date> (2).zip", before any is deleted.
TEST_P(Compress, ARefusedDayArchiveStaysAndTheMembersGoToTheNextOne) {
  member m;
  m.name = "C/earlier.txt";
  m.data = text("earlier");
  layout l;
  const bytes good = build({m}, "comment", &l);
  struct refused_case {
    const char* what;
    bytes archive;
  };
  std::vector<refused_case> cases;
  auto damaged = [&](const char* what, auto damage) {
    bytes b = good;
    damage(b);
    cases.push_back({what, b});
  };
  damaged("first signature damaged", [](bytes& b) { b[0] = 'Z'; });
  damaged("version needed 0xFFFF in both headers", [&](bytes& b) {
    set16(b, l.local_at[0] + local_field::version_needed, 0xFFFF);
    set16(b, l.central_at[0] + central_field::version_needed, 0xFFFF);
  });
  {
    member x = m;
    x.local_extra = {0x55, 0x54, 9, 0, 1};  // a field said to hold 9 bytes that holds 1
    x.central_extra = x.local_extra;
    cases.push_back({"an extra field running past its block", build({x}, "comment")});
    x.local_extra.clear();
    x.central_extra = {0x0A, 0x00, 0x20, 0x00, 0, 0};  // the NTFS field said to hold 32 bytes that holds 2
    cases.push_back({"a central extra field running past its block", build({x}, "comment")});
    x = m;
    x.name = "C/\xC3(.txt";  // not UTF-8, flagged as UTF-8
    x.flags = 0x0800;
    cases.push_back({"a UTF-8 name that is not UTF-8", build({x}, "comment")});
  }
  cases.push_back({"ten bytes of anything", bytes(10, 'x')});
  const std::string second = archive_.substr(0, archive_.size() - 4) + " (2).zip";
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_TRUE(write_file(archive_, c.archive));
    copy("T:\\BACKUP\\C\\a.txt", "a");
    copy("T:\\BACKUP\\C\\Data\\b.txt", "b");
    EXPECT_EQ(call(), 2);
    EXPECT_EQ(read_file(archive_), c.archive) << "the refused archive is left byte for byte";
    EXPECT_EQ(kOnlyTheMark, names_in("T:\\BACKUP\\C"));
    // A later call adds to the second archive, which the strict reader takes.
    copy("T:\\BACKUP\\C\\later.txt", "later");
    EXPECT_EQ(call(), 1);
    EXPECT_EQ(read_file(archive_), c.archive);
    UniqueHFile f(_lopen(second.c_str(), OF_READ));
    ASSERT_NE(f.get(), HFILE_ERROR);
    archive_directory dir{};
    EXPECT_EQ(kZipOk, read_archive(f.get(), dir));
    f.reset();
    std::vector<std::string> names;
    for (zip_entry* e = dir.members; e; e = e->next) names.push_back(e->name);
    free_directory(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"C/Data/b.txt", "C/a.txt", "C/later.txt"}), names);
    EXPECT_FALSE(exists(archive_.substr(0, archive_.size() - 4) + " (3).zip"));
  }
}

TEST(ArchiveName, NumberedArchivesOfADay) {
  char out[260];
  ASSERT_TRUE(numbered_archive_path("D:\\BK\\4.1.2027.zip", 1, out, sizeof out));
  EXPECT_STREQ("D:\\BK\\4.1.2027.zip", out);
  ASSERT_TRUE(numbered_archive_path("D:\\BK\\4.1.2027.zip", 2, out, sizeof out));
  EXPECT_STREQ("D:\\BK\\4.1.2027 (2).zip", out);
  ASSERT_TRUE(numbered_archive_path("D:\\BK\\4.1.2027.zip", 12, out, sizeof out));
  EXPECT_STREQ("D:\\BK\\4.1.2027 (12).zip", out);
  const struct {
    const char* path;
    const char* first;
  } strips[] = {
      {"D:\\BK\\4.1.2027 (2).zip", "D:\\BK\\4.1.2027.zip"},   {"D:\\BK\\4.1.2027 (12).zi$", "D:\\BK\\4.1.2027.zi$"},
      {"D:\\BK\\4.1.2027.zip", "D:\\BK\\4.1.2027.zip"},       {"D:\\BK\\4.1.2027 ().zip", "D:\\BK\\4.1.2027 ().zip"},
      {"D:\\BK\\4.1.2027(2).zip", "D:\\BK\\4.1.2027(2).zip"}, {"(2).zip", "(2).zip"}};
  for (const auto& s : strips) {
    char path[260];
    std::snprintf(path, sizeof path, "%s", s.path);
    strip_archive_number(path);
    EXPECT_STREQ(s.first, path) << s.path;
  }
}

TEST_P(Compress, LeftoversOfAnEarlierDayGoAndNothingElse) {
  // Noon (local time) of a day before today, as a file time, and that day's archive path.
  auto day = [&](int days_ago, uint64_t& utc_ticks) {
    SYSTEMTIME local;
    EXPECT_TRUE(clock_local_of(now_, &local));
    local.wHour = 12;
    local.wMinute = local.wSecond = local.wMilliseconds = 0;
    FILETIME local_ft, utc;
    EXPECT_TRUE(SystemTimeToFileTime(&local, &local_ft));
    local_ft = filetime_of(ticks_of(local_ft) - days_ago * kTicksPerDay);
    EXPECT_TRUE(LocalFileTimeToFileTime(&local_ft, &utc));
    utc_ticks = ticks_of(utc);
    SYSTEMTIME then;
    FileTimeToSystemTime(&local_ft, &then);
    char path[260];
    EXPECT_TRUE(archive_path_of_day(kRoot, then, path, sizeof path));
    return std::string(path);
  };
  auto temp_of = [](std::string archive) {
    archive.back() = '$';
    return archive;
  };
  auto numbered = [](const std::string& archive, int n) {
    return archive.substr(0, archive.size() - 4) + " (" + std::to_string(n) + ")" + archive.substr(archive.size() - 4);
  };
  uint64_t yesterday = 0, earlier = 0, today = 0;
  const std::string yesterdays = day(1, yesterday);
  const std::string earliers = day(4, earlier);
  day(0, today);
  struct file {
    std::string path;
    std::string content;
    uint64_t written;
    bool removed;
  };
  // Each round: the files are made, one call runs, and each is gone or still there.
  const std::vector<file> rounds[] = {
      {
          {temp_of(yesterdays), "half an archive", yesterday, true},
          {temp_of(yesterdays) + ".12", "a spill file", yesterday, true},
          {temp_of(yesterdays) + ".x1", "", yesterday, false},
          {yesterdays + ".3", "", yesterday, false},
          {yesterdays, "", yesterday, true},
          {temp_of(numbered(yesterdays, 2)), "half of the day's second archive", yesterday, true},
          {numbered(yesterdays, 3), "", yesterday, true},
          {numbered(yesterdays, 2), "PK the day's second archive", yesterday, false},
          {numbered(earliers, 2), "", earlier + 3 * kTicksPerDay, false},  // named for an older day
          {temp_of(earliers), "", earlier + kTicksPerDay, true},           // an update that ran past midnight
          {earliers, "PK a real archive", earlier, false},
          {"T:\\BACKUP\\notes.zi$", "", yesterday, false},
          {temp_of(earliers) + ".bak", "", earlier, false},
      },
      {
          {temp_of(yesterdays), "", earlier, false},  // written days before the day it is named after
          {yesterdays, "", earlier, false},
          {temp_of(archive_), "", today, true},  // today's too, when no running call holds it
      },
  };
  for (const std::vector<file>& round : rounds) {
    for (const file& f : round) {
      ASSERT_TRUE(write_file(f.path, text(f.content))) << f.path;
      ASSERT_TRUE(set_write_time(f.path, filetime_of(f.written))) << f.path;
    }
    call();
    for (const file& f : round) EXPECT_EQ(f.removed, !exists(f.path)) << f.path;
  }
}

TEST_P(Compress, TodaysLeftoversGoUnlessARunningCallHoldsThem) {
  // How a running call holds its files: the archive and its temporary file through the _l calls, which
  // share reading and writing but not deleting; a spill file of its encoders shares deleting too.
  enum holder { none, l_open, l_create, spill };
  struct file {
    std::string path;
    std::string content;
    holder held;
    bool removed;
  };
  const std::vector<file> rounds[] = {
      {
          // A call killed today.
          {temp_, "half an archive", none, true},
          {temp_ + ".2", "a spill file", none, true},
          {archive_, "", none, true},
      },
      {
          // A call running now.
          {temp_, "half an archive", l_create, false},
          {temp_ + ".0", "a spill file", spill, false},
          {archive_, "", l_open, false},
      },
      {
          {archive_, "PK not empty", none, false},
          {temp_ + ".bak", "", none, false},
          {temp_ + ".x1", "", none, false},
      },
  };
  for (const std::vector<file>& round : rounds) {
    std::vector<UniqueHFile> l_handles;
    std::vector<UniqueFile> handles;
    for (const file& f : round) {
      ASSERT_TRUE(write_file(f.path, text(f.content))) << f.path;
      if (f.held == l_open) l_handles.emplace_back(_lopen(f.path.c_str(), OF_READWRITE));
      if (f.held == l_create) l_handles.emplace_back(_lcreat(f.path.c_str(), 0));
      if (f.held == spill)
        handles.emplace_back(CreateFileA(f.path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_TEMPORARY, nullptr));
    }
    for (const UniqueHFile& h : l_handles) ASSERT_TRUE(h);
    for (const UniqueFile& h : handles) ASSERT_TRUE(h);
    call();
    for (const file& f : round) EXPECT_EQ(f.removed, !exists(f.path)) << f.path;
    l_handles.clear();
    handles.clear();
    for (const file& f : round) DeleteFileA(f.path.c_str());
  }
}

TEST_P(Compress, ACallKilledTodayDoesNotBlockTheDaysArchive) {
  // What a kill during the day's first update leaves: its empty archive and its temporary file.
  ASSERT_TRUE(write_file(archive_, {}));
  ASSERT_TRUE(write_file(temp_, bytes(1 << 20, 'x')));
  copy("T:\\BACKUP\\C\\Data\\a.txt", "a");
  copy("T:\\BACKUP\\C\\b.txt", "b");
  EXPECT_EQ(2, call());
  EXPECT_FALSE(exists(temp_));
  EXPECT_EQ(kOnlyTheMark, names_in("T:\\BACKUP\\C"));
  std::vector<std::string> names;
  int status = -1;
  read_members(names, status);
  ASSERT_EQ(kZipOk, status);
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"C/Data/a.txt", "C/b.txt"}), names);
}

TEST_P(Compress, AnArchiveWhoseNewMembersDoNotReadBackDeletesNothing) {
  member m;
  m.name = "C/earlier.txt";
  m.data = text("earlier");
  const bytes earlier = build({m});
  ASSERT_TRUE(write_file(archive_, earlier));
  std::string long_text;
  while (long_text.size() < 50000) long_text += "a line of a backup copy that compresses well\r\n";
  copy("T:\\BACKUP\\C\\Data\\a.txt", long_text);
  copy("T:\\BACKUP\\C\\b.txt", "b");
  EXPECT_EQ(0, call(kRoot, flip_member_byte));
  EXPECT_EQ(read_file(archive_), earlier);
  EXPECT_FALSE(exists(temp_));
  EXPECT_TRUE(exists("T:\\BACKUP\\C\\Data\\a.txt"));
  EXPECT_TRUE(exists("T:\\BACKUP\\C\\b.txt"));

  // Undamaged, the same call archives both and deletes them.
  EXPECT_EQ(2, call());
  EXPECT_EQ(kOnlyTheMark, names_in("T:\\BACKUP\\C"));
  std::vector<std::string> names;
  int status = -1;
  read_members(names, status);
  ASSERT_EQ(kZipOk, status);
  EXPECT_EQ(3u, names.size());
}

TEST_P(Compress, AnArchiveThatCannotBeReplacedFailsTheCall) {
  copy("T:\\BACKUP\\C\\a.txt", "a");
  member m;
  m.name = "C/earlier.txt";
  m.data = text("earlier");
  const bytes earlier = build({m});
  ASSERT_TRUE(write_file(archive_, earlier));
  // Another program reads the archive and lets others read and write it, but not replace it.
  UniqueFile reader(CreateFileA(archive_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(reader.get(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(call(), 0);
  reader.reset();
  EXPECT_EQ(read_file(archive_), earlier);
  EXPECT_FALSE(exists(temp_));
  EXPECT_TRUE(exists("T:\\BACKUP\\C\\a.txt"));
}

TEST_P(Compress, CopiesTooLargeToDescribeAreKept) {
  copy("T:\\BACKUP\\C\\small.txt", "small");
  const char* big = "T:\\BACKUP\\C\\big.bin";
  UniqueFile f(CreateFileA(big, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_NE(f.get(), INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = 0x100000000LL;  // exactly 4 GiB, sparse on the Linux side
  ASSERT_TRUE(SetFilePointerEx(f.get(), size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(f.get()));
  f.reset();
  ASSERT_TRUE(set_write_time(big, filetime_of(old_)));

  EXPECT_EQ(call(), 1);
  EXPECT_FALSE(exists("T:\\BACKUP\\C\\small.txt"));
  EXPECT_TRUE(exists(big));
  std::vector<std::string> names;
  int status = -1;
  read_members(names, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(names, std::vector<std::string>{"C/small.txt"});
  DeleteFileA(big);
}

// Two calls a minute apart: at the pinned moments that end a day, the month or the year changes
// between them.
TEST_P(Compress, ACopyOfTheDayWaitsForTheFirstCallOfTheNextDayAndGoesIntoThatDaysArchive) {
  copy("T:\\BACKUP\\C\\a.txt", "a");
  EXPECT_EQ(call(), 1);
  copy("T:\\BACKUP\\C\\b.txt", "b", ticks_of(now_));
  const FILETIME later = filetime_of(ticks_of(now_) + 60 * 10000000ull);
  clock_pin(&later);
  const bool next_utc_day = ticks_of(later) - cutoff_ >= kTicksPerDay;
  const std::string later_archive = archive_of(kRoot, later);
  call();
  EXPECT_EQ(!next_utc_day, exists("T:\\BACKUP\\C\\b.txt"));
  auto members_of = [&](const std::string& path) {
    std::vector<std::string> names;
    UniqueHFile f(_lopen(path.c_str(), OF_READ));
    if (f.get() == HFILE_ERROR) return names;
    archive_directory dir{};
    EXPECT_EQ(kZipOk, read_archive(f.get(), dir)) << path;
    for (zip_entry* e = dir.members; e; e = e->next) names.push_back(e->name);
    free_directory(dir);
    return names;
  };
  using names = std::vector<std::string>;
  if (!next_utc_day) {
    EXPECT_EQ(names{"C/a.txt"}, members_of(archive_));
  } else if (later_archive == archive_) {  // a new UTC day that is still the same local day
    EXPECT_EQ((names{"C/a.txt", "C/b.txt"}), members_of(archive_));
  } else {
    EXPECT_EQ(names{"C/a.txt"}, members_of(archive_));
    EXPECT_EQ(names{"C/b.txt"}, members_of(later_archive));
  }
}

INSTANTIATE_TEST_SUITE_P(Pinned, Compress, ::testing::ValuesIn(kMoments), moment_name);

}  // namespace
