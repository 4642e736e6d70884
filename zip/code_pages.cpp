#include "code_pages.h"

namespace {

UINT g_forced_ansi = 0;  // 0: the system's
UINT g_forced_oem = 0;

}  // namespace

UINT code_page_of(text_kind kind) {
  if (kind == text_kind::kAnsi) return g_forced_ansi ? g_forced_ansi : GetACP();
  return g_forced_oem ? g_forced_oem : GetOEMCP();
}

const char* next_char(text_kind kind, const char* p) {
  if (*p == '\0') return p;
  if (IsDBCSLeadByteEx(code_page_of(kind), static_cast<BYTE>(*p)) && p[1] != '\0') return p + 2;
  return p + 1;
}

char* find_char(text_kind kind, char* text, char c) {
  for (char* p = text; *p; p = next_char(kind, p))
    if (*p == c) return p;
  return nullptr;
}

char* find_last_char(text_kind kind, char* text, char c) {
  char* last = nullptr;
  for (char* p = text; *p; p = next_char(kind, p))
    if (*p == c) last = p;
  return last;
}

bool ansi_to_oem(const char* ansi, char* out, size_t out_bytes) {
  if (out_bytes == 0) return false;
  out[0] = '\0';
  if (*ansi == '\0') return true;
  WCHAR wide[MAX_PATH];
  int n = MultiByteToWideChar(code_page_of(text_kind::kAnsi), 0, ansi, -1, wide, MAX_PATH);
  if (n <= 0) return false;
  int m = WideCharToMultiByte(code_page_of(text_kind::kOem), 0, wide, -1, out, static_cast<int>(out_bytes), nullptr,
                              nullptr);
  if (m <= 0) {
    out[0] = '\0';
    return false;
  }
  return true;
}

forced_code_pages::forced_code_pages(UINT ansi, UINT oem) : saved_ansi_(g_forced_ansi), saved_oem_(g_forced_oem) {
  g_forced_ansi = ansi;
  g_forced_oem = oem;
}

forced_code_pages::~forced_code_pages() {
  g_forced_ansi = saved_ansi_;
  g_forced_oem = saved_oem_;
}
