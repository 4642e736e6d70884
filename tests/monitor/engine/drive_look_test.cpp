#include "drive_look.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "look_fixture.h"

namespace {

const std::wstring kDrive = L"U:";
const std::wstring kRecordFolder = L"T:\\DriveLook";
const std::wstring kOutside = L"T:\\Outside";

std::wstring U(const std::wstring& relative) { return kDrive + L"\\" + relative; }

// The scope of these tests: all but the folder Skip and the files ending in .tmp.
bool InScope(const std::wstring& path, LookItem item) {
  if (item == LookItem::kFolder) return !SamePathIgnoringCase(path, U(L"Skip"));
  return path.size() < 4 || !SamePathIgnoringCase(path.substr(path.size() - 4), L".tmp");
}

constexpr uint64_t kYear = 365 * kTicksPerDay;

class DriveLook : public ::testing::Test {
 protected:
  void SetUp() override {
    look::RemoveTree(kRecordFolder);
    look::RemoveTree(kOutside);
    look::MakeFolders(kRecordFolder);
    ClearDrive();
  }

  static void ClearDrive() {
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileW(L"U:\\*", &found));
    if (!search) return;
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        look::RemoveTree(U(name));
      } else {
        DeleteFileW(U(name).c_str());
      }
    } while (FindNextFileW(search.get(), &found));
  }

  static void MakeBaseTree() {
    for (const wchar_t* file : {L"Docs\\a.txt", L"Docs\\b.txt", L"Docs\\Sub\\c.txt", L"Photos\\p1.jpg",
                                L"Photos\\p2.jpg", L"Skip\\s.txt", L"Docs\\junk.tmp", L"top.txt"}) {
      ASSERT_TRUE(look::WriteFileText(U(file), "content of " + Utf8FromWide(file))) << Utf8FromWide(file);
    }
    ASSERT_TRUE(look::WriteFileText(U(L"Docs\\future.txt"), "from a clock that was ahead"));
    const uint64_t ahead = look::NowTicks() + kYear;
    ASSERT_TRUE(look::SetTimes(U(L"Docs\\future.txt"), &ahead, nullptr));
  }

  LookResult Look(look::CollectingSink& sink, const std::wstring& root = L"U:\\") {
    return LookAndRecord(root, record_, InScope, sink, look::NowTicks());
  }

  const std::wstring record_ = DriveRecordPath(kRecordFolder, L'U');
};

TEST_F(DriveLook, HandsOverWhatIsNewOrChangedByAnyRouteAndWithAnyTime) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::set<std::wstring> expected;
  } cases[] = {
      {"nothing changed", [] {}, {}},
      {"a copy with its time kept",
       [] { ASSERT_TRUE(CopyFileW(U(L"Docs\\a.txt").c_str(), U(L"Docs\\a copy.txt").c_str(), TRUE)); },
       {U(L"Docs\\a copy.txt")}},
      {"touched to an old date",
       [] {
         const uint64_t old = look::NowTicks() - 20 * kYear;
         ASSERT_TRUE(look::SetTimes(U(L"Docs\\b.txt"), &old, nullptr));
       },
       {U(L"Docs\\b.txt")}},
      {"a file dated in the future, then edited",
       [] { ASSERT_TRUE(look::WriteFileText(U(L"Docs\\future.txt"), "edited now")); },
       {U(L"Docs\\future.txt")}},
      {"edited, its last-write time put back",
       [] {
         const uint64_t written = look::WrittenTicks(U(L"Docs\\a.txt"));
         ASSERT_TRUE(look::WriteFileText(U(L"Docs\\a.txt"), "other content, longer than before"));
         ASSERT_TRUE(look::SetTimes(U(L"Docs\\a.txt"), &written, nullptr));
       },
       {U(L"Docs\\a.txt")}},
      // No case of a creation time alone: Wine reports the last-write time as the creation time and
      // ignores a new one. The comparison's tests hold that field.
      {"a renamed folder's files",
       [] { ASSERT_TRUE(MoveFileW(U(L"Photos").c_str(), U(L"Pictures").c_str())); },
       {U(L"Pictures\\p1.jpg"), U(L"Pictures\\p2.jpg")}},
      {"a file moved in from another drive with an old time",
       [] {
         ASSERT_TRUE(look::WriteFileText(kOutside + L"\\old.txt", "made elsewhere long ago"));
         const uint64_t old = look::NowTicks() - 3 * kYear;
         ASSERT_TRUE(look::SetTimes(kOutside + L"\\old.txt", &old, &old));
         ASSERT_TRUE(
             MoveFileExW((kOutside + L"\\old.txt").c_str(), U(L"Docs\\Sub\\old.txt").c_str(), MOVEFILE_COPY_ALLOWED));
       },
       {U(L"Docs\\Sub\\old.txt")}},
      {"files unpacked with their old times into a new folder",
       [] {
         const uint64_t old = look::NowTicks() - 2 * kYear;
         for (const wchar_t* f : {L"Docs\\New\\x.txt", L"Docs\\New\\Deeper\\y.txt"}) {
           ASSERT_TRUE(look::WriteFileText(U(f), "unpacked"));
           ASSERT_TRUE(look::SetTimes(U(f), &old, &old));
         }
       },
       {U(L"Docs\\New\\x.txt"), U(L"Docs\\New\\Deeper\\y.txt")}},
      {"a deleted file", [] { ASSERT_TRUE(DeleteFileW(U(L"Docs\\b.txt").c_str())); }, {}},
      {"changes out of scope",
       [] {
         ASSERT_TRUE(look::WriteFileText(U(L"Skip\\s.txt"), "changed in an excluded folder"));
         ASSERT_TRUE(look::WriteFileText(U(L"Docs\\junk.tmp"), "an excluded file changed"));
         ASSERT_TRUE(look::WriteFileText(U(L"Skip\\new.txt"), "new in an excluded folder"));
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDrive();
    DeleteFileW(record_.c_str());
    MakeBaseTree();
    look::CollectingSink first;
    const LookResult made = Look(first);
    ASSERT_TRUE(made.complete && made.recordMade);
    EXPECT_TRUE(first.changed.empty()) << "a first look hands over nothing:" << look::Describe(first.changed);
    EXPECT_EQ(7u, made.filesMet) << "the files in scope";
    ASSERT_EQ(1u, made.notes.size());
    EXPECT_EQ(LookNoteKind::kFirstLook, made.notes[0].kind);
    EXPECT_EQ(7u, made.notes[0].count);

    c.change();
    look::CollectingSink second;
    const LookResult looked = Look(second);
    EXPECT_TRUE(looked.complete && looked.recordMade);
    EXPECT_EQ(c.expected, second.changed) << "handed over:" << look::Describe(second.changed);
    EXPECT_EQ(c.expected.size(), looked.changed);
    EXPECT_TRUE(looked.notes.empty());
    EXPECT_EQ(looked.filesMet, looked.recordFiles) << "the new record holds the files met, and no others";

    look::CollectingSink third;
    Look(third);
    EXPECT_TRUE(third.changed.empty()) << "the look after hands over nothing:" << look::Describe(third.changed);
  }
}

TEST_F(DriveLook, ARecordThatCannotServeIsReplacedAndNothingIsHandedOver) {
  auto damageHeader = [this] {
    UniqueFile f(CreateFileW(record_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    SetFilePointer(f.get(), 30, nullptr, FILE_BEGIN);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(f.get(), "xx", 2, &n, nullptr));
  };
  auto truncateToHeader = [this] {
    UniqueFile f(CreateFileW(record_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    SetFilePointer(f.get(), static_cast<LONG>(kRecordHeaderBytes), nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(f.get()));
  };
  auto remove = [this] { ASSERT_TRUE(DeleteFileW(record_.c_str())); };
  struct Case {
    const char* what;
    std::function<void()> damage;
    LookNoteKind note;
  } cases[] = {
      {"missing", remove, LookNoteKind::kFirstLook},
      {"damaged", damageHeader, LookNoteKind::kRecordDamaged},
      {"truncated", truncateToHeader, LookNoteKind::kRecordPartlyLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDrive();
    DeleteFileW(record_.c_str());
    MakeBaseTree();
    look::CollectingSink first;
    ASSERT_TRUE(Look(first).recordMade);
    c.damage();
    ASSERT_TRUE(look::WriteFileText(U(L"Docs\\a.txt"), "changed while the record could not serve"));
    look::CollectingSink second;
    const LookResult looked = Look(second);
    EXPECT_TRUE(second.changed.empty()) << look::Describe(second.changed);
    ASSERT_EQ(1u, looked.notes.size());
    EXPECT_EQ(c.note, looked.notes[0].kind);
    EXPECT_EQ(7u, looked.notes[0].count) << "files that could not be judged";
    EXPECT_EQ(7u, looked.unjudged);
    EXPECT_EQ(kDrive, looked.notes[0].path);
    ASSERT_TRUE(looked.recordMade);
    // The new record serves the next look.
    const RecordLoad reread = LoadDriveRecord(record_, look::NowTicks());
    EXPECT_EQ(RecordCondition::kWhole, reread.condition);
    ASSERT_TRUE(look::WriteFileText(U(L"Docs\\b.txt"), "changed after"));
    look::CollectingSink third;
    EXPECT_TRUE(Look(third).notes.empty());
    EXPECT_EQ(std::set<std::wstring>{U(L"Docs\\b.txt")}, third.changed) << look::Describe(third.changed);
  }
}

// A clock that was ahead, or was set back, leaves a record from the future: its keys hold no time, so
// it still serves, and the look says so.
TEST_F(DriveLook, ARecordFromTheFutureStillServes) {
  ClearDrive();
  DeleteFileW(record_.c_str());
  MakeBaseTree();
  look::CollectingSink first;
  ASSERT_TRUE(Look(first).recordMade);
  const uint64_t ahead = look::NowTicks() + kTicksPerDay;
  RecordLoad load = LoadDriveRecord(record_, look::NowTicks());
  ASSERT_EQ(RecordCondition::kWhole, load.condition);
  ASSERT_EQ(0u, SaveDriveRecord(record_, DriveRecord(load.record.keys(), ahead)));
  ASSERT_TRUE(look::WriteFileText(U(L"Docs\\a.txt"), "changed while the clock was ahead"));
  look::CollectingSink second;
  const LookResult looked = Look(second);
  EXPECT_EQ(std::set<std::wstring>{U(L"Docs\\a.txt")}, second.changed) << look::Describe(second.changed);
  ASSERT_EQ(1u, looked.notes.size());
  EXPECT_EQ(LookNoteKind::kRecordFromFuture, looked.notes[0].kind);
  EXPECT_EQ(ahead, looked.notes[0].detail);
  EXPECT_EQ(0u, looked.unjudged);
  ASSERT_TRUE(looked.recordMade);
  EXPECT_EQ(RecordCondition::kWhole, LoadDriveRecord(record_, look::NowTicks()).condition)
      << "the new record is of now";
}

TEST_F(DriveLook, LongAndUnicodePathsAreWalkedAndHandedOverAsTheyAre) {
  std::wstring deep = U(L"Ünïcødé 日本語");
  while (deep.size() < 300) deep += L"\\Ordner mit langem Namen " + std::to_wstring(deep.size());
  const std::vector<std::wstring> files = {deep + L"\\Größe.txt", deep + L"\\emoji \U0001F600.txt",
                                           U(L"Ünïcødé 日本語\\ΑΒΓ.doc"), U(L"\u0645\u0644\u0641.txt")};
  for (const std::wstring& f : files) ASSERT_TRUE(look::WriteFileText(f, "x")) << Utf8FromWide(f);
  look::CollectingSink first;
  const LookResult made = Look(first);
  ASSERT_TRUE(made.recordMade);
  EXPECT_EQ(4u, made.filesMet);
  EXPECT_EQ(1u, made.notes.size()) << "only the first look's note: every folder could be read";
  ASSERT_GT(files[0].size(), kPlainPathChars);
  for (const std::wstring& f : files) ASSERT_TRUE(look::WriteFileText(f, "changed, " + Utf8FromWide(f)));
  look::CollectingSink second;
  Look(second);
  EXPECT_EQ(std::set<std::wstring>(files.begin(), files.end()), second.changed) << look::Describe(second.changed);
  look::CollectingSink third;
  Look(third);
  EXPECT_TRUE(third.changed.empty()) << look::Describe(third.changed);
}

TEST_F(DriveLook, AFolderLookKeepsTheRestOfTheDrivesRecord) {
  MakeBaseTree();
  look::CollectingSink first;
  ASSERT_TRUE(Look(first).recordMade);
  ASSERT_TRUE(look::WriteFileText(U(L"Docs\\Sub\\c.txt"), "changed inside"));
  ASSERT_TRUE(look::WriteFileText(U(L"Photos\\p1.jpg"), "changed outside"));
  look::CollectingSink folder;
  const LookResult inside = Look(folder, L"u:\\docs\\");
  EXPECT_TRUE(inside.recordMade);
  EXPECT_EQ(std::set<std::wstring>{L"u:\\docs\\Sub\\c.txt"}, folder.changed) << look::Describe(folder.changed);
  look::CollectingSink drive;
  Look(drive);
  EXPECT_EQ(std::set<std::wstring>{U(L"Photos\\p1.jpg")}, drive.changed)
      << "the drive's other files were kept, the folder's new state recorded:" << look::Describe(drive.changed);
  // Without a record of the drive a folder alone is no record.
  DeleteFileW(record_.c_str());
  look::CollectingSink alone;
  EXPECT_FALSE(Look(alone, U(L"Docs")).recordMade);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(record_.c_str()));
}

TEST_F(DriveLook, AStoppedLookOrAMissingRootLeavesTheRecordAsItWas) {
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(look::WriteFileText(U(L"Many\\f" + std::to_wstring(i)), "x"));
  look::CollectingSink first;
  ASSERT_TRUE(Look(first).recordMade);
  const RecordLoad before = LoadDriveRecord(record_, look::NowTicks());
  ASSERT_EQ(600u, before.record.size());
  for (int i = 0; i < 600; ++i) DeleteFileW(U(L"Many\\f" + std::to_wstring(i)).c_str());
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(look::WriteFileText(U(L"Many\\g" + std::to_wstring(i)), "x"));

  look::CollectingSink stopped;
  stopped.stopAfterReports = 0;
  const LookResult cut = Look(stopped);
  EXPECT_FALSE(cut.complete);
  EXPECT_FALSE(cut.recordMade);
  EXPECT_LE(256u, stopped.changed.size()) << "what it met before the stop was handed over";
  EXPECT_GT(600u, stopped.changed.size());

  for (const std::wstring& root : {std::wstring(L"U:\\no such folder"), std::wstring(L"Q:\\")}) {
    look::CollectingSink sink;
    const LookResult missing = Look(sink, root);
    EXPECT_FALSE(missing.complete) << Utf8FromWide(root);
    ASSERT_EQ(1u, missing.notes.size()) << Utf8FromWide(root);
    EXPECT_EQ(LookNoteKind::kRootUnreadable, missing.notes[0].kind) << Utf8FromWide(root);
  }
  const RecordLoad after = LoadDriveRecord(record_, look::NowTicks());
  EXPECT_EQ(before.record.lookTicks(), after.record.lookTicks());
  EXPECT_EQ(600u, after.record.size());
  look::CollectingSink again;
  Look(again);
  EXPECT_EQ(600u, again.changed.size()) << "the files met by the stopped look are judged again";
}

TEST_F(DriveLook, AnEmptyDriveIsALookOfNothing) {
  look::CollectingSink first;
  const LookResult made = Look(first);
  EXPECT_TRUE(made.recordMade);
  EXPECT_EQ(0u, made.filesMet);
  ASSERT_TRUE(look::WriteFileText(U(L"first.txt"), "x"));
  look::CollectingSink second;
  Look(second);
  EXPECT_EQ(std::set<std::wstring>{U(L"first.txt")}, second.changed);
}

}  // namespace
