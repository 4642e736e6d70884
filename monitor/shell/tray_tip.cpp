#include "tray_tip.h"

#include <cstdio>
#include <cstring>

namespace {

// 12345 as "12,345" (or "12.345").
void Grouped(uint64_t n, char separator, char* out, size_t outBytes) {
  char digits[24];
  const int count = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
  size_t used = 0;
  for (int i = 0; i < count && used + 2 < outBytes; ++i) {
    if (i > 0 && (count - i) % 3 == 0) out[used++] = separator;
    out[used++] = digits[i];
  }
  out[used] = 0;
}

}  // namespace

void FormatTrayTip(char scanning, uint64_t filesChecked, int languageOffset, char* out, int outChars) {
  const size_t size = static_cast<size_t>(outChars);
  if (scanning == 0) {
    std::snprintf(out, size, "Corvana");
    return;
  }
  const bool english = languageOffset != 0;
  char count[32];
  Grouped(filesChecked, english ? ',' : '.', count, sizeof count);
  // "\x96" is the en dash of the ANSI code page the tip is shown in.
  if (english) {
    std::snprintf(out, size, "Corvana \x96 checking %c: (%s files)", scanning, count);
  } else {
    std::snprintf(out, size,
                  "Corvana \x96 pr\xFC"
                  "fe %c: (%s Dateien)",
                  scanning, count);
  }
}
