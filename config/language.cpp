#include "language.h"

#include <windows.h>

#include "resource.h"

bool German = false;

bool UserLanguageIsGerman() { return PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_GERMAN; }

std::string Fill(const std::string& text, const std::string& first, const std::string& second,
                 const std::string& third) {
  std::string out;
  for (const char* p = text.c_str(); *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '3') {
      out += p[1] == '1' ? first : p[1] == '2' ? second : third;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string LoadText(int id) {
  // Read in place, without a buffer of a guessed size: the warnings run to several hundred characters.
  const wchar_t* wide = nullptr;
  int length = LoadStringW(GetModuleHandleA(nullptr), static_cast<UINT>(German ? id + IDS_GERMAN : id),
                           reinterpret_cast<LPWSTR>(&wide), 0);
  if (length <= 0 || !wide) return std::string();
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, wide, length, &text[0], bytes, nullptr, nullptr);
  return text;
}
