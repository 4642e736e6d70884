// The special folders that the FOLDERS section names by "#" and a code.
#pragma once

#include <windows.h>

constexpr int kRecycleBinsCode = 64;

// Resolves code into out (kConfigValueBytes): 0 to 12 the value of that name under the Shell Folders
// key (shellFolders, may be NULL), 65 the Windows directory, 66 the system directory, 67 the temporary
// folder (with its trailing "\", in its long form). False, with out empty, for a code outside these,
// a value that cannot be read or does not fit. The recycle bins (64) are two entries: the caller's.
bool ResolveSpecialFolder(int code, HKEY shellFolders, char* out);

// Opens the current user's Shell Folders key (its path is resource string 2); NULL when it cannot.
HKEY OpenShellFolders();

// Parses the decimal code after a "#"; false for anything but digits (such entries are skipped).
bool ParseEntryCode(const char* digits, int* code);
