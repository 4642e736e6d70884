// The long form of a path.
#pragma once

#include <string>

// Converts path to its long form, of any length; leaves it unchanged when that fails.
void MakeLongName(std::wstring& path);

// Converts an ANSI path in its 260-byte buffer to its long form; leaves it unchanged when that fails.
void MakeLongName(char* path);
