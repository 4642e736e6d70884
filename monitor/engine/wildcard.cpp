#include "wildcard.h"

#include <windows.h>

#include <memory>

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

// 128 KB, made at the first use: one call of the platform for all 65,536 units.
struct WideUpperTable {
  std::unique_ptr<wchar_t[]> map{new wchar_t[0x10000]};
  WideUpperTable() {
    for (int c = 0; c < 0x10000; ++c) map[c] = static_cast<wchar_t>(c);
    // Surrogates alone are no characters: the mapping is asked for the rest only.
    std::unique_ptr<wchar_t[]> upper(new wchar_t[0x10000]);
    const int below = 0xD800, above = 0xE000;
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, map.get(), below, upper.get(), below, nullptr, nullptr,
                      0) == below) {
      for (int c = 0; c < below; ++c) map[c] = upper[c];
    }
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, map.get() + above, 0x10000 - above, upper.get(),
                      0x10000 - above, nullptr, nullptr, 0) == 0x10000 - above) {
      for (int c = above; c < 0x10000; ++c) map[c] = upper[c - above];
    }
    map[0] = 0;
  }
};

const WideUpperTable& WideTable() {
  static const WideUpperTable table;  // thread-safe one-time initialisation
  return table;
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c < 0xE000; }

// The character after the one at text (a surrogate pair is one); text is not at its end.
const wchar_t* AfterChar(const wchar_t* text) {
  return IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]) ? text + 2 : text + 1;
}

// Whether pattern's unit at p takes the character at text: "?" any, else the unit upper-cased.
bool Takes(wchar_t p, const wchar_t* text, const wchar_t* upper) {
  return p == L'?' || p == upper[static_cast<unsigned short>(*text)];
}

}  // namespace

char UpperChar(char c) {
  static const UpperTable table;  // thread-safe one-time initialisation
  return table.map[static_cast<unsigned char>(c)];
}

wchar_t UpperChar(wchar_t c) { return WideTable().map[static_cast<unsigned short>(c)]; }

void UpperPath(std::wstring& text) {
  const wchar_t* map = WideTable().map.get();
  for (wchar_t& c : text) c = map[static_cast<unsigned short>(c)];
}

std::wstring UpperPathOf(std::wstring text) {
  UpperPath(text);
  return text;
}

bool WildMatch(const wchar_t* pattern, const wchar_t* text) {
  const wchar_t* upper = WideTable().map.get();
  while (*pattern && *text) {
    if (*pattern == L'*') return WildMatchTail(pattern + 1, text);
    if (!Takes(*pattern, text, upper)) return false;
    text = *pattern == L'?' ? AfterChar(text) : text + 1;
    ++pattern;
  }
  return *pattern == 0 && *text == 0;
}

// Greedy matching with a return to the last star: linear in practice, and the same results as trying
// every start position in turn, without deep recursion on patterns with many stars.
bool WildMatchTail(const wchar_t* pattern, const wchar_t* text) {
  const wchar_t* upper = WideTable().map.get();
  const wchar_t* starPattern = pattern;
  const wchar_t* starText = text;
  while (*text) {
    if (*pattern == L'*') {
      starPattern = ++pattern;
      starText = text;
    } else if (*pattern && Takes(*pattern, text, upper)) {
      text = *pattern == L'?' ? AfterChar(text) : text + 1;
      ++pattern;
    } else {
      pattern = starPattern;
      text = starText = AfterChar(starText);
    }
  }
  while (*pattern == L'*') ++pattern;
  return *pattern == 0;
}
