// The state and the history in the user's words: the moment of the last backup with its date unless it
// is today, numbers with the locale's separators, the part of the tip that matters most, the rows of the
// history window, the balloons.
#include "status_words.h"

#include <gtest/gtest.h>

#include <string>

#include "engine.h"
#include "number_text.h"

namespace {

// The platform's own texts, which the expected words are made of: a test never writes a date itself.
std::string PlatformTime(const SYSTEMTIME& t) {
  char text[64] = "";
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &t, nullptr, text, sizeof text);
  return text;
}
std::string PlatformDate(const SYSTEMTIME& t) {
  char text[64] = "";
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, text, sizeof text);
  return text;
}
std::string PlatformNumber(const char* digits) {
  char thousand[8] = "";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousand, sizeof thousand);
  std::string out;
  const std::string d = digits;
  for (size_t i = 0; i < d.size(); ++i) {
    if (i > 0 && (d.size() - i) % 3 == 0) out += thousand;
    out += d[i];
  }
  return out;
}

SYSTEMTIME Local(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  return t;
}

FILETIME UtcOf(const SYSTEMTIME& local) {
  FILETIME l, utc;
  SystemTimeToFileTime(&local, &l);
  LocalFileTimeToFileTime(&l, &utc);
  return utc;
}

class StatusWords : public ::testing::Test {
 protected:
  void SetUp() override { LanguageOffset = 1000; }
  void TearDown() override { LanguageOffset = 0; }
};

TEST_F(StatusWords, AMomentHasItsDateUnlessItIsToday) {
  const SYSTEMTIME today = Local(2027, 3, 1, 9, 30);  // the day after the end of February
  struct Case {
    SYSTEMTIME when;
    int languageOffset;
    std::string expected;
  };
  const SYSTEMTIME earlier = Local(2027, 3, 1, 6, 0), yesterday = Local(2027, 2, 28, 18, 2),
                   before = Local(2027, 2, 27, 18, 2), lastYear = Local(2026, 12, 31, 23, 59);
  const Case cases[] = {
      {earlier, 1000, PlatformTime(earlier)},
      {yesterday, 1000, "yesterday " + PlatformTime(yesterday)},
      {yesterday, 0, "gestern " + PlatformTime(yesterday)},
      {before, 1000, PlatformDate(before) + " " + PlatformTime(before)},
      {lastYear, 0, PlatformDate(lastYear) + " " + PlatformTime(lastYear)},
  };
  for (const Case& c : cases) {
    LanguageOffset = c.languageOffset;
    EXPECT_EQ(c.expected, MomentWords(c.when, today));
  }
}

TEST_F(StatusWords, NumbersHaveTheLocalesSeparators) {
  for (const char* digits : {"0", "999", "1000", "47244", "1234567", "18446744073709551615"}) {
    EXPECT_EQ(PlatformNumber(digits), LocaleCount(std::stoull(digits))) << digits;
  }
}

TEST_F(StatusWords, TheTipSaysWhatMattersMostAndTheWindowSaysItAll) {
  const SYSTEMTIME today = Local(2027, 3, 1, 9, 30), last = Local(2027, 2, 28, 18, 2);
  struct Case {
    const char* what;
    StatusFacts facts;
    std::string tip;   // after "Corvana – "
    std::string line;  // the window's
  };
  auto facts = [&](int mode) {
    StatusFacts f;
    f.mode = mode;
    f.today = today;
    f.lastCopy = UtcOf(last);
    return f;
  };
  const std::string lastBackup = "last backup yesterday " + PlatformTime(last);
  Case cases[] = {
      {"idle", facts(0), "Active \x96 " + lastBackup, "Active \x96 " + lastBackup},
      {"waiting", facts(1), "Stop \x96 " + PlatformNumber("47244") + " files waiting",
       "Stop \x96 " + lastBackup + " \x96 " + PlatformNumber("47244") + " files waiting"},
      {"draining", facts(0), "Active \x96 copying 12 of 340",
       "Active \x96 " + lastBackup + " \x96 340 files waiting \x96 copying 12 of 340"},
      {"looking", facts(0), "checking W: (" + PlatformNumber("21000") + " files)",
       "Active \x96 " + lastBackup + " \x96 checking W: (" + PlatformNumber("21000") + " files)"},
      {"out of reach", facts(0), "Active \x96 backup folder Q:\\BACKUP not reachable",
       "Active \x96 " + lastBackup + " \x96 1 file waiting \x96 backup folder Q:\\BACKUP not reachable"},
      {"full", facts(0), "Active \x96 backup disk full", "Active \x96 " + lastBackup + " \x96 backup disk full"},
      {"never", facts(2), "Record mode", "Record mode \x96 no backup yet"},
  };
  cases[1].facts.pending = 47244;
  cases[2].facts.pending = 340;
  cases[2].facts.drainDone = 12;
  cases[2].facts.drainTotal = 340;
  cases[3].facts.scanning = 'W';
  cases[3].facts.scanned = 21000;
  cases[4].facts.failure = ERROR_FILE_NOT_FOUND;
  cases[4].facts.unreachable = true;
  cases[4].facts.folder = "Q:\\BACKUP";
  cases[4].facts.pending = 1;
  cases[5].facts.failure = ERROR_DISK_FULL;
  cases[6].facts.lastCopy = FILETIME{};
  for (const Case& c : cases) {
    EXPECT_EQ("Corvana \x96 " + c.tip, TipLine(c.facts)) << c.what;
    EXPECT_EQ(c.line, StatusLine(c.facts)) << c.what;
  }
}

TEST_F(StatusWords, HistoryRowsSayWhenWhatAndWhy) {
  const SYSTEMTIME today = Local(2027, 3, 1, 9, 30), at = Local(2027, 3, 1, 8, 15);
  struct Case {
    HistoryKind kind;
    DWORD code;
    uint64_t value;
    const char* path;
    int languageOffset;
    std::string what;
  } cases[] = {
      {HistoryKind::kCopy, 0, 0, "C:\\Data\\a.doc", 1000, "Backed up: C:\\Data\\a.doc"},
      {HistoryKind::kFailure, ERROR_ACCESS_DENIED, 0, "C:\\Data\\b.doc", 1000, "Not backed up: C:\\Data\\b.doc \x96 "},
      {HistoryKind::kArchive, 0, 1048576, "Q:\\BACKUP\\x.zip", 1000,
       "Daily archive made: Q:\\BACKUP\\x.zip (" + PlatformNumber("1048576") + " bytes)"},
      {HistoryKind::kLook, 12, 21000, "W:", 0,
       "Durchsicht von W: \x96 " + PlatformNumber("21000") + " Dateien, 12 davon ge\xE4ndert"},
      {HistoryKind::kLook, 0, 7, "T:", 1000, "Look at T: \x96 7 files, 0 of them changed"},
      {HistoryKind::kRestore, 0, 0, "C:\\Data\\c.doc", 0, "Wiederhergestellt: C:\\Data\\c.doc"},
      {HistoryKind::kFailure, ERROR_PATH_NOT_FOUND, kFolderFailure, "Q:\\BACKUP", 1000, "Backup folder Q:\\BACKUP: "},
  };
  for (const Case& c : cases) {
    LanguageOffset = c.languageOffset;
    HistoryEvent event;
    event.when = UtcOf(at);
    event.kind = c.kind;
    event.code = c.code;
    event.value = c.value;
    event.path = c.path;
    const std::string row = HistoryRow(event, today);
    EXPECT_EQ(0u, row.find(PlatformTime(at) + "\t" + c.what)) << row;
  }
  // A failure names its reason in the system's words.
  HistoryEvent failure;
  failure.when = UtcOf(at);
  failure.kind = HistoryKind::kFailure;
  failure.code = ERROR_ACCESS_DENIED;
  failure.path = "C:\\x";
  EXPECT_NE(std::string::npos, HistoryRow(failure, today).find(ReasonText(ERROR_ACCESS_DENIED)));
  EXPECT_FALSE(ReasonText(ERROR_ACCESS_DENIED).empty());
  EXPECT_EQ(std::string::npos, ReasonText(ERROR_ACCESS_DENIED).find('\n'));
}

TEST_F(StatusWords, BalloonsInBothLanguages) {
  StatusFacts facts;
  facts.folder = "Q:\\BACKUP";
  facts.pending = 1200;
  NoticeDetail detail;
  detail.lookDrive = "W:";
  detail.lookFound = 5000;
  struct Case {
    NoticeCause cause;
    int languageOffset;
    std::string part;
    bool warning;
  } cases[] = {
      {NoticeCause::kFolderUnreachable, 1000, "The backup folder Q:\\BACKUP cannot be reached", true},
      {NoticeCause::kFolderUnreachable, 0, "Der Sicherungsordner Q:\\BACKUP ist nicht erreichbar", true},
      {NoticeCause::kDiskFull, 1000, "The backup drive of Q:\\BACKUP is full", true},
      {NoticeCause::kNothingBackedUp, 1000,
       "Nothing has been backed up for 2 days,\nand " + PlatformNumber("1200") + " files wait", true},
      {NoticeCause::kManyMissed, 0, "Die Durchsicht von W: fand " + PlatformNumber("5000") + " \xC4nderungen", false},
      {NoticeCause::kHealthy, 1000, "Backups work again.", false},
  };
  for (const Case& c : cases) {
    LanguageOffset = c.languageOffset;
    const NoticeWords words = NoticeText(c.cause, facts, detail);
    EXPECT_NE(std::string::npos, words.text.find(c.part)) << words.text;
    EXPECT_EQ(c.warning, words.warning) << words.text;
    EXPECT_FALSE(words.title.empty());
    EXPECT_LT(words.text.size(), 256u) << "fits the balloon";
  }
}

}  // namespace
