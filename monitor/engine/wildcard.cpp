#include "wildcard.h"

#include <windows.h>

namespace {

struct UpperTable {
  char map[256];
  UpperTable() {
    for (int c = 0; c < 256; ++c) {
      map[c] =
          static_cast<char>(reinterpret_cast<UINT_PTR>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(c)))));
    }
    map[0] = 0;
  }
};

}  // namespace

char UpperChar(char c) {
  static const UpperTable table;  // thread-safe one-time initialisation
  return table.map[static_cast<unsigned char>(c)];
}

bool WildMatch(const char* pattern, const char* text) {
  while (*pattern && *text) {
    if (*pattern == '*') return WildMatchTail(pattern + 1, text);
    if (*pattern != '?' && *pattern != UpperChar(*text)) return false;
    ++pattern;
    ++text;
  }
  return *pattern == 0 && *text == 0;
}

// Greedy matching with a return to the last star: linear in practice, and the same results as trying
// every start position in turn, without deep recursion on patterns with many stars.
bool WildMatchTail(const char* pattern, const char* text) {
  const char* starPattern = pattern;
  const char* starText = text;
  while (*text) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starText = text;
    } else if (*pattern && (*pattern == '?' || *pattern == UpperChar(*text))) {
      ++pattern;
      ++text;
    } else {
      pattern = starPattern;
      text = ++starText;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}
