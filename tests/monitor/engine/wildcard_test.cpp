#include "wildcard.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "unicode_text.h"

namespace {

struct Case {
  const wchar_t* pattern;
  const wchar_t* text;
  bool matches;
};

std::string Shown(const std::wstring& text) { return Utf8FromWide(text); }

TEST(WildMatch, Table) {
  const Case cases[] = {
      {L"TMP", L"TMP", true},
      {L"TMP", L"tmp", true},  // text upper-cased, pattern already upper case
      {L"TMP", L"TMP1", false},
      {L"TMP", L"TM", false},
      {L"T?P", L"TXP", true},
      {L"T?P", L"TP", false},
      {L"*", L"A", true},
      {L"*", L"", false},  // a first star needs a character left
      {L"", L"", true},
      {L"", L"A", false},
      {L"T*", L"TMP", true},
      {L"T*", L"T", false},
      {L"T*", L"", false},
      {L"*.BAK", L"Y.BAK", true},
      {L"*.BAK", L".BAK", true},
      {L"*.BAK", L"Y.BAK.OLD", false},
      {L"NTUSER*", L"ntuser", false},
      {L"NTUSER*", L"ntuser.dat", true},
      {L"C:\\DATA\\*.TMP", L"C:\\DATA\\SUB\\Z.TMP", true},  // the star spans "\"
      {L"C:\\DATA\\*.TMP", L"C:\\DATA\\Z.TXT", false},
      {L"A*B*C", L"AXXBYYC", true},
      {L"A*B*C", L"AXXBYY", false},
      {L"A**", L"AB", true},
      {L"?", L"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.matches, WildMatch(c.pattern, c.text)) << Shown(c.pattern) << " vs " << Shown(c.text);
  }
}

TEST(WildMatchTail, Table) {
  const Case cases[] = {
      {L"", L"", true},                                      // an empty pattern matches
      {L"", L"ANY", true},        {L".BAK", L".BAK", true},  // the leading star matches an empty run
      {L".BAK", L"X.BAK", true},  {L".BAK", L"X.BAKE", false},
      {L"?", L"", false},         {L"?", L"A", true},
      {L"A*C", L"XAC", true},     {L"A*C", L"XABBBC", true},
      {L"A*C", L"XABBBD", false}, {L"B", L"abc", false},
      {L"C", L"abc", true},       {L"\\SUB\\*", L"C:\\X\\SUB\\F", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.matches, WildMatchTail(c.pattern, c.text)) << Shown(c.pattern) << " vs " << Shown(c.text);
  }
}

// Trying every start position, as the rule is written: the fast matcher must agree with it. A
// character is a UTF-16 unit or a surrogate pair.
bool TailByStarts(const std::wstring& pattern, const std::wstring& text);

size_t CharLength(const std::wstring& text, size_t at) {
  return at + 1 < text.size() && text[at] >= 0xD800 && text[at] < 0xDC00 && text[at + 1] >= 0xDC00 &&
                 text[at + 1] < 0xE000
             ? 2
             : 1;
}

bool AttemptAt(const std::wstring& pattern, size_t p, const std::wstring& text, size_t t) {
  for (;;) {
    const wchar_t pc = p < pattern.size() ? pattern[p] : 0;
    const wchar_t tc = t < text.size() ? UpperChar(text[t]) : 0;
    if (pc == L'*') return TailByStarts(pattern.substr(p + 1), text.substr(t));
    if (pc == L'?') {
      if (tc == 0) return false;
      t += CharLength(text, t);
      ++p;
      continue;
    }
    if (pc != tc) return false;
    if (pc == 0) return true;
    ++p;
    ++t;
  }
}

bool TailByStarts(const std::wstring& pattern, const std::wstring& text) {
  for (size_t start = 0;; start += CharLength(text, start)) {
    if (AttemptAt(pattern, 0, text, start)) return true;
    if (start >= text.size()) return false;
  }
}

TEST(WildMatchTail, AgreesWithTryingEveryStart) {
  const wchar_t* patterns[] = {L"",    L"A",   L"?",     L"*",     L"A*",  L"*A",  L"A?B",  L"A*B",
                               L"?*?", L"**A", L"A*A*A", L"AB*BA", L"*?A", L"B?*", L"A*B*", L"?A?"};
  const wchar_t* texts[] = {L"",
                            L"a",
                            L"b",
                            L"ab",
                            L"ba",
                            L"aab",
                            L"abab",
                            L"abba",
                            L"aaab",
                            L"baaa",
                            L"a\\b",
                            L"abcab",
                            L"bbbb",
                            L"aba",
                            L"xaay",
                            L"\U0001F600a\U0001F600",
                            L"a\U0001F600b",
                            L"\U0001F600\U0001F600a"};
  for (const wchar_t* p : patterns) {
    for (const wchar_t* t : texts) {
      EXPECT_EQ(TailByStarts(p, t), WildMatchTail(p, t)) << "pattern " << Shown(p) << " text " << Shown(t);
    }
  }
}

// The table the filters and the pending list upper-case by agrees with the comparison of the file
// system (CompareStringOrdinal ignoring case) for every unit: equal to its upper case, and different
// from every other unit that the comparison tells apart from it.
TEST(UpperChar, AgreesWithTheOrdinalComparisonForEveryUnit) {
  int disagreements = 0;
  for (int c = 1; c < 0x10000; ++c) {
    const wchar_t unit = static_cast<wchar_t>(c);
    const wchar_t upper = UpperChar(unit);
    const bool same = CompareStringOrdinal(&unit, 1, &upper, 1, TRUE) == CSTR_EQUAL;
    if (!same && ++disagreements <= 10) ADD_FAILURE() << "U+" << std::hex << c << " upper-cased to U+" << int(upper);
  }
  EXPECT_EQ(0, disagreements);
  EXPECT_EQ(L'\u0160', UpperChar(L'\u0161'));
  EXPECT_EQ(L'\u0416', UpperChar(L'\u0436'));
  EXPECT_EQ(L'\u03a3', UpperChar(L'\u03c3'));
  EXPECT_EQ(L'\u00df', UpperChar(L'\u00df')) << "no one-to-two mappings";
  EXPECT_EQ(L'\xd83d', UpperChar(L'\xd83d')) << "surrogates stay";
}

TEST(UpperChar, FollowsThePlatform) {
  EXPECT_EQ('A', UpperChar('a'));
  EXPECT_EQ('\\', UpperChar('\\'));
  EXPECT_EQ(static_cast<char>(0xC4), UpperChar(static_cast<char>(0xE4)));  // a umlaut in code page 1252
  EXPECT_EQ(0, UpperChar('\0'));
}

}  // namespace
