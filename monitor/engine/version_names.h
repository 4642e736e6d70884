// Names in the backup tree that need no file system: the numbered versions of a backup copy, and
// where the folder creation of a backup path begins.
#pragma once

#include <string>

// The longest path the platform's wide calls take through the long-path prefix, without its NUL.
constexpr size_t kLongestPathChars = 32767 - 1;

// Version k of the backup copy target into out: target cut at its last "." followed by "0", k in
// decimal and the text after that "." ("%s0%u.%s"), or, without a ".", "%s0%u". False, with out
// empty, when the name would be longer than kLongestPathChars.
bool VersionName(const std::wstring& target, unsigned k, std::wstring* out);

// True when the version names of target lie beside it: its last "." belongs to the file name. When
// the last "." is in a folder name, the version names point into another folder.
bool VersionsBesideCopy(const std::wstring& target);

// Offset of the first folder that the creation of path checks: after "\\server\" for a network path
// (so the share itself is checked, never created), otherwise after the drive's "X:\".
size_t FirstFolderOffset(const std::wstring& path);

// The same for ANSI paths walked by character (a double-byte code page), in 260-byte buffers; kept for
// the callers that still hold ANSI paths.
bool VersionName(const char* target, unsigned k, char* out);
bool VersionsBesideCopy(const char* target);
int FirstFolderOffset(const char* path);
