// Files beside the monitor's own executable, and the compiled help file among them.
#pragma once

#include <cstddef>

#include "seam.h"

// Writes the full path of `name` in the folder of the running executable into out (size bytes).
// False when the path does not fit; out is then empty.
bool ProgramFolderFile(const char* name, char* out, size_t size);

// The help viewer, a seam so that tests see what would be opened.
class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  // Opens the page of context in the compiled help file; a missing file or viewer is not reported.
  virtual void Show(const char* file, unsigned context) = 0;

  static HelpViewer& Real();  // the system's viewer, loaded from the system folder on first use
};

// Opens the page of `context` in "corvhelp.chm" beside the executable. A missing help file or help
// viewer is not reported.
void ShowHelpContext(unsigned context);
