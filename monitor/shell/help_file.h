// The compiled help file beside the monitor's executable.
#pragma once

// Opens the page of `context` in "corvhelp.chm" beside the executable. A missing help file or help
// viewer is not reported.
void ShowHelpContext(unsigned context);
