// The tip of the tray icon: the product name, and while a catch-up scan runs, its drive and progress.
#pragma once

#include <cstdint>

// The tip into out (at most outChars characters with the terminator): "Corvana" while no scan runs
// (scanning 0), else "Corvana – checking C: (12,345 files)" in English (languageOffset 1000) or its
// German form, with the count grouped by thousands.
void FormatTrayTip(char scanning, uint64_t filesChecked, int languageOffset, char* out, int outChars);
