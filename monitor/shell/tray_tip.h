// The tip of the tray icon: the product name, and while a catch-up scan runs, its drive and progress.
#pragma once

#include <cstdint>

// The tip into out (at most outChars characters with the terminator): "Corvana" while no scan runs
// (scanning 0), else "Corvana – checking C: (12,345 files)" in English (languageOffset 1000) or its
// German form, with the count grouped by thousands.
void FormatTrayTip(char scanning, uint64_t filesChecked, int languageOffset, char* out, int outChars);

// What the tip says while no scan runs: the mode and the state in one line, "Corvana – Active – 3 files
// waiting", "Corvana – Aktiv – letzte Sicherung 10:42", or while copies fail the reason ("backup folder
// Q:\BACKUP not reachable", "backup disk full"). pending: the files waiting; lastCopy: the local
// "hh:mm" of the last copy, or empty; failure and folder from the backup health.
struct TipState {
  int mode = 0;
  int pending = 0;
  const char* lastCopy = "";
  unsigned long failure = 0;
  const char* folder = "";
};
void FormatHealthTip(const TipState& state, int languageOffset, char* out, int outChars);
