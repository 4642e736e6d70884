/*
 * Feeds tables of states to the two tip formatters and compares the complete text. FormatTrayTip
 * turns a drive letter and a count into the text of a running scan, while FormatHealthTip turns a
 * TipState into mode, waiting files, last backup or failure. Both write into a buffer of 64 bytes
 * given by the caller. A language offset of 0 gives German and 1000 gives English.
 */
#include "tray_tip.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Drive 0 means that no scan runs and leaves the bare name. Thousands are grouped with a comma in
// English and a point in German. The German literals are split after \xFC because the following
// "fe" would be read as more hex digits.
TEST(TrayTip, NamesTheScannedDriveAndItsProgressInTheUsersLanguage) {
  struct Case {
    char scanning;
    uint64_t checked;
    int languageOffset;
    const char* expected;
  } cases[] = {
      {0, 0, 1000, "Corvana"},
      {'C', 0, 1000, "Corvana \x96 checking C: (0 files)"},
      {'C', 12345, 1000, "Corvana \x96 checking C: (12,345 files)"},
      {'D', 1234567, 1000, "Corvana \x96 checking D: (1,234,567 files)"},
      {'C', 999, 0,
       "Corvana \x96 pr\xFC"
       "fe C: (999 Dateien)"},
      {'E', 100000, 0,
       "Corvana \x96 pr\xFC"
       "fe E: (100.000 Dateien)"},
  };
  for (const Case& c : cases) {
    char tip[64];
    FormatTrayTip(c.scanning, c.checked, c.languageOffset, tip, sizeof tip);
    EXPECT_EQ(std::string(c.expected), tip);
  }
}

// The largest 64-bit count has 20 digits and six separators, which makes a German tip of 55
// characters.
TEST(TrayTip, FitsTheTipFieldWhateverTheCount) {
  char tip[64];
  FormatTrayTip('Z', 18446744073709551615ull, 0, tip, sizeof tip);
  EXPECT_LT(std::string(tip).size(), sizeof tip);
  EXPECT_EQ(0, std::string(tip).find("Corvana"));
}

// A failure hides the waiting files, and these hide the last backup: 3 files with "10:42" show
// only the files, and with a failure only that. Error codes without a text of their own appear as
// a number.
TEST(TrayTip, ShowsTheModeAndTheStateOrWhyCopiesCannotBeMade) {
  struct Case {
    int mode;
    int pending;
    const char* lastCopy;
    unsigned long failure;
    int languageOffset;
    const char* expected;
  } cases[] = {
      {0, 0, "", 0, 1000, "Corvana \x96 Active"},
      {0, 3, "10:42", 0, 0, "Corvana \x96 Aktiv \x96 3 Dateien warten"},
      {0, 1, "", 0, 1000, "Corvana \x96 Active \x96 1 file waiting"},
      {0, 0, "10:42", 0, 1000, "Corvana \x96 Active \x96 last backup 10:42"},
      {1, 0, "10:42", 0, 0, "Corvana \x96 Stop \x96 letzte Sicherung 10:42"},
      {2, 2, "", 0, 1000, "Corvana \x96 Record mode \x96 2 files waiting"},
      {0, 3, "10:42", ERROR_PATH_NOT_FOUND, 1000, "Corvana \x96 Active \x96 backup folder Q:\\BACKUP not reachable"},
      {0, 3, "", ERROR_INVALID_DRIVE, 0, "Corvana \x96 Aktiv \x96 Sicherungsordner Q:\\BACKUP nicht erreichbar"},
      {0, 1, "", ERROR_DISK_FULL, 1000, "Corvana \x96 Active \x96 backup disk full"},
      {0, 1, "", ERROR_HANDLE_DISK_FULL, 0, "Corvana \x96 Aktiv \x96 Sicherungsplatte voll"},
      {0, 1, "", ERROR_WRITE_FAULT, 1000, "Corvana \x96 Active \x96 copies fail (error 29)"},
  };
  for (const Case& c : cases) {
    TipState state;
    state.mode = c.mode;
    state.pending = c.pending;
    state.lastCopy = c.lastCopy;
    state.failure = c.failure;
    state.folder = "Q:\\BACKUP";
    // The longest row of the table, the German one about the backup folder, needs 61 of the 63
    // characters available.
    char tip[64];
    FormatHealthTip(state, c.languageOffset, tip, sizeof tip);
    EXPECT_EQ(std::string(c.expected), tip);
  }
  // A long folder is cut to the tip field.
  TipState state;
  std::string folder = "Q:\\" + std::string(200, 'F');
  state.failure = ERROR_PATH_NOT_FOUND;
  state.folder = folder.c_str();
  char tip[64];
  FormatHealthTip(state, 1000, tip, sizeof tip);
  // Exactly 63 shows that the text fills the field up to its terminator instead of being dropped.
  EXPECT_EQ(63u, std::string(tip).size());
}

}  // namespace
