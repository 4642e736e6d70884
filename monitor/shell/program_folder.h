// Files beside the monitor's own executable: the configuration program, the compression library and
// the help file are taken from there and from nowhere else.
#pragma once

#include <cstddef>

#include "handles.h"

// The full path of `name` in the folder of the program `programPath` names, into out (outBytes).
// False, with out empty, unless programPath is absolute (a drive or a network path: a relative one would
// resolve against the current folder) or when the result does not fit.
bool FileBesideProgram(const char* programPath, const char* name, char* out, size_t outBytes);

// `name` beside the running executable; false as FileBesideProgram, or when the executable's own path
// cannot be read whole.
bool ProgramFolderFile(const char* name, char* out, size_t outBytes);

// The library `name` beside the running executable, loaded by that full path: one of the same name in
// the current folder or on the PATH is never loaded. Nothing owned when it is not there.
UniqueModule LoadProgramFolderLibrary(const char* name);
