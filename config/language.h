// The language of the program's texts: German when the user's language is German, else English, chosen
// the way the monitor chooses. The texts themselves are in the string table (resource.h).
#pragma once

#include <string>

extern bool German;  // set once at the start, before the window is made

// True when the user's default language is German.
bool UserLanguageIsGerman();
// Text ID of the string table in the program's language.
std::wstring LoadText(int id);
// TEXT with "%1" replaced by FIRST, "%2" by SECOND and "%3" by THIRD.
std::wstring Fill(const std::wstring& text, const std::wstring& first, const std::wstring& second = std::wstring(),
                  const std::wstring& third = std::wstring());
