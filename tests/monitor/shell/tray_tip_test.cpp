#include "tray_tip.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

TEST(TrayTip, FitsTheTipFieldWhateverTheCount) {
  char tip[64];
  FormatTrayTip('Z', 18446744073709551615ull, 0, tip, sizeof tip);
  EXPECT_LT(std::string(tip).size(), sizeof tip);
  EXPECT_EQ(0, std::string(tip).find("Corvana"));
}

}  // namespace
