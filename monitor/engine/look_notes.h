// The lines for the log that say what a look could not judge, in the user's language, worded from the
// monitor's string table. The caller's log puts its moment in front of each.
#pragma once

#include <string>
#include <vector>

#include "drive_look.h"

std::wstring LookNoteLine(const LookNote& note);
std::vector<std::wstring> LookNoteLines(const std::vector<LookNote>& notes);
