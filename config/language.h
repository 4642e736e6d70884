// The language of the program's texts: German when the user's language is German, else English, chosen
// the way the monitor chooses.
#pragma once

#include <string>

extern bool German;  // set once at the start, before the window is made

// True when the user's default language is German.
bool UserLanguageIsGerman();
// The text in the program's language.
inline const char* Tr(const char* english, const char* german) { return German ? german : english; }
// The string resource ID in the program's language.
std::string LoadText(int id);
// TEXT with "%1" replaced by FIRST and "%2" by SECOND.
std::string Fill(const char* text, const std::string& first, const std::string& second = std::string());
