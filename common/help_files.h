#pragma once
// The user guide's help files, one a language, which both programs take from beside themselves.

#include <string>

constexpr char kEnglishHelpFile[] = "corvhelp.chm";
constexpr char kGermanHelpFile[] = "corvhelp-de.chm";

// The help file in folder (ending in a backslash) for the language: the German one when german, and
// the English one where that is missing, so that a folder with the English help alone (copied by hand,
// say) still has help.
std::string HelpFileIn(const std::string& folder, bool german);
