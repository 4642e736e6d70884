#include "watch_moments.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "backup_fixture.h"
#include "engine.h"
#include "file_time.h"

namespace {

const std::string kFolder = "T:\\WatchMoments";
const std::string kFile = kFolder + "\\watched.log";

// Every drive with a moment, as ticks.
std::map<char, uint64_t> Known() {
  std::map<char, uint64_t> known;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    FILETIME moment;
    if (WatchedUntil(letter, &moment)) known[letter] = TicksOf(moment);
  }
  return known;
}

uint64_t NowTicks() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return TicksOf(now);
}

class WatchMoments : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::RemoveTree(kFolder);
    fixture::MakeFolders(kFolder);
    lstrcpyA(IniPath, (kFolder + "\\corvand.ini").c_str());
    LoadWatchMoments();
  }
  void TearDown() override {
    IniPath[0] = 0;
    LoadWatchMoments();
  }
};

struct FileCase {
  const char* what;
  const char* text;  // nullptr: no file
  std::map<char, uint64_t> known;
};

TEST_F(WatchMoments, TheFileGivesEachDriveItsMomentAndADamagedLineNone) {
  const FileCase cases[] = {
      {"no file: a first start", nullptr, {}},
      {"an empty file", "", {}},
      {"two drives",
       "C 133000000000000000\r\nU 133000000123456789\r\n",
       {{'C', 133000000000000000}, {'U', 133000000123456789}}},
      {"lines ended by LF alone, the last by nothing", "D 5\nE 6", {{'D', 5}, {'E', 6}}},
      {"a drive named twice: the later line counts", "C 7\r\nC 9\r\n", {{'C', 9}}},
      {"lines that cannot be read are passed by",
       "garbage\r\nc 5\r\nU 0\r\nV 12x\r\n1 4\r\n\r\nW\r\nD 7\r\n",
       {{'D', 7}}},
      {"a line longer than any the monitor writes",
       "X 1234567890123456789012345678901234567890123456789012345678901234567890\r\nY 8\r\n",
       {{'Y', 8}}},
      {"a moment ahead of the clock is taken as it is", "F 300000000000000000\r\n", {{'F', 300000000000000000}}},
  };
  for (const FileCase& c : cases) {
    DeleteFileA(kFile.c_str());
    if (c.text) {
      ASSERT_TRUE(fixture::WriteText(kFile, c.text));
    }
    LoadWatchMoments();
    EXPECT_EQ(c.known, Known()) << c.what;
  }
}

TEST_F(WatchMoments, OnlyTheFirstBytesOfAnOverlongFileAreRead) {
  // 26 drives take at most 26 lines of 24 bytes; a file far longer is damaged, and what lies past the
  // first few hundred bytes is not read.
  std::string text = "A 11\r\n";
  text += std::string(2000, '#') + "\r\nB 12\r\n";
  ASSERT_TRUE(fixture::WriteText(kFile, text));
  LoadWatchMoments();
  EXPECT_EQ((std::map<char, uint64_t>{{'A', 11}}), Known());
}

TEST_F(WatchMoments, ALoadForgetsTheMomentsOfBefore) {
  ASSERT_TRUE(fixture::WriteText(kFile, "C 5\r\n"));
  LoadWatchMoments();
  ASSERT_EQ((std::map<char, uint64_t>{{'C', 5}}), Known());
  IniPath[0] = 0;  // no configuration folder: no file to read
  LoadWatchMoments();
  EXPECT_TRUE(Known().empty());
}

// A first look notes when it began, unless an older moment is there (an earlier version's, or that of
// a first look that never ended); the moment goes once the drive has its record, and the file with the
// last of them.
TEST_F(WatchMoments, AFirstLookKeepsTheOldestMomentUntilItsRecordIsMade) {
  ASSERT_TRUE(fixture::WriteText(kFile, "Q 1000\r\nR 2000\r\n"));
  LoadWatchMoments();
  const uint64_t now = NowTicks();
  NoteLookBegins('Q', FileTimeOf(now));
  NoteLookBegins('U', FileTimeOf(now));
  NoteLookBegins('?', FileTimeOf(now));
  LoadWatchMoments();
  EXPECT_EQ((std::map<char, uint64_t>{{'Q', 1000}, {'R', 2000}, {'U', now}}), Known()) << fixture::ReadText(kFile);
  EXPECT_FALSE(fixture::Exists(kFolder + "\\watched.$$$"));

  ForgetWatchMoment('Q');
  ForgetWatchMoment('U');
  LoadWatchMoments();
  EXPECT_EQ((std::map<char, uint64_t>{{'R', 2000}}), Known()) << fixture::ReadText(kFile);
  ForgetWatchMoment('R');
  EXPECT_FALSE(fixture::Exists(kFile)) << "no drive is left without a record";
  ForgetWatchMoment('R');
  EXPECT_FALSE(fixture::Exists(kFile));
}

// Earlier versions wrote the moments without the mark, which is written now; both read the same.
TEST_F(WatchMoments, ReadWithOrWithoutTheMark) {
  for (const std::string& text : {std::string("C 5\r\nD 7\r\n"), std::string("\xEF\xBB\xBF"
                                                                             "C 5\r\nD 7\r\n")}) {
    ASSERT_TRUE(fixture::WriteText(kFile, text));
    LoadWatchMoments();
    EXPECT_EQ((std::map<char, uint64_t>{{'C', 5}, {'D', 7}}), Known()) << text;
  }
  NoteLookBegins('E', FileTimeOf(9));
  const std::string written = fixture::ReadText(kFile);
  EXPECT_EQ(
      "\xEF\xBB\xBF"
      "C 5\r\nD 7\r\nE 9\r\n",
      written)
      << written;
}

TEST_F(WatchMoments, AFailedWriteLeavesTheLastFile) {
  ASSERT_TRUE(fixture::WriteText(kFile, "C 5\r\n"));
  LoadWatchMoments();
  // The temporary file cannot be made where a folder of its name is.
  ASSERT_TRUE(CreateDirectoryA((kFolder + "\\watched.$$$").c_str(), nullptr));
  NoteLookBegins('D', FileTimeOf(7));
  EXPECT_EQ("C 5\r\n", fixture::ReadText(kFile));
  RemoveDirectoryA((kFolder + "\\watched.$$$").c_str());
}

TEST(WatchMomentsText, TheTextReadsBackAndACutTextGivesNoWrongMoment) {
  const char whole[] = "A 1\r\nM 133000000000000000\r\nZ 18446744073709551615\r\n";
  ParseWatchMoments(whole);
  char text[128];
  FormatWatchMoments(text, sizeof text);
  EXPECT_STREQ(whole, text);
  char small[30];  // room for two lines, not three
  FormatWatchMoments(small, sizeof small);
  ParseWatchMoments(small);
  EXPECT_EQ((std::map<char, uint64_t>{{'A', 1}, {'M', 133000000000000000}}), Known()) << small;
  ParseWatchMoments("");
}

}  // namespace
