// The writer tells its own versions from copies of real files by the record it keeps in each backup
// folder: whatever real files share a folder, appear, vanish or turn into folders, no copy of a real
// file is lost, overwritten or taken for a version, and the versions of each file keep their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "backup_writer.h"
#include "engine.h"
#include "unicode_text.h"
#include "version_record.h"

namespace {

using fixture::Describe;
using fixture::Exists;
using fixture::ReadText;
using fixture::WriteText;

// Every content written is "<name> <n>": whose it is, and which of its contents (1 the first).
struct Content {
  std::string owner;
  int n = 0;
};

Content Parse(const std::string& text) {
  const size_t space = text.rfind(' ');
  if (space == std::string::npos) return Content{};
  return Content{text.substr(0, space), std::atoi(text.c_str() + space + 1)};
}

bool SameName(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

std::string Ansi(const std::wstring& text) {
  std::string out;
  AnsiFromWide(text, &out);
  return out;
}

class BackupVersions : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::FreshTestFolders(source, backup);
    DatedFolders = 0;
    mirror = backup + "\\U\\" + source.substr(3);
  }
  void TearDown() override { HistoryCount = 0; }

  // Writes the next content of name (a path below the source folder) and backs it up as the worker does.
  void BackUp(const std::string& name) {
    const std::string file = source + "\\" + name;
    const std::string text = name + " " + std::to_string(++written[name]);
    ASSERT_TRUE(fixture::MakeFile(file, text)) << file;
    char target[kPathBytes];
    ASSERT_TRUE(BackupPathOf(BackupRoot, file.c_str(), target));
    ASSERT_EQ(0u, MakeBackupFolders(file.c_str(), target)) << name;
    ASSERT_EQ(0u, BackupFile(file.c_str(), target)) << name;
    backedUp[name] = text;
  }

  // Runs one step: "+X" backs X up, "-X" deletes the source X, "/X" turns the file X into a folder
  // whose file inner.txt is backed up, "=X" turns the folder X back into a file that is backed up.
  void Step(const std::string& step) {
    const std::string name = step.substr(1);
    switch (step[0]) {
      case '+':
        mustKeep.clear();  // an ordinary backup may drop the oldest version
        BackUp(name);
        break;
      case '-':
        ASSERT_TRUE(DeleteFileA((source + "\\" + name).c_str())) << name;
        break;
      case '/':
        ASSERT_TRUE(DeleteFileA((source + "\\" + name).c_str())) << name;
        BackUp(name + "\\inner.txt");
        break;
      case '=':
        // The copy the file had before it was a folder is its newest version now: it must stay.
        mustKeep.push_back(backedUp[name]);
        fixture::RemoveTree(source + "\\" + name);
        BackUp(name);
        break;
    }
  }

  // Every copy the tree must still hold: the last content backed up of every file, present or deleted
  // in the source, lies somewhere in the tree; in the mirror folder each file holds its own copy or a
  // version the record gives to the file whose content it is; a recorded version is never newer than
  // its file's copy, and the versions of one file are in order.
  void CheckTree(const std::string& after) {
    SCOPED_TRACE("after " + after);
    const auto tree = fixture::Tree(backup);
    std::vector<std::string> contents;
    for (const auto& item : tree) contents.push_back(item.second);
    std::vector<std::string> kept = mustKeep;
    for (const auto& item : backedUp) kept.push_back(item.second);
    for (const std::string& text : kept)
      EXPECT_NE(contents.end(), std::find(contents.begin(), contents.end(), text)) << text << " is lost\n"
                                                                                   << Describe(tree);

    VersionRecord record;  // none while nothing was written directly into the folder
    record.Load(WideFromAnsi(mirror));
    std::map<std::string, std::vector<std::pair<int, int>>> versions;  // owner -> (number, content)
    WIN32_FIND_DATAA found;
    UniqueFind search(FindFirstFileA((mirror + "\\*").c_str(), &found));
    for (bool more = search.valid(); more; more = FindNextFileA(search.get(), &found)) {
      const std::string name = found.cFileName;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || SameName(name, "cv~versions.lst")) continue;
      const Content content = Parse(ReadText(mirror + "\\" + name));
      const RecordedVersion* entry = record.Find(WideFromAnsi(name));
      if (SameName(name, content.owner)) {
        EXPECT_EQ(nullptr, entry) << name << ", a real file's copy, is recorded as a version";
        continue;
      }
      ASSERT_NE(nullptr, entry) << name << " holds " << content.owner << "'s content but is no recorded version";
      EXPECT_TRUE(SameName(Ansi(entry->owner), content.owner))
          << name << " holds " << content.owner << "'s content but is recorded as " << Ansi(entry->owner) << "'s";
      versions[content.owner].emplace_back(entry->number, content.n);
    }
    for (auto& item : versions) {
      std::sort(item.second.begin(), item.second.end());
      int newer = written[item.first] + 1;
      for (const auto& v : item.second) {
        EXPECT_LT(v.second, newer) << item.first << "'s version " << v.first << " is out of order";
        newer = v.second;
      }
    }
  }

  std::string source, backup, mirror;
  std::map<std::string, int> written;
  std::map<std::string, std::string> backedUp;  // the last content backed up of each file
  std::vector<std::string> mustKeep;            // older contents that must stay after this step
};

TEST_F(BackupVersions, NoRealFilesCopyIsLostOrRelabelled) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"a deleted file's copy beside a file that keeps changing",
       {"+memo.doc", "+memo01.doc", "-memo01.doc", "+memo.doc", "+memo.doc", "+memo.doc", "+memo.doc"}},
      {"a real file appears under a version's name",
       {"+note.doc", "+note.doc", "+note.doc", "+note01.doc", "+note.doc", "+note01.doc", "+note.doc", "+note01.doc"}},
      {"a real file appears, is deleted, and its name is wanted again",
       {"+X.doc", "+X.doc", "+X01.doc", "-X01.doc", "+X.doc", "+X.doc", "+X01.doc", "+X.doc"}},
      {"real files of every shape of a version name",
       {"+X", "+X01", "+X1", "+X010", "+X", "+X01", "+X1", "+X010", "+X", "+X", "-X01", "+X", "+X"}},
      {"a file becomes a folder and a file again",
       {"+d", "+d", "/d", "+d\\inner.txt", "=d", "+d", "/d", "+d\\inner.txt"}},
      {"a folder's copies beside a file that takes its name's versions",
       {"+y\\inner.txt", "+y01\\inner.txt", "+y.txt", "+y.txt", "+y.txt"}},
  };
  // Each case as backups of their own, and as one drain that keeps the records in memory.
  for (const bool oneDrain : {false, true}) {
    for (int history = 0; history <= 3; ++history) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", HIS " + std::to_string(history) + (oneDrain ? ", one drain" : ""));
        fixture::RemoveTree(backup);
        fixture::RemoveTree(source);
        fixture::MakeFolders(source);
        std::optional<DrainRecords> drain;
        if (oneDrain) drain.emplace();
        written.clear();
        backedUp.clear();
        mustKeep.clear();
        HistoryCount = history;
        std::string done;
        for (const std::string& step : c.steps) {
          Step(step);
          if (HasFatalFailure()) return;
          done += " " + step;
          CheckTree(done);
        }
      }
    }
  }
}

// With nothing in the way, versions are made as configured and the record names them.
TEST_F(BackupVersions, TheRecordNamesTheVersionsMade) {
  HistoryCount = 3;
  for (int b = 0; b < 4; ++b) BackUp("report.doc");
  VersionRecord record;
  ASSERT_TRUE(record.Load(WideFromAnsi(mirror)));
  std::vector<std::string> lines;
  for (const RecordedVersion& v : record.entries())
    lines.push_back(Ansi(v.name) + " " + Ansi(v.owner) + " " + std::to_string(v.number));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ((std::vector<std::string>{"report01.doc report.doc 1", "report02.doc report.doc 2"}), lines);
  EXPECT_EQ("report.doc 3", ReadText(mirror + "\\report01.doc"));
  EXPECT_EQ("report.doc 2", ReadText(mirror + "\\report02.doc"));
  EXPECT_FALSE(Exists(mirror + "\\cv~versions.new"));
}

// A tree written before the record: a name is taken for a version only where the times prove that the
// rotation could have made it (no newer than the name before it, and copied before that content was
// written where the file system keeps creation times), and even then it is never deleted.
TEST_F(BackupVersions, EarlierTreesAreReadConservatively) {
  auto at = [](WORD day) { return SYSTEMTIME{2021, 3, 0, day, 12, 0, 0, 0}; };
  auto stamp = [](const std::string& path, const SYSTEMTIME& created, const SYSTEMTIME& lastWritten) {
    FILETIME c{}, w{};
    SystemTimeToFileTime(&created, &c);
    SystemTimeToFileTime(&lastWritten, &w);
    UniqueFile file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.valid()) << path;
    ASSERT_TRUE(SetFileTime(file.get(), &c, nullptr, &w));
  };
  struct Case {
    const char* what;
    WORD otherWritten;  // memo01.doc's content; memo.doc's copy holds that of day 3
    bool takenForVersion;
  };
  const Case cases[] = {
      {"a deleted file's copy newer than the copy beside it", 4, false},
      {"a deleted file's copy that may be a version", 2, true},
  };
  for (int history = 1; history <= 3; ++history) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", HIS " + std::to_string(history));
      fixture::RemoveTree(backup);
      fixture::MakeFolders(mirror);
      ASSERT_TRUE(WriteText(mirror + "\\report.doc", "report.doc 2"));
      stamp(mirror + "\\report.doc", at(4), at(3));
      const std::string version = history == 1 ? "report00.doc" : "report01.doc";
      ASSERT_TRUE(WriteText(mirror + "\\" + version, "report.doc 1"));
      stamp(mirror + "\\" + version, at(2), at(1));
      ASSERT_TRUE(WriteText(mirror + "\\memo.doc", "memo.doc 1"));
      stamp(mirror + "\\memo.doc", at(4), at(3));
      const std::string other = history == 1 ? "memo00.doc" : "memo01.doc";
      ASSERT_TRUE(WriteText(mirror + "\\" + other, other + " 1"));
      stamp(mirror + "\\" + other, at(5), at(c.otherWritten));
      written = {{"report.doc", 2}, {"memo.doc", 1}, {other, 1}};
      backedUp = {{other, other + " 1"}};
      HistoryCount = history;

      BackUp("memo.doc");
      BackUp("report.doc");
      BackUp("memo.doc");
      BackUp("report.doc");
      // Whatever it was taken for, the other file's copy is still there.
      const auto tree = fixture::Tree(backup);
      bool kept = false;
      for (const auto& item : tree) kept = kept || item.second == other + " 1";
      EXPECT_TRUE(kept) << Describe(tree);
      if (!c.takenForVersion) {
        EXPECT_EQ(other + " 1", ReadText(mirror + "\\" + other));
        CheckTree("backups into the earlier tree");
      }
      if (history >= 3) {
        EXPECT_EQ("report.doc 2", ReadText(mirror + "\\report02.doc")) << "the proven version rotates";
      }
    }
  }
}

// The record holds any name: written in UTF-8 behind its mark, read back exactly; a record of an
// earlier version (ANSI, no mark) reads as before, and a record it cannot read is no record at all.
TEST_F(BackupVersions, TheRecordKeepsAnyNameAndReadsAnEarlierOne) {
  const std::wstring folder = WideFromAnsi(mirror);
  fixture::MakeFolders(mirror);
  const std::wstring owner = L"\u5199\u771F \U0001F600 \u041F\u0440\u0438.txt";
  const std::wstring name = L"\u5199\u771F \U0001F600 \u041F\u0440\u043801.txt";
  VersionRecord record;
  EXPECT_FALSE(record.Load(folder));
  record.Set(name, owner, 1);
  ASSERT_TRUE(record.Save());
  const std::string bytes = ReadText(mirror + "\\cv~versions.lst");
  EXPECT_EQ(0u, bytes.find("\xEF\xBB\xBF# versions 1\r\n")) << bytes;
  VersionRecord again;
  ASSERT_TRUE(again.Load(folder));
  ASSERT_EQ(1u, again.entries().size());
  EXPECT_EQ(name, again.entries()[0].name);
  EXPECT_EQ(owner, again.entries()[0].owner);
  EXPECT_TRUE(again.IsVersionOf(name, L"\u5199\u771F \U0001F600 \u043F\u0420\u0418.TXT")) << "case ignored";

  // As an earlier version wrote it: code page 1252, no mark.
  ASSERT_EQ(1252u, GetACP());
  ASSERT_TRUE(WriteText(mirror + "\\cv~versions.lst",
                        "# versions 1\r\nM\xFC"
                        "ller01.doc\tM\xFC"
                        "ller.doc\t1\r\nold02.doc\told.doc\t2\tadopted\r\n"));
  VersionRecord earlier;
  ASSERT_TRUE(earlier.Load(folder));
  ASSERT_EQ(2u, earlier.entries().size());
  EXPECT_EQ(L"M\u00FCller01.doc", earlier.entries()[0].name);
  EXPECT_EQ(L"M\u00FCller.doc", earlier.entries()[0].owner);
  EXPECT_TRUE(earlier.entries()[1].adopted);

  ASSERT_TRUE(WriteText(mirror + "\\cv~versions.lst", "# versions 2\r\nx\ty\t1\r\n"));
  VersionRecord later;
  EXPECT_FALSE(later.Load(folder)) << "a later form is no record";
  EXPECT_TRUE(later.entries().empty());
}

}  // namespace
