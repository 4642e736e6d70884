// Every stored version of a file, found in a real backup tree on the test drive, the archives read by a
// fake: the places, their order, version-like names of real files, damaged archives, the mapping from
// the backup tree back to the original path, and restoring, saving and the temporary copy.
#include "version_list.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine.h"
#include "handles.h"
#include "monitor_resources.h"
#include "unicode_text.h"
#include "backup_writer.h"
#include "version_names.h"
#include "version_restore.h"
#include "wide_path.h"

namespace {

std::wstring W(const std::string& text) { return WideFromAnsi(text); }
std::string A(const std::wstring& text) {
  std::string out;
  AnsiFromWide(text, &out);
  return out;
}
std::string ReadWide(const std::wstring& path) { return ReadTestFile(A(path)); }

// Takes local clock time and returns UTC, as file times are stored. Whole hours matter: they
// survive the two-second steps of DOS times, so the tests may compare times for equality.
FILETIME Time(int day, int hour = 12) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  FILETIME local, utc;
  SystemTimeToFileTime(&t, &local);
  LocalFileTimeToFileTime(&local, &utc);
  return utc;
}

// Packs the local time as archives store it, the date in the high word and the time in the low
// one. Noon on day 17 gives the date 23953 and the time 24576.
uint32_t DosTime(const FILETIME& utc) {
  FILETIME local;
  FileTimeToLocalFileTime(&utc, &local);
  WORD date = 0, time = 0;
  FileTimeToDosDateTime(&local, &date, &time);
  return (static_cast<uint32_t>(date) << 16) | time;
}

// A missing file gives a zero time, because the structure is cleared and the call's result is not
// looked at.
FILETIME WriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// Archives as a fake: members with their contents; a damaged archive fails after its listed members.
class FakeArchives : public ArchiveReader {
 public:
  struct Member {
    std::string name;
    std::string content;
    FILETIME written;
    std::wstring text = L"";  // the name's text where the code page lacks it (name then unused)
    bool exact = false;  // carries written exactly, as members with the NTFS time do
  };
  std::map<std::string, std::vector<Member>> archives;
  std::map<std::string, bool> damaged;
  bool rows = false;  // the listing gives each row and its name's text, as the library does

  bool List(const std::wstring& wideArchive, const std::function<bool(const ZipMemberInfo&)>& each) override {
    const std::string archive = A(wideArchive);
    uint32_t index = 0;
    for (const Member& m : archives[archive]) {
      ZipMemberInfo info{};
      if (m.name.size() < sizeof info.name) lstrcpynA(info.name, m.name.c_str(), sizeof info.name);
      info.index = index++;
      // As the library lists them: the whole text always, the record's fields only for a name that fits.
      const std::wstring text = m.text.empty() ? W(m.name) : m.text;
      if (rows && text.size() < 260) lstrcpynW(info.wide_name, text.c_str(), 260);
      if (rows) info.full_name = text.c_str();
      info.size = static_cast<uint32_t>(m.content.size());
      info.dos_time = DosTime(m.written);
      if (m.exact) info.write_time = (uint64_t{m.written.dwHighDateTime} << 32) | m.written.dwLowDateTime;
      info.method = 8;
      if (!each(info)) break;
    }
    return !damaged[archive];
  }
  bool Extract(const std::wstring& archive, const char* member, const std::wstring& target) override {
    // As the library does: the first member of the name, case ignored.
    for (const Member& m : archives[A(archive)])
      if (lstrcmpiA(m.name.c_str(), member) == 0) return Write(A(archive), m, target);
    return false;
  }
  bool ExtractRow(const std::wstring& archive, uint32_t row, const std::wstring& target) override {
    const std::vector<Member>& members = archives[A(archive)];
    return row < members.size() && Write(A(archive), members[row], target);
  }

 private:
  bool Write(const std::string& archive, const Member& m, const std::wstring& target) {
    if (damaged[archive]) return false;
    const std::wstring plain = WidePath(target).ForPlatform();
    HANDLE made = CreateFileW(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (made == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(made, m.content.data(), static_cast<DWORD>(m.content.size()), &written, nullptr);
    CloseHandle(made);
    UniqueFile f(CreateFileW(plain.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME local;
    FileTimeToLocalFileTime(&m.written, &local);
    WORD d, t;
    FileTimeToDosDateTime(&local, &d, &t);
    FILETIME back, utc;
    DosDateTimeToFileTime(d, t, &back);
    LocalFileTimeToFileTime(&back, &utc);
    SetFileTime(f.get(), nullptr, nullptr, &utc);
    return true;
  }
};

class VersionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    base_ = "T:\\" + name;
    Make(base_);
    source_ = base_ + "\\src";
    Make(source_);
    Make(source_ + "\\docs");
    root_ = base_ + "\\BACKUP";
    original_ = source_ + "\\docs\\report.txt";
    // "T\<test>\src\docs": the file's folder in the backup tree.
    relative_ = "T" + base_.substr(2) + "\\src\\docs";
    // Three versions are the current copy and two numbered ones, which is exactly what
    // MakeFiveVersions fills. One more backup therefore pushes out the oldest.
    HistoryCount = 3;
    DatedFolders = 0;
    // A manual-reset event that starts signaled stays so, however many waits it ends. It is
    // created once and kept for the later tests.
    if (!WorkerIdle) WorkerIdle = CreateEventA(nullptr, TRUE, TRUE, nullptr);  // no worker runs here
    SetBackupRoot(root_);
  }

  static void SetBackupRoot(const std::string& root) {
    BackupRoot = _strdup(root.c_str());
    BackupRootPath = WideFromAnsi(root);
    SetCurrentBackupFolder(root.c_str());
  }

  // Creates only the last level, so parents must be made first. An existing folder is no problem,
  // since the result is ignored.
  static void Make(const std::string& folder) { CreateDirectoryA(folder.c_str(), nullptr); }

  // Makes folder\relative\... below folder and a file there with content and time.
  void Copy(const std::string& folder, const std::string& name, const std::string& content, const FILETIME& t) {
    std::string path = folder;
    Make(path);
    std::string rest = relative_;
    size_t start = 0;
    // Makes one folder for each part of the relative path, four for "T\<test>\src\docs". The last
    // part has no backslash after it and ends at the string's end, which puts start past the size
    // and stops the loop.
    while (start <= rest.size()) {
      size_t end = rest.find('\\', start);
      if (end == std::string::npos) end = rest.size();
      path += "\\" + rest.substr(start, end - start);
      Make(path);
      start = end + 1;
    }
    Stamp(path + "\\" + name, content, t);
  }

  // The time is set after the content, since writing would replace it with the current time.
  static void Stamp(const std::string& path, const std::string& content, const FILETIME& t) {
    ASSERT_TRUE(WriteTestFile(path, content)) << path;
    UniqueFile f(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    SetFileTime(f.get(), nullptr, nullptr, &t);
  }

  // Members carry the path below the backup root, drive letter included, with the forward slashes
  // of zip archives: "T/<test>/src/docs/report.txt".
  std::string MemberName(const std::string& name) const {
    std::string m = relative_ + "\\" + name;
    for (char& c : m)
      if (c == '\\') c = '/';
    return m;
  }

  // The tree of the end-to-end case: a current copy, two numbered versions, a dated copy and a member
  // in yesterday's archive.
  void MakeFiveVersions() {
    // The original differs from its current copy in content and time, so a restore over it has
    // something to back up first.
    Stamp(original_, "now", Time(22, 9));
    Copy(root_, "report.txt", "current", Time(21, 18));
    Copy(root_, "report01.txt", "version 1", Time(21, 15));
    Copy(root_, "report02.txt", "version 2", Time(21, 10));
    // A dated folder stands beside the root, not in it: the root's name with month and day
    // appended, here BACKUP1219.
    Copy(root_ + "1219", "report.txt", "dated", Time(19));
    archive_ = root_ + "\\21.12.2026.zip";
    ASSERT_TRUE(WriteTestFile(archive_, "stands for an archive"));
    // The wanted member comes second, so a search that takes the first one is caught.
    archives_.archives[archive_] = {{MemberName("other.txt"), "other", Time(18)},
                                    {MemberName("report.txt"), "archived", Time(17)}};
  }

  std::string base_, source_, root_, original_, relative_, archive_;
  FakeArchives archives_;
};

TEST_F(VersionListTest, FindsEveryPlaceNewestFirst) {
  MakeFiveVersions();
  std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
  ASSERT_EQ(5u, found.size());
  struct Row {
    VersionPlace place;
    int number;
    uint64_t size;
  };
  const Row expected[] = {{VersionPlace::kCurrent, -1, 7},
                          {VersionPlace::kNumbered, 1, 9},
                          {VersionPlace::kNumbered, 2, 9},
                          {VersionPlace::kDated, -1, 5},
                          {VersionPlace::kArchived, -1, 8}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(expected[i].place, found[i].place) << "row " << i;
    EXPECT_EQ(expected[i].number, found[i].number) << "row " << i;
    EXPECT_EQ(expected[i].size, found[i].size) << "row " << i;
    EXPECT_TRUE(found[i].readable) << "row " << i;
  }
  EXPECT_EQ(L"BACKUP1219", found[3].dated);
  EXPECT_EQ(W(archive_), found[4].file);
  EXPECT_EQ(MemberName("report.txt"), found[4].member);
  FILETIME current = WriteTime(root_ + "\\" + relative_ + "\\report.txt");
  EXPECT_EQ(0, CompareFileTime(&current, &found[0].written));

  // A restored old version, backed up again, keeps its old time and is still the newest copy.
  Copy(root_, "report.txt", "restored", Time(1));
  found = FindVersions(W(root_), W(original_), archives_);
  ASSERT_EQ(5u, found.size());
  EXPECT_EQ(VersionPlace::kCurrent, found[0].place);
  EXPECT_EQ(1, found[1].number);
}

TEST_F(VersionListTest, AnArchivedVersionShowsItsExactTimeElseItsDosTime) {
  Stamp(original_, "now", Time(22, 9));
  // An odd second and a fraction: no DOS time holds it.
  FILETIME exact = Time(17);
  ULARGE_INTEGER ticks{{exact.dwLowDateTime, exact.dwHighDateTime}};
  ticks.QuadPart += 12345678;
  exact = {ticks.LowPart, ticks.HighPart};
  FILETIME older = Time(16);
  ticks = {{older.dwLowDateTime, older.dwHighDateTime}};
  ticks.QuadPart += 12345678;
  older = {ticks.LowPart, ticks.HighPart};
  const std::string newer = root_ + "\\17.12.2026.zip", earlier = root_ + "\\16.12.2026.zip";
  Make(root_);
  ASSERT_TRUE(WriteTestFile(newer, "stands for an archive"));
  ASSERT_TRUE(WriteTestFile(earlier, "stands for an archive"));
  archives_.archives[newer] = {{MemberName("report.txt"), "exact", exact, L"", true}};
  archives_.archives[earlier] = {{MemberName("report.txt"), "dos", older, L"", false}};
  const std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
  ASSERT_EQ(2u, found.size());
  EXPECT_EQ(0, CompareFileTime(&exact, &found[0].written)) << "the member's own time";
  FILETIME local, dos, dosUtc;
  WORD date, time;
  FileTimeToLocalFileTime(&older, &local);
  FileTimeToDosDateTime(&local, &date, &time);
  DosDateTimeToFileTime(date, time, &dos);
  LocalFileTimeToFileTime(&dos, &dosUtc);
  EXPECT_EQ(0, CompareFileTime(&dosUtc, &found[1].written)) << "without it, the DOS time";
}

TEST_F(VersionListTest, MembersOfOneNameEachRestoreTheirOwnBytes) {
  // A foreign archive may hold a name twice, in any case; each listed row is restored from its own member.
  Stamp(original_, "now", Time(22, 9));
  Copy(root_, "report.txt", "current", Time(21, 18));
  archive_ = root_ + "\\21.12.2026.zip";
  ASSERT_TRUE(WriteTestFile(archive_, "stands for an archive"));
  std::string upper = MemberName("report.txt");
  CharUpperA(&upper[0]);
  archives_.archives[archive_] = {{upper, "first", Time(18)}, {MemberName("report.txt"), "second", Time(17)}};
  archives_.rows = true;
  std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
  ASSERT_EQ(3u, found.size());
  const std::string target = base_ + "\\restored.txt";
  const char* expected[] = {"first", "second"};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(VersionPlace::kArchived, found[i + 1].place) << i;
    ASSERT_TRUE(WriteVersionTo(found[i + 1], W(target), archives_)) << i;
    EXPECT_EQ(expected[i], ReadTestFile(target)) << i;
  }
}

TEST_F(VersionListTest, AHistoryAboveTenListsTheHigherNumbers) {
  HistoryCount = 12;
  Copy(root_, "report.txt", "current", Time(21, 18));
  Copy(root_, "report011.txt", "version 11", Time(21, 10));
  std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
  ASSERT_EQ(2u, found.size());
  EXPECT_EQ(11, found[1].number);
}

TEST_F(VersionListTest, AVersionNameOfARealFileIsThatFilesCopyNotAVersion) {
  MakeFiveVersions();
  Stamp(source_ + "\\docs\\report01.txt", "a real file of that name", Time(20));
  std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
  ASSERT_EQ(4u, found.size());
  for (const StoredVersion& v : found) EXPECT_NE(1, v.number) << A(v.file);
}

TEST_F(VersionListTest, ADamagedArchiveGivesUnreadableRows) {
  MakeFiveVersions();
  archives_.damaged[archive_] = true;
  std::string broken = root_ + "\\20.12.2026.zip";
  ASSERT_TRUE(WriteTestFile(broken, "not an archive"));
  archives_.damaged[broken] = true;
  std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
  ASSERT_EQ(6u, found.size());
  int unreadable = 0;
  for (const StoredVersion& v : found) {
    if (v.place != VersionPlace::kArchived) continue;
    EXPECT_FALSE(v.readable) << A(v.file);
    ++unreadable;
    std::string target = base_ + "\\restored.txt";
    EXPECT_FALSE(WriteVersionTo(v, W(target), archives_));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str()));
    EXPECT_FALSE(RestoreVersion(v, W(original_), archives_));
    EXPECT_EQ("now", ReadTestFile(original_)) << "nothing restored from a damaged archive";
  }
  EXPECT_EQ(2, unreadable);
}

TEST_F(VersionListTest, NothingKeptGivesNoRows) {
  EXPECT_TRUE(FindVersions(W(root_), W(original_), archives_).empty());
  EXPECT_TRUE(FindVersions(W(root_), L"relative\\path.txt", archives_).empty());
  EXPECT_TRUE(FindVersions(L"", W(original_), archives_).empty());
}

// Files by wide path, in any length.
bool WriteWide(const std::wstring& path, const std::string& text) {
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
    CreateDirectoryW(WidePath(path.substr(0, at)).ForPlatform(kPlainFolderChars).c_str(), nullptr);
  UniqueFile file(
      CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string ReadLong(const std::wstring& path) {
  UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  if (!file) return "<missing>";
  std::string text(256, '\0');
  DWORD got = 0;
  ReadFile(file.get(), &text[0], static_cast<DWORD>(text.size()), &got, nullptr);
  text.resize(got);
  return text;
}

// Names of every script and paths past the plain limit, backed up by the writer: the list shows the
// copy and its version, and each restores its own content under the file's own name; what the restore
// replaces is backed up first.
TEST_F(VersionListTest, AnyNameAndAnyLengthIsListedAndRestored) {
  const std::wstring folder = W(source_);
  std::wstring deep = folder + L"\\";
  while (deep.size() < 900) deep += std::wstring(100, L'p') + L"\\";
  struct Case {
    const char* what;
    std::wstring path;
  } cases[] = {
      {"Latin-2", folder + L"\\\u017D\u00E1k \u0141\u00F3d\u017A.txt"},
      {"Cyrillic", folder + L"\\\u041F\u0440\u0438\u0432\u0435\u0442.txt"},
      {"Greek", folder + L"\\\u03A9mega.txt"},
      {"CJK", folder + L"\\\u5199\u771F\\\u65E5\u672C\u8A9E.txt"},
      {"emoji", folder + L"\\\U0001F600.txt"},
      {"combining marks", folder + L"\\e\u0301t\u00E9.txt"},
      {"259 characters", folder + L"\\" + std::wstring(259 - folder.size() - 5, L'a') + L".txt"},
      {"260 characters", folder + L"\\" + std::wstring(260 - folder.size() - 5, L'b') + L".txt"},
      {"261 characters", folder + L"\\" + std::wstring(261 - folder.size() - 5, L'c') + L".txt"},
      {"300 characters",
       folder + L"\\" + std::wstring(100, L'q') + L"\\" + std::wstring(300 - folder.size() - 106, L'd') + L".txt"},
      {"1000 characters", deep + std::wstring(1000 - deep.size() - 4, L'e') + L".txt"},
  };
  HistoryCount = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring target;
    ASSERT_TRUE(BackupPathOf(BackupRootPath, c.path, &target));
    for (const char* content : {"old", "new"}) {
      ASSERT_TRUE(WriteWide(c.path, content));
      ASSERT_EQ(0u, MakeBackupFolders(c.path, target));
      ASSERT_EQ(0u, BackupFile(c.path, target));
    }
    std::vector<StoredVersion> found = FindVersions(BackupRootPath, c.path, archives_);
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(target, found[0].file);
    EXPECT_EQ(1, found[1].number);
    ASSERT_TRUE(WriteWide(c.path, "changed since"));
    ASSERT_TRUE(RestoreVersion(found[1], c.path, archives_));
    EXPECT_EQ("old", ReadLong(c.path));
    found = FindVersions(BackupRootPath, c.path, archives_);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ("changed since", ReadLong(found[0].file)) << "what the restore replaced is the newest copy";
  }
}

// A member name too long for the listing's fields (a path of 300 characters, outside the code page) is
// found by its whole text and restored from its row.
TEST_F(VersionListTest, AnArchivedNameLongerThanTheRecordsFieldsIsListedAndRestored) {
  // Each part short enough for the host's file system (255 bytes of UTF-8 a name).
  const std::wstring folder = W(source_) + L"\\docs\\\u041F\u0430\u043F\u043A\u0430" + std::wstring(100, L'\u044F');
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring original = folder + L"\\" + std::wstring(300 - folder.size() - 5, L'n') + L".txt";
  ASSERT_EQ(300u, original.size());
  std::wstring member = W(relative_) + original.substr(W(source_).size() + 5);
  for (wchar_t& c : member)
    if (c == L'\\') c = L'/';
  Make(root_);
  archive_ = root_ + "\\21.12.2026.zip";
  ASSERT_TRUE(WriteTestFile(archive_, "stands for an archive"));
  archives_.archives[archive_] = {{"", "other", Time(18), L"T/other.txt"}, {"", "archived long", Time(17), member}};
  archives_.rows = true;
  std::vector<StoredVersion> found = FindVersions(W(root_), original, archives_);
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ(VersionPlace::kArchived, found[0].place);
  EXPECT_EQ(1, found[0].row);
  ASSERT_TRUE(RestoreVersion(found[0], original, archives_));
  EXPECT_EQ("archived long", ReadLong(original));
}

TEST(OriginalPathOf, MapsTheBackupTreeAndItsDatedFoldersBack) {
  struct Case {
    const char* chosen;
    const char* original;  // null: not in the tree
  };
  const Case cases[] = {
      {"T:\\BACKUP\\C\\Data\\report.doc", "C:\\Data\\report.doc"},
      {"t:\\backup\\c\\data\\report.doc", "c:\\data\\report.doc"},
      {"T:\\BACKUP1222\\D\\x.txt", "D:\\x.txt"},
      {"T:\\BACKUP\\C", nullptr},
      {"T:\\BACKUP\\C\\", nullptr},
      {"T:\\BACKUPS\\C\\x.txt", nullptr},
      {"T:\\BACKUP12\\C\\x.txt", nullptr},
      {"T:\\BACKUP\\CD\\x.txt", nullptr},
      {"C:\\Data\\report.doc", nullptr},
  };
  for (const Case& c : cases) {
    std::wstring original = L"untouched";
    bool ok = OriginalPathOf(L"T:\\BACKUP", W(c.chosen), original);
    EXPECT_EQ(c.original != nullptr, ok) << c.chosen;
    EXPECT_EQ(W(c.original ? c.original : "untouched"), original) << c.chosen;
  }
}

TEST_F(VersionListTest, RestoreOfAnArchivedVersionKeepsItsTimeAndBacksUpWhatItReplaces) {
  MakeFiveVersions();
  std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
  ASSERT_EQ(VersionPlace::kArchived, found.back().place);
  ASSERT_TRUE(RestoreVersion(found.back(), W(original_), archives_));
  EXPECT_EQ("archived", ReadTestFile(original_));
  FILETIME restored = WriteTime(original_);
  EXPECT_EQ(0, CompareFileTime(&found.back().written, &restored));

  // The content it replaced ("now", never backed up) is the newest version now. With three versions
  // kept the oldest numbered one leaves the numbered names; as this tree has no record of the versions
  // made (an earlier version wrote it), it is only likely a version and is kept under a name of its own.
  std::vector<StoredVersion> after = FindVersions(W(root_), W(original_), archives_);
  ASSERT_EQ(6u, after.size());
  EXPECT_EQ(3, after[3].number);
  EXPECT_EQ("version 2", ReadWide(after[3].file));
  EXPECT_EQ(VersionPlace::kCurrent, after[0].place);
  EXPECT_EQ("now", ReadWide(after[0].file));
  EXPECT_EQ(1, after[1].number) << "numbered versions follow the copy, whatever their times";
  EXPECT_EQ("current", ReadTestFile(root_ + "\\" + relative_ + "\\report01.txt"));
  EXPECT_FALSE(ListBusy.load());
}

// The version is read before the file it replaces is backed up: that backup renumbers the versions and
// replaces the current copy.
TEST_F(VersionListTest, RestoreOverAChangedFileBringsBackTheChosenContent) {
  struct Case {
    size_t row;
    const char* content;
  } cases[] = {{0, "current"}, {1, "version 1"}};
  for (const Case& c : cases) {
    MakeFiveVersions();  // the original holds "now", which no copy holds
    std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
    ASSERT_LT(c.row, found.size());
    ASSERT_EQ(c.content, ReadWide(found[c.row].file)) << "row " << c.row;
    ASSERT_TRUE(RestoreVersion(found[c.row], W(original_), archives_));
    EXPECT_EQ(c.content, ReadTestFile(original_)) << "row " << c.row;
    std::vector<StoredVersion> after = FindVersions(W(root_), W(original_), archives_);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ("now", ReadWide(after[0].file)) << "the replaced content is the newest copy";
  }
}

TEST_F(VersionListTest, RestoreOverAFileItsCopyHoldsAddsNoVersion) {
  MakeFiveVersions();
  Stamp(original_, "current", Time(21, 18));  // as backed up
  std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
  ASSERT_EQ(VersionPlace::kNumbered, found[2].place);
  ASSERT_TRUE(RestoreVersion(found[2], W(original_), archives_));
  EXPECT_EQ("version 2", ReadTestFile(original_));
  FILETIME restored = WriteTime(original_);
  EXPECT_EQ(0, CompareFileTime(&found[2].written, &restored));
  EXPECT_EQ(5u, FindVersions(W(root_), W(original_), archives_).size());
}

TEST_F(VersionListTest, RestoreOfAFileWhoseFolderIsGoneMakesTheFolder) {
  MakeFiveVersions();
  std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
  ASSERT_TRUE(DeleteFileA(original_.c_str()));
  ASSERT_TRUE(RemoveDirectoryA((source_ + "\\docs").c_str()));
  ASSERT_TRUE(RestoreVersion(found[3], W(original_), archives_));
  EXPECT_EQ("dated", ReadTestFile(original_));
}

TEST_F(VersionListTest, SaveAsAndTheTemporaryCopyLeaveTheOriginalAlone) {
  MakeFiveVersions();
  std::vector<StoredVersion> found = FindVersions(W(root_), W(original_), archives_);
  std::string elsewhere = base_ + "\\elsewhere.txt";
  ASSERT_TRUE(WriteVersionTo(found[3], W(elsewhere), archives_));
  EXPECT_EQ("dated", ReadTestFile(elsewhere));
  std::wstring temporary;
  ASSERT_TRUE(TemporaryCopyOf(found[4], W(original_), archives_, temporary));
  EXPECT_EQ("archived", ReadWide(temporary));
  EXPECT_NE(std::wstring::npos, temporary.find(L"\\Corvana\\report.txt")) << A(temporary);
  EXPECT_EQ("now", ReadTestFile(original_));
  EXPECT_FALSE(WriteVersionTo(found[0], W(base_ + "\\no-such-folder\\x.txt"), archives_));

  // At the root of a drive.
  std::string atRoot = "T:\\" + base_.substr(3) + "-saved.txt";
  ASSERT_TRUE(WriteVersionTo(found[1], W(atRoot), archives_));
  EXPECT_EQ("version 1", ReadTestFile(atRoot));
  DeleteFileA(atRoot.c_str());
}

}  // namespace
