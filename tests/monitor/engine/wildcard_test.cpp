#include "wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(WildMatch, Table) {
  const Case cases[] = {
      {"TMP", "TMP", true},
      {"TMP", "tmp", true},  // text upper-cased, pattern already upper case
      {"TMP", "TMP1", false},
      {"TMP", "TM", false},
      {"T?P", "TXP", true},
      {"T?P", "TP", false},
      {"*", "A", true},
      {"*", "", false},  // a first star needs a character left
      {"", "", true},
      {"", "A", false},
      {"T*", "TMP", true},
      {"T*", "T", false},
      {"T*", "", false},
      {"*.BAK", "Y.BAK", true},
      {"*.BAK", ".BAK", true},
      {"*.BAK", "Y.BAK.OLD", false},
      {"NTUSER*", "ntuser", false},
      {"NTUSER*", "ntuser.dat", true},
      {"C:\\DATA\\*.TMP", "C:\\DATA\\SUB\\Z.TMP", true},  // the star spans "\"
      {"C:\\DATA\\*.TMP", "C:\\DATA\\Z.TXT", false},
      {"A*B*C", "AXXBYYC", true},
      {"A*B*C", "AXXBYY", false},
      {"A**", "AB", true},
      {"?", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.matches, WildMatch(c.pattern, c.text)) << c.pattern << " vs " << c.text;
  }
}

TEST(WildMatchTail, Table) {
  const Case cases[] = {
      {"", "", true},                                    // an empty pattern matches
      {"", "ANY", true},        {".BAK", ".BAK", true},  // the leading star matches an empty run
      {".BAK", "X.BAK", true},  {".BAK", "X.BAKE", false},
      {"?", "", false},         {"?", "A", true},
      {"A*C", "XAC", true},     {"A*C", "XABBBC", true},
      {"A*C", "XABBBD", false}, {"B", "abc", false},
      {"C", "abc", true},       {"\\SUB\\*", "C:\\X\\SUB\\F", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.matches, WildMatchTail(c.pattern, c.text)) << c.pattern << " vs " << c.text;
  }
}

// Trying every start position, as the rule is written: the fast matcher must agree with it.
bool TailByStarts(const std::string& pattern, const std::string& text);

bool AttemptAt(const std::string& pattern, size_t p, const std::string& text, size_t t) {
  for (;;) {
    const char pc = p < pattern.size() ? pattern[p] : 0;
    const char tc = t < text.size() ? UpperChar(text[t]) : 0;
    if (pc == '*') return TailByStarts(pattern.substr(p + 1), text.substr(t));
    if (pc == '?') {
      if (tc == 0) return false;
    } else if (pc != tc) {
      return false;
    }
    if (pc == 0) return true;
    ++p;
    ++t;
  }
}

bool TailByStarts(const std::string& pattern, const std::string& text) {
  for (size_t k = 0; k <= text.size(); ++k) {
    if (AttemptAt(pattern, 0, text, k)) return true;
  }
  return false;
}

TEST(WildMatchTail, AgreesWithTryingEveryStart) {
  const char* patterns[] = {"",    "A",   "?",     "*",     "A*",  "*A",  "A?B", "A*B",
                            "?*?", "**A", "A*A*A", "AB*BA", "*?A", "B?*", "A*B*"};
  const char* texts[] = {"",     "a",    "b",    "ab",    "ba",   "aab", "abab", "abba",
                         "aaab", "baaa", "a\\b", "abcab", "bbbb", "aba", "xaay"};
  for (const char* p : patterns) {
    for (const char* t : texts) {
      EXPECT_EQ(TailByStarts(p, t), WildMatchTail(p, t)) << "pattern " << p << " text " << t;
    }
  }
}

TEST(UpperChar, FollowsThePlatform) {
  EXPECT_EQ('A', UpperChar('a'));
  EXPECT_EQ('\\', UpperChar('\\'));
  EXPECT_EQ(static_cast<char>(0xC4), UpperChar(static_cast<char>(0xE4)));  // a umlaut in code page 1252
  EXPECT_EQ(0, UpperChar(0));
}

}  // namespace
