#include "unicode_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Each name in UTF-8 as written out by hand, and the code pages that hold it exactly or not at all.
struct Name {
  const wchar_t* text;
  const char* utf8;
  UINT holds;  // a code page with every character of the name
  UINT lacks;  // one without some of them: no best-fit stand-in may pass for the name
};

const Name kNames[] = {
    {L"Zaż\u00F3łć.txt", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.txt", 1250, 1252},           // Latin-2
    {L"Привет.txt", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt", 1251, 1252},  // Cyrillic
    {L"Ωmega.txt", "\xCE\xA9mega.txt", 1253, 1252},                                       // Greek
    {L"日本語.txt", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", 932, 1252},               // CJK
    {L"M\u00FCller.txt", "M\xC3\xBCller.txt", 1252, 1251},
    {L"\u0160x.txt", "\xC5\xA0x.txt", 1252, 850},  // best fit would make it "Sx.txt"
    {L"\u20ACuro.txt", "\xE2\x82\xACuro.txt", 1252, 850},
    {L"e\u0301t\u00E9.txt", "e\xCC\x81t\xC3\xA9.txt", 0, 1252},  // combining acute, then a precomposed one
    {L"\U0001F600.txt", "\xF0\x9F\x98\x80.txt", 0, 1252},        // a surrogate pair
};

TEST(UnicodeText, Utf8BothWaysForEveryName) {
  for (const Name& name : kNames) {
    EXPECT_EQ(Utf8FromWide(name.text), name.utf8) << name.utf8;
    EXPECT_EQ(WideFromUtf8(name.utf8), name.text) << name.utf8;
  }
  EXPECT_EQ(std::wstring(L"\U0001F600").size(), 2u) << "the emoji must be a surrogate pair here";
}

TEST(UnicodeText, ACodePageHoldsANameExactlyOrSaysItCannot) {
  for (const Name& name : kNames) {
    std::string bytes;
    if (name.holds) {
      EXPECT_TRUE(CodePageFromWide(name.holds, name.text, &bytes)) << name.utf8 << " in " << name.holds;
      EXPECT_EQ(WideFromCodePage(name.holds, bytes), name.text) << name.utf8 << " in " << name.holds;
    }
    EXPECT_FALSE(CodePageFromWide(name.lacks, name.text, &bytes)) << name.utf8 << " in " << name.lacks;
  }
}

TEST(UnicodeText, KnownBytesOfTheCodePages) {
  std::string bytes;
  ASSERT_TRUE(CodePageFromWide(1252, L"M\u00FCller \u20AC", &bytes));
  EXPECT_EQ(bytes, "M\xFCller \x80");
  ASSERT_TRUE(CodePageFromWide(850, L"M\u00FCller", &bytes));
  EXPECT_EQ(bytes, "M\x81ller");
  EXPECT_EQ(WideFromCodePage(1251, "\xCF\xF0\xE8"), L"При");
}

TEST(UnicodeText, AnsiIsTheSystemCodePage) {
  const std::wstring text = L"M\u00FCller";
  std::string ansi, expected;
  const bool fits = CodePageFromWide(GetACP(), text, &expected);
  EXPECT_EQ(AnsiFromWide(text, &ansi), fits);
  EXPECT_EQ(ansi, expected);
  EXPECT_EQ(WideFromAnsi(expected), fits ? text : WideFromCodePage(GetACP(), expected));
}

TEST(UnicodeText, EmptyAndEmbeddedNul) {
  std::string bytes = "x";
  EXPECT_TRUE(CodePageFromWide(1252, L"", &bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(WideFromUtf8(""), L"");
  const std::wstring withNul(L"a\0b", 3);
  EXPECT_EQ(Utf8FromWide(withNul), std::string("a\0b", 3)) << "the length is the text's, not up to a NUL";
}

}  // namespace
