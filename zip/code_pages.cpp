#include "code_pages.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr int kMaxWideName = 1024;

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

bool bytes_to_wide(UINT code_page, const char* text, uint32_t length, WCHAR* out, size_t out_chars) {
  if (out_chars == 0) return false;
  out[0] = L'\0';
  if (length == 0) return true;
  if (length >= 0x7FFFFFFF || out_chars > 0x7FFFFFFF) return false;
  const DWORD strict = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  int n = MultiByteToWideChar(code_page, strict, text, static_cast<int>(length), out, static_cast<int>(out_chars) - 1);
  if (n <= 0) return false;
  out[n] = L'\0';
  return true;
}

bool utf8_to_wide(const char* utf8, WCHAR* out, size_t out_chars) {
  return bytes_to_wide(CP_UTF8, utf8, static_cast<uint32_t>(std::strlen(utf8)), out, out_chars);
}

bool ansi_to_wide(const char* ansi, WCHAR* out, size_t out_chars) {
  return bytes_to_wide(code_page_of(text_kind::kAnsi), ansi, static_cast<uint32_t>(std::strlen(ansi)), out, out_chars);
}

bool wide_to_ansi(const WCHAR* wide, char* out, size_t out_bytes) {
  if (out_bytes == 0) return false;
  out[0] = '\0';
  if (*wide == L'\0') return true;
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(code_page_of(text_kind::kAnsi), WC_NO_BEST_FIT_CHARS, wide, -1, out,
                              static_cast<int>(out_bytes), nullptr, &lost);
  if (n <= 0 || lost) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool wide_to_utf8(const WCHAR* wide, char* out, size_t out_bytes) {
  if (out_bytes == 0) return false;
  out[0] = '\0';
  if (*wide == L'\0') return true;
  int n =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, out, static_cast<int>(out_bytes), nullptr, nullptr);
  if (n <= 0) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool wide_to_exact_oem(const WCHAR* wide, char* out, size_t out_bytes) {
  if (out_bytes == 0) return false;
  out[0] = '\0';
  if (*wide == L'\0') return true;
  const UINT oem = code_page_of(text_kind::kOem);
  BOOL used_default = FALSE;
  int n = WideCharToMultiByte(oem, WC_NO_BEST_FIT_CHARS, wide, -1, out, static_cast<int>(out_bytes), nullptr,
                              &used_default);
  // The way back decides: a look-alike that slipped through reads back as another text.
  WCHAR back[kMaxWideName];
  if (n <= 0 || used_default || MultiByteToWideChar(oem, 0, out, -1, back, kMaxWideName) <= 0 ||
      std::wcscmp(back, wide) != 0) {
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
