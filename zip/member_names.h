#pragma once
// Member names (OEM code page): as stored, an archive may separate folders with '/' or '\'. Kept
// members keep their bytes; new members are written with '/'; names are matched ignoring case and
// which separator was used.

#include <cstdint>

// Turns every '\' of name (length bytes) into '/'.
void name_to_slashes(char* name, uint32_t length);

// True when a and b are the same name for the files they describe: letters compared without regard
// to case, '/' and '\' alike.
bool same_member_name(const char* a, const char* b);

// True when the first length bytes of a and b are equal, '/' and '\' taken alike.
bool equal_but_separators(const char* a, const char* b, uint32_t length);
