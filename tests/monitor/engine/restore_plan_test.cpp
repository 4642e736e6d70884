// A folder as it was at a moment, from a backup tree built here: current copies, numbered versions by
// the record and by their names in a folder written before records, two dated folders and two archives
// (one damaged), read by a fake. A table of moments gives the expected source of every file.
#include "restore_plan.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "handles.h"
#include "unicode_text.h"
#include "backup_fixture.h"
#include "backup_writer.h"
#include "engine.h"
#include "version_record.h"

namespace {

FILETIME Day(int day, int hour = 12) {
  SYSTEMTIME t{};
  t.wYear = 2027;
  t.wMonth = 1;
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  FILETIME utc{};
  SystemTimeToFileTime(&t, &utc);
  return utc;
}

uint32_t DosTimeOf(const FILETIME& utc) {
  FILETIME local;
  FileTimeToLocalFileTime(&utc, &local);
  WORD date = 0, time = 0;
  FileTimeToDosDateTime(&local, &date, &time);
  return (static_cast<uint32_t>(date) << 16) | time;
}

void MakeFolders(const std::wstring& path) {
  for (size_t i = 3; i <= path.size(); ++i)
    if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
}

void WriteFile(const std::wstring& path, const std::string& text, const FILETIME& written) {
  MakeFolders(path.substr(0, path.rfind(L'\\')));
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(f.valid()) << Utf8FromWide(path);
  DWORD n = 0;
  ::WriteFile(f.get(), text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  SetFileTime(f.get(), nullptr, nullptr, &written);
}

class FakeArchives : public RestoreArchives {
 public:
  struct Member {
    std::wstring name;
    std::string content;
    FILETIME written;
    bool exact = false;  // carries written exactly, as members with the NTFS time do
  };
  std::map<std::wstring, std::vector<Member>> archives;
  std::map<std::wstring, size_t> damagedAfter;  // the listing fails after this many members
  int lists = 0;

  bool List(const std::wstring& archive, const std::function<bool(const ZipMemberInfo&)>& each) override {
    ++lists;
    const std::vector<Member>& members = archives[archive];
    const auto damaged = damagedAfter.find(archive);
    for (size_t i = 0; i < members.size(); ++i) {
      if (damaged != damagedAfter.end() && i >= damaged->second) return false;
      ZipMemberInfo info{};
      info.index = static_cast<uint32_t>(i);
      lstrcpynW(info.wide_name, members[i].name.c_str(), 260);
      info.size = static_cast<uint32_t>(members[i].content.size());
      info.dos_time = DosTimeOf(members[i].written);
      if (members[i].exact)
        info.write_time = (uint64_t{members[i].written.dwHighDateTime} << 32) | members[i].written.dwLowDateTime;
      info.method = 8;
      if (!each(info)) break;
    }
    return damaged == damagedAfter.end();
  }
  int ExtractRow(const std::wstring& archive, uint32_t row, const std::wstring& target) override {
    const std::vector<Member>& members = archives[archive];
    if (row >= members.size()) return kZipNotFound;
    WriteFile(target, members[row].content, members[row].written);
    return kZipOk;
  }
};

std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// "current a.txt", "numbered 2 a02.txt", "dated BACKUP0103 b.txt", "archived 1.1.2027.zip #3".
std::string Describe(const RestoreSource& s) {
  switch (s.place) {
    case RestorePlace::kCurrent:
      return "current " + Utf8FromWide(FileNameOf(s.file));
    case RestorePlace::kNumbered:
      return "numbered " + std::to_string(s.number) + " " + Utf8FromWide(FileNameOf(s.file));
    case RestorePlace::kDated:
      return "dated " + Utf8FromWide(s.dated) + " " + Utf8FromWide(FileNameOf(s.file));
    case RestorePlace::kArchived:
      return "archived " + Utf8FromWide(FileNameOf(s.file)) + " #" + std::to_string(s.row);
  }
  return "?";
}

class RestorePlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    base_ = L"T:\\plan_" + WideFromUtf8(name);
    root_ = base_ + L"\\BACKUP";
    folder_ = base_ + L"\\src\\docs";
    // The chosen folder's place below a backup tree, and its archive members' prefix.
    below_ = L"T" + base_.substr(2) + L"\\src\\docs";
    MakeFolders(folder_);
  }

  std::wstring Live(const std::wstring& relative) const { return root_ + L"\\" + below_ + L"\\" + relative; }
  std::wstring Dated(const std::wstring& day, const std::wstring& relative) const {
    return root_ + day + L"\\" + below_ + L"\\" + relative;
  }
  std::wstring Member(const std::wstring& relative) const { return below_ + L"\\" + relative; }

  void Record(const std::wstring& folder,
              const std::vector<std::pair<std::wstring, std::pair<std::wstring, int>>>& entries) {
    VersionRecord record;
    record.Load(folder);
    for (const auto& e : entries) record.Set(e.first, e.second.first, e.second.second);
    ASSERT_TRUE(record.Save());
  }

  // The history every test of the table uses.
  void BuildHistory() {
    // a.txt: the current copy of day 5, versions 1 and 2 by the record, version 3 archived.
    WriteFile(Live(L"a.txt"), "a5", Day(5));
    WriteFile(Live(L"a01.txt"), "a4", Day(4));
    WriteFile(Live(L"a02.txt"), "a3", Day(3));
    Record(Live(L""), {{L"a01.txt", {L"a.txt", 1}}, {L"a02.txt", {L"a.txt", 2}}, {L"a03.txt", {L"a.txt", 3}}});
    // b.txt: deleted from the live tree, kept in two dated folders.
    WriteFile(Dated(L"0102", L"b.txt"), "b2", Day(2));
    WriteFile(Dated(L"0103", L"b.txt"), "b3", Day(3));
    // old\: a folder written before records: d01 is d's version; e01 stands alone; f01 is a real file.
    WriteFile(Live(L"old\\d.txt"), "d5", Day(5));
    WriteFile(Live(L"old\\d01.txt"), "d4", Day(4));
    WriteFile(Live(L"old\\e01.txt"), "e5", Day(5));
    WriteFile(Live(L"old\\f.txt"), "f5", Day(5));
    WriteFile(Live(L"old\\f01.txt"), "f01", Day(5, 13));
    WriteFile(folder_ + L"\\old\\f01.txt", "f01", Day(5, 13));
    // Archives: a03 and sub\c.txt, and in a folder with no live record nr\g.txt with its version 1.
    archives_.archives[root_ + L"\\1.1.2027.zip"] = {{Member(L"a03.txt"), "a1", Day(1)},
                                                     {Member(L"nr\\g01.txt"), "g1", Day(1)}};
    archives_.archives[root_ + L"\\2.1.2027.zip"] = {{Member(L"sub\\c.txt"), "c2", Day(2)},
                                                     {Member(L"nr\\g.txt"), "g2", Day(2)},
                                                     {L"T\\elsewhere\\x.txt", "x", Day(2)}};
    WriteFile(root_ + L"\\1.1.2027.zip", "", Day(1));
    WriteFile(root_ + L"\\2.1.2027.zip", "", Day(2));
  }

  std::map<std::string, std::string> Planned(const RestoreCatalog& catalog, const FILETIME* at) {
    std::map<std::string, std::string> out;
    for (const PlannedFile& f : PlanRestore(catalog, at).files) out[Utf8FromWide(f.relative)] = Describe(f.source);
    return out;
  }

  std::wstring base_, root_, folder_, below_;
  FakeArchives archives_;
};

TEST_F(RestorePlanTest, EachMomentTakesTheNewestVersionAtOrBeforeIt) {
  BuildHistory();
  RestoreCatalog catalog;
  ASSERT_TRUE(BuildRestoreCatalog(root_, folder_, RestoreVersionsLooked(3), archives_, &catalog));
  EXPECT_EQ(2, archives_.lists) << "each archive is listed once for the whole folder";
  using Files = std::map<std::string, std::string>;
  struct Case {
    const char* moment;
    FILETIME at;
    Files expected;
  };
  const Case cases[] = {
      {"before everything", Day(1, 6), {}},
      {"day 1", Day(1, 18), {{"a.txt", "archived 1.1.2027.zip #0"}, {"nr\\g.txt", "archived 1.1.2027.zip #1"}}},
      {"day 2",
       Day(2, 18),
       {{"a.txt", "archived 1.1.2027.zip #0"},
        {"b.txt", "dated BACKUP0102 b.txt"},
        {"nr\\g.txt", "archived 2.1.2027.zip #1"},
        {"sub\\c.txt", "archived 2.1.2027.zip #0"}}},
      {"day 3",
       Day(3, 18),
       {{"a.txt", "numbered 2 a02.txt"},
        {"b.txt", "dated BACKUP0103 b.txt"},
        {"nr\\g.txt", "archived 2.1.2027.zip #1"},
        {"sub\\c.txt", "archived 2.1.2027.zip #0"}}},
      {"day 4",
       Day(4, 18),
       {{"a.txt", "numbered 1 a01.txt"},
        {"b.txt", "dated BACKUP0103 b.txt"},
        {"nr\\g.txt", "archived 2.1.2027.zip #1"},
        {"old\\d.txt", "numbered 1 d01.txt"},
        {"sub\\c.txt", "archived 2.1.2027.zip #0"}}},
      {"day 5, before f01 was written",
       Day(5, 12),
       {{"a.txt", "current a.txt"},
        {"b.txt", "dated BACKUP0103 b.txt"},
        {"nr\\g.txt", "archived 2.1.2027.zip #1"},
        {"old\\d.txt", "current d.txt"},
        {"old\\e01.txt", "current e01.txt"},
        {"old\\f.txt", "current f.txt"},
        {"sub\\c.txt", "archived 2.1.2027.zip #0"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Planned(catalog, &c.at)) << c.moment;

  Files newest = Planned(catalog, &cases[5].at);
  newest["old\\f01.txt"] = "current f01.txt";
  EXPECT_EQ(newest, Planned(catalog, nullptr)) << "no moment: the newest state";
}

FILETIME Plus(const FILETIME& t, uint64_t ticks) {
  ULARGE_INTEGER v{{t.dwLowDateTime, t.dwHighDateTime}};
  v.QuadPart += ticks;
  return FILETIME{v.LowPart, v.HighPart};
}

TEST_F(RestorePlanTest, AMemberWithItsExactTimeIsTakenByItElseByItsDosTime) {
  // Both written 1.5 s after noon; their DOS time says noon.
  const FILETIME written = Plus(Day(2), 15000000);
  archives_.archives[root_ + L"\\2.1.2027.zip"] = {{Member(L"exact.txt"), "e", written, true},
                                                   {Member(L"dos.txt"), "d", written, false}};
  WriteFile(root_ + L"\\2.1.2027.zip", "", Day(2));
  RestoreCatalog catalog;
  ASSERT_TRUE(BuildRestoreCatalog(root_, folder_, RestoreVersionsLooked(3), archives_, &catalog));
  const FILETIME atOneSecond = Plus(Day(2), 10000000);
  EXPECT_EQ((std::map<std::string, std::string>{{"dos.txt", "archived 2.1.2027.zip #1"}}),
            Planned(catalog, &atOneSecond))
      << "the exact member was written after the moment";
  const RestorePlan plan = PlanRestore(catalog, nullptr);
  ASSERT_EQ(2u, plan.files.size());
  for (const PlannedFile& f : plan.files) {
    const FILETIME expected = f.relative == L"exact.txt" ? written : Day(2);
    EXPECT_EQ(0, CompareFileTime(&expected, &f.source.written)) << Utf8FromWide(f.relative);
  }
}

TEST_F(RestorePlanTest, CountsAndMomentsOfAPlan) {
  BuildHistory();
  RestoreCatalog catalog;
  ASSERT_TRUE(BuildRestoreCatalog(root_, folder_, RestoreVersionsLooked(3), archives_, &catalog));
  const FILETIME at = Day(2, 18);
  const RestorePlan plan = PlanRestore(catalog, &at);
  EXPECT_EQ(4u, plan.files.size());
  EXPECT_EQ(8u, plan.bytes) << "a1 b2 g2 c2";
  const std::vector<FILETIME> moments = RestoreMoments(catalog);
  ASSERT_FALSE(moments.empty());
  const FILETIME newest = Day(5, 13);
  EXPECT_EQ(0, CompareFileTime(&newest, &moments.front())) << "newest first";
  for (size_t i = 1; i < moments.size(); ++i) EXPECT_LT(CompareFileTime(&moments[i], &moments[i - 1]), 0);
}

TEST_F(RestorePlanTest, AWholeDriveAndAFolderInsideShareTheRules) {
  BuildHistory();
  RestoreCatalog drive;
  ASSERT_TRUE(BuildRestoreCatalog(root_, L"T:\\", RestoreVersionsLooked(3), archives_, &drive));
  std::map<std::string, std::string> files;
  for (const PlannedFile& f : PlanRestore(drive, nullptr).files) files[Utf8FromWide(f.relative)] = Describe(f.source);
  const std::string prefix = Utf8FromWide(base_.substr(3)) + "\\src\\docs\\";
  EXPECT_EQ("current a.txt", files[prefix + "a.txt"]);
  EXPECT_EQ("archived 2.1.2027.zip #0", files[prefix + "sub\\c.txt"]);
  EXPECT_EQ("archived 2.1.2027.zip #2", files["elsewhere\\x.txt"]);
}

TEST_F(RestorePlanTest, AnArchiveThatBreaksOffIsNamedAndWhatItGaveIsKept) {
  BuildHistory();
  archives_.damagedAfter[root_ + L"\\2.1.2027.zip"] = 1;
  RestoreCatalog catalog;
  ASSERT_TRUE(BuildRestoreCatalog(root_, folder_, RestoreVersionsLooked(3), archives_, &catalog));
  ASSERT_EQ(1u, catalog.unreadable.size());
  EXPECT_EQ(root_ + L"\\2.1.2027.zip", catalog.unreadable[0]);
  const FILETIME at = Day(2, 18);
  EXPECT_EQ("archived 2.1.2027.zip #0", Planned(catalog, &at)["sub\\c.txt"]) << "listed before the damage";
}

TEST_F(RestorePlanTest, TheNewestStateIsTheNewestCopyNeverANumberedVersion) {
  // h.txt: copied into a dated folder after the root's copy (dated folders switched on later).
  WriteFile(Live(L"h.txt"), "h2", Day(2));
  WriteFile(Dated(L"0103", L"h.txt"), "h3", Day(3));
  // r.txt: an old version restored by hand is the copy now; its numbered version is newer.
  WriteFile(Live(L"r.txt"), "r1", Day(1));
  WriteFile(Live(L"r01.txt"), "r4", Day(4));
  Record(Live(L""), {{L"r01.txt", {L"r.txt", 1}}});
  // Names that look almost like versions, from an archive without a record.
  archives_.archives[root_ + L"\\4.1.2027.zip"] = {{Member(L"nr\\x0y.txt"), "x", Day(1)},
                                                   {Member(L"nr\\z0.txt"), "z", Day(1)}};
  WriteFile(root_ + L"\\4.1.2027.zip", "", Day(1));
  RestoreCatalog catalog;
  ASSERT_TRUE(BuildRestoreCatalog(root_, folder_, RestoreVersionsLooked(3), archives_, &catalog));
  auto newest = Planned(catalog, nullptr);
  EXPECT_EQ("dated BACKUP0103 h.txt", newest["h.txt"]);
  EXPECT_EQ("current r.txt", newest["r.txt"]);
  EXPECT_EQ("archived 4.1.2027.zip #0", newest["nr\\x0y.txt"]);
  EXPECT_EQ("archived 4.1.2027.zip #1", newest["nr\\z0.txt"]);
  const FILETIME day4 = Day(4, 18);
  EXPECT_EQ("numbered 1 r01.txt", Planned(catalog, &day4)["r.txt"]) << "at a moment, by the time written";
}

TEST(RestorePlanPlaces, TheBackupTreeIsNoPlaceToRestoreTo) {
  struct Case {
    const wchar_t* path;
    bool inside;
  };
  const Case cases[] = {{L"T:\\BACKUP", true},        {L"t:\\backup\\T\\docs", true}, {L"T:\\BACKUP0103", true},
                        {L"T:\\BACKUP0103\\x", true}, {L"T:\\BACKUPS", false},        {L"T:\\BACKUP01", false},
                        {L"T:\\BACKUP01034", false},  {L"T:\\BACK", false},           {L"U:\\BACKUP", false}};
  for (const Case& c : cases) EXPECT_EQ(c.inside, InsideBackupTree(L"T:\\BACKUP", c.path)) << Utf8FromWide(c.path);
}

TEST_F(RestorePlanTest, AFolderThatIsNoPathOnADriveHasNoCatalog) {
  RestoreCatalog catalog;
  for (const wchar_t* folder : {L"", L"docs", L"\\\\srv\\share", L"T:docs", L"T:\\a\\..\\..\\b"})
    EXPECT_FALSE(BuildRestoreCatalog(root_, folder, 10, archives_, &catalog)) << Utf8FromWide(folder);
  EXPECT_FALSE(BuildRestoreCatalog(L"", folder_, 10, archives_, &catalog));
}

// The real writer keeps the history over four days: report.txt changes every day, report01.txt is a
// real file of a version's name, notes.txt is deleted after its first day. Each moment gives back the
// content of that day, as the writer's own records say whose each name is.
TEST(RestorePlanWriterTest, TheWritersHistoryComesBackDayByDay) {
  std::string source, backup;
  fixture::FreshTestFolders(source, backup);
  HistoryCount = 5;
  DatedFolders = 0;
  if (!WorkerIdle) WorkerIdle = CreateEventA(nullptr, TRUE, TRUE, nullptr);  // no worker runs here
  auto backUp = [&](const std::string& name, const std::string& text, const FILETIME& written) {
    const std::string file = source + "\\" + name;
    ASSERT_TRUE(fixture::MakeFile(file, text));
    {
      UniqueFile f(CreateFileA(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      SetFileTime(f.get(), nullptr, nullptr, &written);
    }
    char target[kPathBytes];
    ASSERT_TRUE(BackupPathOf(BackupRoot, file.c_str(), target));
    ASSERT_EQ(0u, MakeBackupFolders(file.c_str(), target)) << name;
    ASSERT_EQ(0u, BackupFile(file.c_str(), target)) << name;
  };
  for (int d = 1; d <= 4; ++d) backUp("report.txt", "report of day " + std::to_string(d), Day(d));
  backUp("report01.txt", "a file of its own", Day(2));
  backUp("notes.txt", "notes of day 1", Day(1));
  DeleteFileA((source + "\\notes.txt").c_str());
  DeleteFileA((source + "\\report.txt").c_str());  // the disk died: nothing there to ask

  const std::wstring folder = WideFromAnsi(source);
  const std::wstring root = WideFromAnsi(BackupRoot);
  FakeArchives none;
  RestoreCatalog catalog;
  ASSERT_TRUE(BuildRestoreCatalog(root, folder, RestoreVersionsLooked(HistoryCount), none, &catalog));
  auto contents = [&](const FILETIME* at) {
    std::map<std::string, std::string> out;
    for (const PlannedFile& f : PlanRestore(catalog, at).files) {
      UniqueFile file(
          CreateFileW(f.source.file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
      char text[64];
      DWORD n = 0;
      ReadFile(file.get(), text, sizeof text, &n, nullptr);
      out[Utf8FromWide(f.relative)] = std::string(text, n);
    }
    return out;
  };
  using Files = std::map<std::string, std::string>;
  const FILETIME day1 = Day(1, 18), day2 = Day(2, 18), day3 = Day(3, 18);
  EXPECT_EQ((Files{{"notes.txt", "notes of day 1"}, {"report.txt", "report of day 1"}}), contents(&day1));
  EXPECT_EQ(
      (Files{
          {"notes.txt", "notes of day 1"}, {"report.txt", "report of day 2"}, {"report01.txt", "a file of its own"}}),
      contents(&day2));
  EXPECT_EQ("report of day 3", contents(&day3)["report.txt"]);
  EXPECT_EQ("report of day 4", contents(nullptr)["report.txt"]);
  HistoryCount = 0;
}

}  // namespace
