#include "stored_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "unicode_text.h"

namespace {

TEST(StoredText, WritesTheMarkThenUtf8) {
  EXPECT_EQ(StoredTextBytes(L"T:\\\u65E5\\\U0001F600.txt\r\n"),
            "\xEF\xBB\xBFT:\\\xE6\x97\xA5\\\xF0\x9F\x98\x80.txt\r\n");
  EXPECT_EQ(StoredTextBytes(L""), "\xEF\xBB\xBF");
}

// Files of earlier versions have no mark and hold the ANSI code page's bytes, umlauts included.
TEST(StoredText, ReadsEitherForm) {
  const std::wstring text = L"T:\\M\u00FCller\\\u00C4rger.txt\r\n";
  std::string ansi;
  ASSERT_TRUE(AnsiFromWide(text, &ansi)) << "the test prefix's code page has no umlauts";
  struct Case {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {ansi, text},          {StoredTextBytes(text), text},          {"", L""},
      {"\xEF\xBB\xBF", L""}, {"\xEF\xBB", WideFromAnsi("\xEF\xBB")},  // a cut mark is no mark
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextOfStoredBytes(c.bytes), c.text) << c.bytes;
  }
}

TEST(StoredText, EveryNameRoundTrips) {
  const wchar_t* names[] = {L"Zaż\u00F3łć", L"Привет", L"Ωmega", L"日本語", L"e\u0301", L"\U0001F600", L"\u20AC"};
  for (const wchar_t* name : names) {
    EXPECT_EQ(TextOfStoredBytes(StoredTextBytes(name)), name) << Utf8FromWide(name);
  }
}

}  // namespace
