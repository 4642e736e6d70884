// The compiled help file beside the monitor's executable.
#pragma once

#include "seam.h"

// The help viewer, a seam so that tests see what would be opened.
class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  // Opens the page of context in the compiled help file; a missing file or viewer is not reported.
  virtual void Show(const char* file, unsigned context) = 0;

  static HelpViewer& Real();  // the system's viewer, loaded from the system folder on first use
};

// Opens the page of `context` in the help file of the monitor's language beside the executable, or in
// the English one when that is missing. A missing help file or help viewer is not reported.
void ShowHelpContext(unsigned context);
