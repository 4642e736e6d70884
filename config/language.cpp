#include "language.h"

#include <windows.h>

#include "resource.h"

bool German = false;

bool UserLanguageIsGerman() { return PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_GERMAN; }

std::wstring Fill(const std::wstring& text, const std::wstring& first, const std::wstring& second,
                  const std::wstring& third) {
  std::wstring out;
  for (const wchar_t* p = text.c_str(); *p; ++p) {
    if (p[0] == L'%' && p[1] >= L'1' && p[1] <= L'3') {
      out += p[1] == L'1' ? first : p[1] == L'2' ? second : third;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::wstring LoadText(int id) {
  // Read in place, without a buffer of a guessed size: the warnings run to several hundred characters.
  const wchar_t* wide = nullptr;
  int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(German ? id + IDS_GERMAN : id),
                           reinterpret_cast<LPWSTR>(&wide), 0);
  if (length <= 0 || !wide) return std::wstring();
  return std::wstring(wide, static_cast<size_t>(length));
}
