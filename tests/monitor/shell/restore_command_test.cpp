// The command line of a folder restore: which lines are restores, what they ask for, which are refused
// (and then end with 2), the moments they name, and the exit code of a report.
#include "restore_command.h"

#include <gtest/gtest.h>

#include <string>

#include "unicode_text.h"

namespace {

FILETIME LocalMoment(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME local{};
  local.wYear = year;
  local.wMonth = month;
  local.wDay = day;
  local.wHour = hour;
  local.wMinute = minute;
  local.wSecond = second;
  local.wMilliseconds = 999;
  SYSTEMTIME utc;
  TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc);
  FILETIME out{};
  SystemTimeToFileTime(&utc, &out);
  return out;
}

TEST(RestoreCommandTest, RequestsAreReadWhole) {
  RestoreRequest r;
  ASSERT_TRUE(ParseRestoreRequest(
      L"corvand.exe /restore \"W:\\Docs\\\" /at \"2027-01-03 12:00\" /to \"E:\\Re stored\" /yes", &r));
  EXPECT_EQ(L"W:\\Docs", r.folder);
  EXPECT_EQ(L"E:\\Re stored", r.target);
  EXPECT_TRUE(r.yes);
  ASSERT_TRUE(r.atMoment);
  const FILETIME expected = LocalMoment(2027, 1, 3, 12, 0, 0);
  EXPECT_EQ(0, CompareFileTime(&expected, &r.at));

  ASSERT_TRUE(ParseRestoreRequest(L"\"C:\\Program Files\\corvand.exe\" /RESTORE W:", &r));
  EXPECT_EQ(L"W:\\", r.folder) << "a drive";
  EXPECT_FALSE(r.yes);
  EXPECT_FALSE(r.atMoment);
  EXPECT_TRUE(r.target.empty()) << "the original place";

  ASSERT_TRUE(ParseRestoreRequest(L"x /restore \"W:\\\" /yes", &r)) << "a drive as Explorer quotes it";
  EXPECT_EQ(L"W:\\", r.folder);
  EXPECT_TRUE(r.yes);

  ASSERT_TRUE(ParseRestoreRequest(L"x /restore W:\\a\\..\\b\\. /yes", &r));
  EXPECT_EQ(L"W:\\b", r.folder) << "the full form";
}

TEST(RestoreCommandTest, UnclearLinesAreRefused) {
  const wchar_t* const lines[] = {
      L"x /restore",
      L"x /restore /yes",
      L"x /restore docs /yes",
      L"x /restore \\\\srv\\share /yes",
      L"x /restore W:docs",
      L"x /restore W:\\Docs /at",
      L"x /restore W:\\Docs /at yesterday",
      L"x /restore W:\\Docs /at \"2027-13-01\"",
      L"x /restore W:\\Docs /at \"2027-02-30 10:00\"",
      L"x /restore W:\\Docs /at \"2027-01-03 25:00\"",
      L"x /restore W:\\Docs /to relative",
      L"x /restore W:\\Docs /to",
      L"x /restore W:\\Docs /yes /yes",
      L"x /restore W:\\Docs /to E:\\a /to E:\\b",
      L"x /restore W:\\Docs /fast",
      L"x /versions W:\\Docs\\a.txt",
  };
  for (const wchar_t* line : lines) {
    RestoreRequest r;
    EXPECT_FALSE(ParseRestoreRequest(line, &r)) << Utf8FromWide(line);
  }
  EXPECT_TRUE(IsRestoreCommandLine(L"x /restore /yes")) << "a restore, if a refused one: never the monitor's start";
  EXPECT_FALSE(IsRestoreCommandLine(L"x /versions W:\\a.txt"));
  EXPECT_FALSE(IsRestoreCommandLine(L"x"));
}

TEST(RestoreCommandTest, MomentsOfADateAloneMeanItsEnd) {
  struct Case {
    const wchar_t* text;
    FILETIME expected;
  };
  const Case cases[] = {
      {L"2027-01-03", LocalMoment(2027, 1, 3, 23, 59, 59)},
      {L"2027-01-03 07:05", LocalMoment(2027, 1, 3, 7, 5, 0)},
      {L"2028-02-29 23:59:30", LocalMoment(2028, 2, 29, 23, 59, 30)},
  };
  for (const Case& c : cases) {
    FILETIME got{};
    ASSERT_TRUE(ParseRestoreMoment(c.text, &got)) << Utf8FromWide(c.text);
    EXPECT_EQ(0, CompareFileTime(&c.expected, &got)) << Utf8FromWide(c.text);
  }
  FILETIME got{};
  // Days that do not exist: the platform's conversion takes 29 February of any year under Wine.
  for (const wchar_t* bad : {L"2027-1-3", L"2027-01-03T10:00", L"2027-01-03 10", L"2027-01-03 10:00:", L"2027-02-29",
                             L"2100-02-29", L"2027-04-31", L"2027-13-01", L"2027-00-10", L"2027-01-00",
                             L"2027-01-03 24:00", L"2027-01-03 12:60", L"2027-01-03 12:00:60"})
    EXPECT_FALSE(ParseRestoreMoment(bad, &got)) << Utf8FromWide(bad);
  EXPECT_TRUE(ParseRestoreMoment(L"2000-02-29", &got)) << "a leap day of a century divisible by 400";
}

RestoreLine LineOf(RestoreOutcome outcome) {
  RestoreLine line;
  line.outcome = outcome;
  return line;
}

TEST(RestoreCommandTest, ExitCodes) {
  RestoreReport report;
  EXPECT_EQ(kRestoreExitNothing, RestoreExitCode(report));
  report.planned = 2;
  report.lines = {LineOf(RestoreOutcome::kRestored), LineOf(RestoreOutcome::kSame)};
  EXPECT_EQ(kRestoreExitAllRestored, RestoreExitCode(report));
  for (RestoreOutcome problem :
       {RestoreOutcome::kFailed, RestoreOutcome::kRefused, RestoreOutcome::kUnreadable, RestoreOutcome::kNotBackedUp}) {
    RestoreReport failed = report;
    failed.lines.push_back(LineOf(problem));
    EXPECT_EQ(kRestoreExitSomeFailed, RestoreExitCode(failed)) << static_cast<int>(problem);
  }
  RestoreReport cancelled = report;
  cancelled.cancelled = true;
  EXPECT_EQ(kRestoreExitSomeFailed, RestoreExitCode(cancelled));
}

}  // namespace
