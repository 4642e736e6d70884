#include "lost_changes_log.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "backup_fixture.h"
#include "engine.h"
#include "stored_text.h"

namespace {

TEST(LostChangesLog, LinesSayWhenAndWhichDriveInTheUsersLanguage) {
  const SYSTEMTIME at = {2026, 12, 2, 22, 9, 5, 7, 0};
  char line[200];
  LanguageOffset = 1000;
  FormatLostChangesLine(at, 'C', line, sizeof line);
  EXPECT_EQ(std::string("2026-12-22 09:05:07  Drive C: changes were missed; the drive is being searched for them"),
            line);
  LanguageOffset = 0;
  FormatLostChangesLine(at, 'D', line, sizeof line);
  EXPECT_EQ(std::string("22.12.2026 09:05:07  Laufwerk D: \xC4nderungen gingen verloren, das Laufwerk wird nach "
                        "ihnen durchsucht"),
            line);
}

TEST(LostChangesLog, AStuckFileSaysWhenWhichFileAndWhyInTheUsersLanguage) {
  const SYSTEMTIME at = {2026, 3, 0, 1, 23, 59, 0, 0};
  LanguageOffset = 1000;
  EXPECT_EQ(L"2026-03-01 23:59:00  C:\\Data\\report.doc: not backed up after 3 attempts: Access denied.",
            FormatStuckFileLine(at, L"C:\\Data\\report.doc", "Access denied.", 3));
  LanguageOffset = 0;
  EXPECT_EQ(L"01.03.2026 23:59:00  C:\\Daten\\\u00DCbersicht.xls: nach 3 Versuchen nicht gesichert: Zugriff verweigert",
            FormatStuckFileLine(at, L"C:\\Daten\\\u00DCbersicht.xls", "Zugriff verweigert", 3));
  // A name the code page cannot hold keeps every character.
  EXPECT_EQ(L"01.03.2026 23:59:00  C:\\\u5199\u771F\\\U0001F600.txt: nach 3 Versuchen nicht gesichert: x",
            FormatStuckFileLine(at, L"C:\\\u5199\u771F\\\U0001F600.txt", "x", 3));
}

TEST(LostChangesLog, AppendsBesideTheFileListAndStartsAgainWhenLarge) {
  fixture::MakeFolders("T:\\lostlog");
  lstrcpyA(IniPath, "T:\\lostlog\\corvand.ini");
  DeleteFileA("T:\\lostlog\\missed.log");
  DeleteFileA("T:\\lostlog\\missed.old");
  char path[kPathBytes];
  ASSERT_TRUE(LostChangesLogPath(path));
  EXPECT_STREQ("T:\\lostlog\\missed.log", path);

  LanguageOffset = 1000;
  NoteLostChanges('C');
  NoteLostChanges('E');
  const std::string text = fixture::ReadText(path);
  EXPECT_TRUE(StartsWithUtf8Mark(text)) << text;
  EXPECT_NE(std::string::npos, text.find("Drive C:")) << text;
  EXPECT_NE(std::string::npos, text.find("Drive E:")) << text;
  EXPECT_EQ(2u, static_cast<size_t>(std::count(text.begin(), text.end(), '\n'))) << text;

  for (int i = 0; i < 400; ++i) NoteLostChanges('F');
  EXPECT_TRUE(fixture::Exists("T:\\lostlog\\missed.old")) << "the older part is kept beside it";
  EXPECT_LT(fixture::ReadText(path).size(), 40000u) << "the log stays short";
  EXPECT_TRUE(StartsWithUtf8Mark(fixture::ReadText(path))) << "the log begun again has its mark";
  IniPath[0] = 0;
}

// A log of an earlier version holds ANSI bytes without the mark: it is rewritten in UTF-8 before the
// first new line, so that the file never mixes the two and no umlaut of its old lines is lost.
TEST(LostChangesLog, AnEarlierVersionsAnsiLogGoesOnInUtf8) {
  ASSERT_EQ(1252u, GetACP()) << "the fixture's bytes are those of code page 1252";
  fixture::MakeFolders("T:\\lostlog");
  lstrcpyA(IniPath, "T:\\lostlog\\corvand.ini");
  const std::string earlier =
      "01.03.2026 23:59:00  C:\\Daten\\\xDC"
      "bersicht.xls: nach 3 Versuchen nicht gesichert\r\n";
  ASSERT_TRUE(fixture::WriteText("T:\\lostlog\\missed.log", earlier));
  LanguageOffset = 0;
  NoteStuckFile("C:\\Daten\\M\xFCller.doc", ERROR_ACCESS_DENIED);
  const std::string text = fixture::ReadText("T:\\lostlog\\missed.log");
  const std::string earlierInUtf8 =
      "\xEF\xBB\xBF"
      "01.03.2026 23:59:00  C:\\Daten\\\xC3\x9C"
      "bersicht.xls: nach 3 Versuchen nicht gesichert\r\n";
  EXPECT_EQ(earlierInUtf8, text.substr(0, earlierInUtf8.size()));
  EXPECT_NE(std::string::npos, text.find("C:\\Daten\\M\xC3\xBC"
                                         "ller.doc",
                                         earlierInUtf8.size()))
      << text;
  EXPECT_EQ(std::string::npos, text.find_first_of("\xDC\xFC")) << "an ANSI byte is left";
  EXPECT_EQ(std::string::npos, text.find("\xEF\xBB\xBF", 1)) << "a second mark in the middle";
  EXPECT_FALSE(fixture::Exists("T:\\lostlog\\missed.$$$"));
  IniPath[0] = 0;
}

// What can never be copied gets one line at once, with its whole name; the log stays UTF-8 behind its
// mark, so an earlier version's lines and the new ones read alike.
TEST(LostChangesLog, AFileThatCannotBeCopiedIsSaidOnceWithItsWholeName) {
  fixture::MakeFolders("T:\\lostlog");
  lstrcpyA(IniPath, "T:\\lostlog\\corvand.ini");
  DeleteFileA("T:\\lostlog\\missed.log");
  LanguageOffset = 1000;
  const SYSTEMTIME at = {2027, 1, 1, 4, 8, 30, 0, 0};
  const std::wstring path = L"C:\\\u041F\u0440\u0438\\" + std::wstring(300, L'n') + L"\U0001F600.txt";
  EXPECT_EQ(L"2027-01-04 08:30:00  " + path + L": cannot be backed up: The name is refused.",
            FormatUncopiableFileLine(at, path, "The name is refused."));

  EXPECT_EQ(0u, UncopiableFileError(path));
  NoteUncopiableFile(path, ERROR_INVALID_NAME);
  NoteUncopiableFile(path, ERROR_INVALID_NAME);
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), UncopiableFileError(path));
  std::wstring upper = path;
  CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), UncopiableFileError(upper)) << "case is ignored";
  const std::string text = fixture::ReadText("T:\\lostlog\\missed.log");
  ASSERT_TRUE(StartsWithUtf8Mark(text));
  const std::wstring lines = TextOfStoredBytes(text);
  EXPECT_NE(std::wstring::npos, lines.find(path + L": cannot be backed up: "));
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), L'\n')) << "said once";
  IniPath[0] = 0;
}

}  // namespace
