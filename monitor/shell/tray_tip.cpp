#include "tray_tip.h"

#include "backup_health.h"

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

void FormatHealthTip(const TipState& state, int languageOffset, char* out, int outChars) {
  const size_t size = static_cast<size_t>(outChars);
  const bool english = languageOffset != 0;
  static const char* const kModesEnglish[] = {"Active", "Stop", "Record mode"};
  static const char* const kModesGerman[] = {"Aktiv", "Stop", "Protokoll-Modus"};
  const int mode = state.mode >= 0 && state.mode <= 2 ? state.mode : 0;
  const char* modeName = english ? kModesEnglish[mode] : kModesGerman[mode];
  char detail[96] = "";
  if (state.failure) {
    if (IsUnreachableFolder(state.failure))
      std::snprintf(detail, sizeof detail,
                    english ? "backup folder %s not reachable" : "Sicherungsordner %s nicht erreichbar", state.folder);
    else if (IsDiskFull(state.failure))
      std::snprintf(detail, sizeof detail, english ? "backup disk full" : "Sicherungsplatte voll");
    else
      std::snprintf(detail, sizeof detail, english ? "copies fail (error %lu)" : "Kopien scheitern (Fehler %lu)",
                    state.failure);
  } else if (state.pending == 1) {
    std::snprintf(detail, sizeof detail, english ? "1 file waiting" : "1 Datei wartet");
  } else if (state.pending > 1) {
    std::snprintf(detail, sizeof detail, english ? "%d files waiting" : "%d Dateien warten", state.pending);
  } else if (state.lastCopy[0]) {
    std::snprintf(detail, sizeof detail, english ? "last backup %s" : "letzte Sicherung %s", state.lastCopy);
  }
  if (detail[0])
    std::snprintf(out, size, "Corvana \x96 %s \x96 %s", modeName, detail);
  else
    std::snprintf(out, size, "Corvana \x96 %s", modeName);
}
