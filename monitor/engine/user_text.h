// The monitor's texts for the user. Every one lives in the string table of the program's resources
// (monitor/shell/strings.rc), German at its id and English at the id + 1000, and is looked up by its id
// in the language the process entry chose (LanguageOffset): the code holds no words of its own.
#pragma once

#include <windows.h>

#include <string>

#include "text_ids.h"

// The text of id in the user's language; "" when the table lacks it. Any thread.
std::string UserText(UINT id);

// A local moment written after pattern, a text of the table (IDS_MOMENT_MINUTES, IDS_MOMENT_SECONDS):
// YYYY, MM, DD, hh, mm and ss stand for the year, month, day, hour, minute and second with their
// leading zeros; every other character stays as it is.
std::string MomentText(const SYSTEMTIME& local, const std::string& pattern);
