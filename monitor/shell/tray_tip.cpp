#include "tray_tip.h"

#include "backup_health.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "resource_ids.h"
#include "window.h"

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
    LoadText(IDS_PRODUCT, out, outChars);
    return;
  }
  char count[32];
  Grouped(filesChecked, LanguageText(IDS_TIP_DIGIT_GROUP, languageOffset)[0], count, sizeof count);
  std::snprintf(out, size, LanguageText(IDS_TIP_SCANNING, languageOffset).c_str(), scanning, count);
}

void FormatHealthTip(const TipState& state, int languageOffset, char* out, int outChars) {
  const size_t size = static_cast<size_t>(outChars);
  const int mode = state.mode >= 0 && state.mode <= 2 ? state.mode : 0;
  const std::string modeName = LanguageText(IDS_MODE_ACTIVE + static_cast<UINT>(mode), languageOffset);
  char detail[96] = "";
  if (state.failure) {
    if (IsUnreachableFolder(state.failure))
      std::snprintf(detail, sizeof detail, LanguageText(IDS_TIP_FOLDER_UNREACHABLE, languageOffset).c_str(),
                    state.folder);
    else if (IsDiskFull(state.failure))
      std::snprintf(detail, sizeof detail, "%s", LanguageText(IDS_TIP_DISK_FULL, languageOffset).c_str());
    else
      std::snprintf(detail, sizeof detail, LanguageText(IDS_TIP_COPIES_FAIL, languageOffset).c_str(), state.failure);
  } else if (state.pending == 1) {
    std::snprintf(detail, sizeof detail, "%s", LanguageText(IDS_TIP_ONE_WAITING, languageOffset).c_str());
  } else if (state.pending > 1) {
    char count[32];
    Grouped(static_cast<uint64_t>(state.pending), LanguageText(IDS_TIP_DIGIT_GROUP, languageOffset)[0], count,
            sizeof count);
    std::snprintf(detail, sizeof detail, LanguageText(IDS_TIP_FILES_WAITING, languageOffset).c_str(), count);
  } else if (state.lastCopy[0]) {
    std::snprintf(detail, sizeof detail, LanguageText(IDS_TIP_LAST_BACKUP, languageOffset).c_str(), state.lastCopy);
  }
  if (detail[0])
    std::snprintf(out, size, LanguageText(IDS_TIP_MODE_DETAIL, languageOffset).c_str(), modeName.c_str(), detail);
  else
    std::snprintf(out, size, LanguageText(IDS_TIP_MODE, languageOffset).c_str(), modeName.c_str());
}
