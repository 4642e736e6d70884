#include "language.h"

#include <windows.h>

#include "resource.h"

bool German = false;

bool UserLanguageIsGerman() { return PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_GERMAN; }

std::string Fill(const char* text, const std::string& first, const std::string& second) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      out += p[1] == '1' ? first : second;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string LoadText(int id) {
  char text[256] = "";
  LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(German ? id + IDS_GERMAN : id), text, sizeof text);
  return text;
}
