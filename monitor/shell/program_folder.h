// Files beside the monitor's own executable: the configuration program, the compression library and
// the help file are taken from there and from nowhere else.
#pragma once

#include <cstddef>

// The full path of `name` in the folder of the program `programPath` names, into out (outBytes).
// False, with out empty, unless programPath is absolute (a drive or a network path: a relative one would
// resolve against the current folder) or when the result does not fit.
bool FileBesideProgram(const char* programPath, const char* name, char* out, size_t outBytes);

// `name` beside the running executable; false as FileBesideProgram, or when the executable's own path
// cannot be read whole.
bool ProgramFolderFile(const char* name, char* out, size_t outBytes);
