// "Back up everything now": the count of files in scope without a copy with their time and size, over
// a real tree with copies that match, differ in size or time, or are missing; what a stop leaves; and
// the marker that carries a run over a restart.
#include "full_backup.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "full_backup_run.h"
#include "unicode_text.h"

namespace {

class FullBackupTest : public ::testing::Test {
 public:
  void SetUp() override { fixture::FreshTestFolders(source, backup); }

  std::string File(const std::string& relative, const std::string& text) {
    const std::string path = source + "\\" + relative;
    fixture::MakeFolders(path.substr(0, path.rfind('\\')));
    EXPECT_TRUE(fixture::WriteText(path, text));
    return path;
  }
  std::string CopyOf(const std::string& path) { return backup + "\\U" + path.substr(2); }
  void Copy(const std::string& path) {
    fixture::MakeFolders(CopyOf(path).substr(0, CopyOf(path).rfind('\\')));
    ASSERT_TRUE(CopyFileA(path.c_str(), CopyOf(path).c_str(), FALSE)) << path;
  }

  FullBackupPlan Plan(const std::atomic<bool>& stop, std::vector<uint64_t>* progress = nullptr) {
    return PlanFullBackup(
        {WideFromAnsi(source)}, WideFromAnsi(backup),
        [](const std::wstring& file) { return file.size() < 4 || file.compare(file.size() - 4, 4, L".tmp") != 0; },
        [](const std::wstring& folder) { return folder.find(L"\\skipped") == std::wstring::npos; }, stop,
        [progress](uint64_t met) {
          if (progress) progress->push_back(met);
        });
  }

  std::string source, backup;
};

TEST_F(FullBackupTest, CountsTheFilesInScopeWithoutACopyOfTheirTimeAndSize) {
  struct Case {
    const char* relative;
    const char* text;
    void (*damage)(FullBackupTest&, const std::string&);  // what happens to its copy
    bool planned;
  } cases[] = {
      {"same.txt", "same", [](FullBackupTest& t, const std::string& p) { t.Copy(p); }, false},
      {"deep\\a\\b\\same.doc", "deep", [](FullBackupTest& t, const std::string& p) { t.Copy(p); }, false},
      {"none.txt", "never copied", nullptr, true},
      {"deep\\a\\none.txt", "never copied either", nullptr, true},
      {"size.txt", "grew since its copy",
       [](FullBackupTest& t, const std::string& p) {
         t.Copy(p);
         // Same time, other size: a copy cut short, or content changed with its time kept.
         const FILETIME written = [&] {
           WIN32_FILE_ATTRIBUTE_DATA d;
           GetFileAttributesExA(p.c_str(), GetFileExInfoStandard, &d);
           return d.ftLastWriteTime;
         }();
         ASSERT_TRUE(fixture::WriteText(t.CopyOf(p), "short"));
         UniqueFile f(CreateFileA(t.CopyOf(p).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
         SetFileTime(f.get(), nullptr, nullptr, &written);
       },
       true},
      {"time.txt", "same size",
       [](FullBackupTest& t, const std::string& p) {
         t.Copy(p);
         SYSTEMTIME old{};
         old.wYear = 2020;
         old.wMonth = 2;
         old.wDay = 29;
         fixture::SetLastWriteTime(t.CopyOf(p), old);
       },
       true},
      {"scratch.tmp", "out of scope", nullptr, false},
      {"skipped\\inside.txt", "folder not entered", nullptr, false},
      // A folder of that name in the copy's place is no copy.
      {"folder.txt", "a folder stands for its copy",
       [](FullBackupTest& t, const std::string& p) { fixture::MakeFolders(t.CopyOf(p)); }, true},
  };
  std::vector<std::wstring> expected;
  uint64_t bytes = 0;
  for (const Case& c : cases) {
    const std::string path = File(c.relative, c.text);
    if (c.damage) c.damage(*this, path);
    if (c.planned) {
      expected.push_back(WideFromAnsi(path));
      bytes += std::string(c.text).size();
    }
  }
  const std::atomic<bool> keepGoing{false};
  FullBackupPlan plan = Plan(keepGoing);
  EXPECT_TRUE(plan.complete);
  std::sort(plan.files.begin(), plan.files.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, plan.files);
  EXPECT_EQ(bytes, plan.bytes);
  EXPECT_EQ(7u, plan.filesMet);  // in scope: all but the .tmp file and the one in the skipped folder
}

TEST_F(FullBackupTest, AStopEndsTheWalkIncompleteAndProgressCountsUp) {
  for (int i = 0; i < 600; ++i) File("many\\f" + std::to_string(i) + ".txt", "x");
  std::vector<uint64_t> progress;
  const std::atomic<bool> keepGoing{false};
  const FullBackupPlan whole = Plan(keepGoing, &progress);
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(600u, whole.files.size());
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(600u, progress.back());

  const std::atomic<bool> stopped{true};
  const FullBackupPlan none = Plan(stopped);
  EXPECT_FALSE(none.complete);
  EXPECT_TRUE(none.files.empty());
}

TEST_F(FullBackupTest, TheMarkerCarriesTheRunOverARestart) {
  const std::wstring marker = FullBackupMarkerPath(WideFromAnsi(source));
  uint64_t total = 7, before = 7;
  EXPECT_FALSE(ReadFullBackupMarker(marker, &total, &before));  // no run on
  ASSERT_TRUE(WriteFullBackupMarker(marker, 56789, 1234));
  ASSERT_TRUE(ReadFullBackupMarker(marker, &total, &before));
  EXPECT_EQ(56789u, total);
  EXPECT_EQ(1234u, before);
  // A damaged marker still says a run was on; it goes on from a new count.
  std::string path;
  AnsiFromWide(marker, &path);
  ASSERT_TRUE(fixture::WriteText(path, "garbage"));
  ASSERT_TRUE(ReadFullBackupMarker(marker, &total, &before));
  EXPECT_EQ(0u, total);
  EXPECT_EQ(0u, before);
}

}  // namespace
