#include "number_text.h"

#include <windows.h>

#include <cstdio>

std::string LocaleCount(uint64_t value) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  // The locale's own format, only without decimals: a count has none.
  char decimal[8] = ".", thousand[8] = ",", grouping[16] = "3;0";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof decimal);
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousand, sizeof thousand);
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, grouping, sizeof grouping);
  // The locale says "3;0" for groups of three throughout and "3" for one group of three; the format
  // wants 3 and 30 for them ("3;2;0": 32).
  UINT groups = 0;
  char last = 0;
  for (const char* p = grouping; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      groups = groups * 10 + static_cast<UINT>(*p - '0');
      last = *p;
    }
  }
  if (last == '0')
    groups /= 10;
  else
    groups *= 10;
  NUMBERFMTA format{};
  format.NumDigits = 0;
  format.LeadingZero = 1;  // else "0" comes out empty
  format.Grouping = groups;
  format.lpDecimalSep = decimal;
  format.lpThousandSep = thousand;
  format.NegativeOrder = 1;
  char text[64];
  if (GetNumberFormatA(LOCALE_USER_DEFAULT, 0, digits, &format, text, sizeof text) <= 0) return digits;
  return text;
}
