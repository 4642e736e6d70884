// Names in the backup tree that need no file system: the numbered versions of a backup copy, and
// where the folder creation of a backup path begins.
#pragma once

// Version k of the backup copy target into out (260 bytes): target cut at its last "." followed by
// "0", k in decimal and the text after that "." ("%s0%u.%s"), or, without a ".", "%s0%u".
// False, with out empty, when the name does not fit in 260 bytes.
bool VersionName(const char* target, unsigned k, char* out);

// True when the version names of target lie beside it: its last "." belongs to the file name. When
// the last "." is in a folder name, the version names point into another folder.
bool VersionsBesideCopy(const char* target);

// Offset of the first folder that the creation of path checks: after "\\server\" for a network path
// (so the share itself is checked, never created), otherwise after the drive's "X:\".
int FirstFolderOffset(const char* path);
