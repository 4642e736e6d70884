// Files beside the monitor's own executable, and the compiled help file among them.
#pragma once

#include <cstddef>

// Writes the full path of `name` in the folder of the running executable into out (size bytes).
// False when the path does not fit; out is then empty.
bool ProgramFolderFile(const char* name, char* out, size_t size);

// Opens the page of `context` in "corvhelp.chm" beside the executable. A missing help file or help
// viewer is not reported.
void ShowHelpContext(unsigned context);
