#include "catchup_scan.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <set>
#include <string>

#include "backup_fixture.h"
#include "name_table.h"
#include "unicode_text.h"
#include "wide_path.h"
#include "engine.h"
#include "handles.h"

namespace {

FILETIME At(uint64_t seconds) {
  const uint64_t ticks = seconds * 10000000ull;
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(ticks);
  t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return t;
}

TEST(DecideCatchUp, QueuesOnlyChangesAfterTheMomentWhoseCopyIsMissingOrOlder) {
  struct Case {
    uint64_t written;
    bool copyExists;
    uint64_t copyWritten;
    ScanVerdict expected;
  } cases[] = {
      {1000, false, 0, ScanVerdict::kUnchangedSince},   // written before the moment, no copy: not ours to catch
      {900, true, 500, ScanVerdict::kUnchangedSince},   // before the moment, copy older
      {1000, true, 900, ScanVerdict::kUnchangedSince},  // exactly at the moment
      {1001, false, 0, ScanVerdict::kQueue},            // after it, no copy
      {1500, true, 1200, ScanVerdict::kQueue},          // after it, copy older
      {1500, true, 1500, ScanVerdict::kCopyCurrent},    // copy as new
      {1500, true, 1800, ScanVerdict::kCopyCurrent},    // copy newer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, DecideCatchUp(At(c.written), At(1000), c.copyExists, At(c.copyWritten)))
        << "written " << c.written << ", copy " << c.copyExists << " " << c.copyWritten;
  }
}

// Records what a scan hands on.
class RecordingSink : public ScanSink {
 public:
  bool StopRequested() override { return stopAfter >= 0 && progressCalls > stopAfter; }
  void Progress(uint64_t checked) override {
    ++progressCalls;
    lastProgress = checked;
  }
  void Queue(const std::wstring& path) override { queued.insert(Utf8FromWide(path)); }

  std::set<std::string> queued;
  uint64_t lastProgress = 0;
  int progressCalls = 0;
  int stopAfter = -1;
};

void SetWriteTime(const std::string& path, const FILETIME& t) {
  UniqueFile file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(INVALID_HANDLE_VALUE, file.get()) << path;
  SetFileTime(file.get(), nullptr, nullptr, &t);
}

class ScanTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::ClearFilterLists();
    fixture::FreshTestFolders(source, backup);
    GetSystemTimeAsFileTime(&now);
    const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const uint64_t hour = 3600ull * 10000000ull;
    auto make = [](uint64_t t) {
      FILETIME f;
      f.dwLowDateTime = static_cast<DWORD>(t);
      f.dwHighDateTime = static_cast<DWORD>(t >> 32);
      return f;
    };
    old = make(ticks - 3 * hour);
    since = make(ticks - 2 * hour);
    recent = make(ticks - hour);
  }

  // A file below the source folder written at the given time.
  std::string File(const std::string& relative, const FILETIME& written) {
    const std::string path = source + "\\" + relative;
    fixture::MakeFolders(path.substr(0, path.rfind('\\')));
    EXPECT_TRUE(fixture::WriteText(path, relative));
    SetWriteTime(path, written);
    return path;
  }

  // Its backup copy, written at the given time.
  void Copy(const std::string& sourcePath, const FILETIME& written) {
    const std::string path = backup + "\\" + sourcePath.substr(0, 1) + sourcePath.substr(2);
    fixture::MakeFolders(path.substr(0, path.rfind('\\')));
    EXPECT_TRUE(fixture::WriteText(path, "copy"));
    SetWriteTime(path, written);
  }

  std::string source, backup;
  FILETIME now{}, old{}, since{}, recent{};
};

TEST_F(ScanTreeTest, QueuesChangedFilesWithoutCurrentCopyAndLeavesTheRest) {
  const std::string changedNoCopy = File("a.txt", recent);
  const std::string changedOlderCopy = File("sub\\b.txt", recent);
  Copy(changedOlderCopy, old);
  const std::string changedCurrentCopy = File("sub\\c.txt", recent);
  Copy(changedCurrentCopy, recent);
  File("sub\\deep\\unchanged.txt", old);
  const std::string deepChanged = File("sub\\deep\\d.txt", recent);

  RecordingSink sink;
  EXPECT_EQ(5u, ScanTree(fixture::W(source), since, fixture::W(backup), sink));
  EXPECT_EQ((std::set<std::string>{changedNoCopy, changedOlderCopy, deepChanged}), sink.queued);
  EXPECT_EQ(5u, sink.lastProgress);
}

TEST_F(ScanTreeTest, FiltersDecideAndExcludedFoldersArePrunedUnlessAnIncludedOneLiesInside) {
  const std::string kept = File("keep\\a.doc", recent);
  File("keep\\b.tmp", recent);                                  // excluded type
  File("keep\\~lock.doc", recent);                              // excluded file pattern
  File("skip\\c.doc", recent);                                  // excluded folder
  const std::string inside = File("skip\\but\\d.doc", recent);  // included folder within it
  File("never\\e.doc", recent);                                 // excluded folder, nothing included below
  fixture::FillList(ExcludedTypes, {"TMP"});
  fixture::FillList(ExcludedFiles, {"~*"});
  fixture::FillList(ExcludedFolders, {source + "\\skip\\", source + "\\never\\"});
  fixture::FillList(IncludedFolders, {source + "\\skip\\but\\"});

  RecordingSink sink;
  const uint64_t checked = ScanTree(fixture::W(source), since, fixture::W(backup), sink);
  EXPECT_EQ((std::set<std::string>{kept, inside}), sink.queued);
  // "never" is not entered at all, and "skip" only for the folder below it.
  EXPECT_EQ(5u, checked);
}

TEST_F(ScanTreeTest, NeverEntersTheBackupTree) {
  // The backup folder and a dated folder beside it, inside the scanned tree.
  const std::string nested = source + "\\BACKUP";
  fixture::SetBackupRoot(nested.c_str());
  File("BACKUP\\U\\copy.txt", recent);
  File("BACKUP1222\\U\\dated.txt", recent);
  const std::string user = File("user.txt", recent);

  RecordingSink sink;
  EXPECT_EQ(1u, ScanTree(fixture::W(source), since, fixture::W(nested), sink));
  EXPECT_EQ((std::set<std::string>{user}), sink.queued);
}

TEST_F(ScanTreeTest, StopsWhenAsked) {
  for (int i = 0; i < 9000; ++i) File("many\\f" + std::to_string(i) + ".txt", recent);
  RecordingSink sink;
  sink.stopAfter = 0;  // stop at the first progress report
  const uint64_t checked = ScanTree(fixture::W(source), since, fixture::W(backup), sink);
  EXPECT_LT(checked, 9000u);
  EXPECT_GE(checked, 256u);  // the first progress report, after 256 files
}

}  // namespace

namespace {

// Names of any script and paths past 260 characters are found and handed on as they are, also inside
// folders of such names; each is looked at once.
TEST_F(ScanTreeTest, FindsNamesOfAnyScriptAndLength) {
  const std::wstring root = fixture::W(source);
  std::set<std::string> expected;
  auto make = [&](const std::wstring& path) {
    for (size_t i = 3; i < path.size(); ++i) {
      if (path[i] == L'\\')
        CreateDirectoryW(WidePath(path.substr(0, i)).ForPlatform(kPlainFolderChars).c_str(), nullptr);
    }
    UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.valid()) << Utf8FromWide(path);
    SetFileTime(file.get(), nullptr, nullptr, &recent);
    expected.insert(Utf8FromWide(path));
  };
  int folder = 0;
  for (const names::Name& name : names::Scripts()) {
    make(root + L"\\" + name.text);
    make(root + L"\\\u5199\u771F " + std::to_wstring(++folder) + L"\\" + name.text);
  }
  for (const size_t length : names::kLengths)
    make(names::PathOfLength(root + L"\\L" + std::to_wstring(length), length));
  const std::string plain = File("mixed\\plain.txt", recent);
  expected.insert(plain);

  RecordingSink sink;
  EXPECT_EQ(expected.size(), ScanTree(root, since, fixture::W(backup), sink));
  EXPECT_EQ(expected, sink.queued);
}

}  // namespace
