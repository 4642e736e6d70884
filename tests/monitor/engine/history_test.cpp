// The history file: its lines read back as written, lines it cannot read are skipped, and it stays
// bounded with one old part kept.
#include "history.h"

#include <gtest/gtest.h>

#include <string>

#include "backup_fixture.h"
#include "stored_text.h"

namespace {

using namespace fixture;

// A folder of the test's own under the temporary folder, gone with the test.
struct TempFolder {
  std::string path;
  TempFolder() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    path = std::string(temp) + "corvana-history-" + std::to_string(GetCurrentProcessId());
    RemoveTree(path);
    MakeFolders(path);
  }
  ~TempFolder() { RemoveTree(path); }
};

HistoryEvent Event(HistoryKind kind, DWORD code, uint64_t value, const char* path, uint64_t seconds) {
  HistoryEvent event;
  // 2027-01-04 10:00:00 UTC and on: a moment to compare, not the clock of the test.
  const uint64_t ticks = 133804584000000000ull + seconds * 10000000ull;
  event.when.dwLowDateTime = static_cast<DWORD>(ticks);
  event.when.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  event.kind = kind;
  event.code = code;
  event.value = value;
  event.path = path;
  return event;
}

void ExpectSame(const HistoryEvent& a, const HistoryEvent& b) {
  EXPECT_EQ(0, CompareFileTime(&a.when, &b.when));
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.code, b.code);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.path, b.path);
}

TEST(HistoryLine, ReadsBackWhatItWrote) {
  const HistoryEvent cases[] = {
      Event(HistoryKind::kCopy, 0, 0, "C:\\Data\\report.doc", 0),
      // The system's code page (1252 here) becomes UTF-8 in the file and comes back.
      Event(HistoryKind::kFailure, ERROR_ACCESS_DENIED, 0,
            u8"C:\\Bücher\\Liste.txt",
            59),
      Event(HistoryKind::kArchive, 0, 1234567890123ull, "Q:\\BACKUP\\2027-01-04.zip", 3600),
      Event(HistoryKind::kLook, 21000, 47244, "W:", 86399),
      Event(HistoryKind::kRestore, ERROR_DISK_FULL, 0, "", 86400),
  };
  for (const HistoryEvent& event : cases) {
    const std::string line = HistoryLine(event);
    EXPECT_EQ(std::string::npos, line.find('\n')) << line;
    HistoryEvent back;
    ASSERT_TRUE(ParseHistoryLine(line, &back)) << line;
    ExpectSame(event, back);
  }
  // The non-ASCII letter is UTF-8 in the line.
  EXPECT_NE(std::string::npos, HistoryLine(cases[1]).find("B\xC3\xBC"
                                                          "cher"));
}

TEST(HistoryLine, RefusesLinesItDidNotWrite) {
  for (const char* line : {"", "garbage", "2027-01-04T10:00:00Z\tdeleted\t0\t0\tC:\\x",
                           "2027-01-04T10:00:00Z\tcopy\t0\tC:\\x", "2027-13-45T10:00:00Z\tcopy\t0\t0\tC:\\x"}) {
    HistoryEvent event;
    EXPECT_FALSE(ParseHistoryLine(line, &event)) << line;
  }
}

TEST(HistoryFile, StaysBoundedAndKeepsOneOldPart) {
  TempFolder folder;
  const std::string file = folder.path + "\\history.log", old = folder.path + "\\history.old.log";
  constexpr uint64_t kMost = 600;
  // About 40 bytes a line: a batch of 10 fits, the second batch moves the first to the old part.
  std::vector<HistoryEvent> first, second, third;
  for (int i = 0; i < 10; ++i) first.push_back(Event(HistoryKind::kCopy, 0, 0, "C:\\first", i));
  for (int i = 0; i < 10; ++i) second.push_back(Event(HistoryKind::kCopy, 0, 0, "C:\\second", 100 + i));
  for (int i = 0; i < 10; ++i) third.push_back(Event(HistoryKind::kFailure, 5, 0, "C:\\third", 200 + i));
  ASSERT_TRUE(AppendHistoryFile(file.c_str(), old.c_str(), first, kMost));
  ASSERT_TRUE(AppendHistoryFile(file.c_str(), old.c_str(), second, kMost));
  std::vector<HistoryEvent> read = ReadHistoryFiles(old.c_str(), file.c_str(), 100);
  ASSERT_EQ(20u, read.size());
  EXPECT_EQ("C:\\first", read.front().path);  // the old part first, oldest first
  EXPECT_EQ("C:\\second", read.back().path);

  ASSERT_TRUE(AppendHistoryFile(file.c_str(), old.c_str(), third, kMost));
  read = ReadHistoryFiles(old.c_str(), file.c_str(), 100);
  ASSERT_EQ(20u, read.size()) << "only one old part is kept";
  EXPECT_EQ("C:\\second", read.front().path);
  EXPECT_EQ("C:\\third", read.back().path);
  for (const std::string& name : {file, old}) {
    WIN32_FILE_ATTRIBUTE_DATA facts;
    ASSERT_TRUE(GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &facts));
    EXPECT_LE(facts.nFileSizeLow, kMost) << name;
  }

  // The newest only, when asked for fewer.
  read = ReadHistoryFiles(old.c_str(), file.c_str(), 3);
  ASSERT_EQ(3u, read.size());
  ExpectSame(third[9], read.back());
}

TEST(HistoryFile, SkipsDamagedLinesAndMissingParts) {
  TempFolder folder;
  const std::string file = folder.path + "\\history.log", old = folder.path + "\\missing.log";
  const std::string good = HistoryLine(Event(HistoryKind::kCopy, 0, 0, "C:\\kept", 0));
  // A line cut off by a crash, and a line end of the other kind.
  WriteText(file, good + "\r\n2027-01-04T10:0\n" + good + "\n");
  const std::vector<HistoryEvent> read = ReadHistoryFiles(old.c_str(), file.c_str(), 100);
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ("C:\\kept", read[1].path);
}

// A new file starts with the mark, once; a file of an earlier version, UTF-8 without it, reads as
// before and goes on without a mark in its middle. Paths with umlauts come back as they went in.
TEST(HistoryFile, MarkedWhenNewAndReadEitherWay) {
  TempFolder folder;
  const std::string file = folder.path + "\\history.log", old = folder.path + "\\history.old.log";
  const HistoryEvent umlaut = Event(HistoryKind::kCopy, 0, 0,
                                    u8"C:\\Daten\\Übersicht.xls",
                                    1);
  ASSERT_TRUE(AppendHistoryFile(file.c_str(), old.c_str(), {umlaut}, 100000));
  ASSERT_TRUE(AppendHistoryFile(file.c_str(), old.c_str(), {umlaut}, 100000));
  std::string text = ReadText(file);
  EXPECT_TRUE(StartsWithUtf8Mark(text)) << text;
  EXPECT_EQ(std::string::npos, text.find(kUtf8Mark, 1)) << text;
  std::vector<HistoryEvent> read = ReadHistoryFiles(old.c_str(), file.c_str(), 100);
  ASSERT_EQ(2u, read.size());
  ExpectSame(umlaut, read[0]);
  ExpectSame(umlaut, read[1]);

  const std::string earlier = HistoryLine(umlaut) + "\r\n";
  ASSERT_EQ(std::string::npos, earlier.find('\xDC')) << "the line is not in UTF-8";
  WriteText(file, earlier);
  ASSERT_TRUE(AppendHistoryFile(file.c_str(), old.c_str(), {umlaut}, 100000));
  EXPECT_EQ(earlier + earlier, ReadText(file));
  read = ReadHistoryFiles(old.c_str(), file.c_str(), 100);
  ASSERT_EQ(2u, read.size());
  ExpectSame(umlaut, read[0]);
}

}  // namespace
