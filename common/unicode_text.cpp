#include "unicode_text.h"

#include <climits>

namespace {

bool FitsInt(size_t bytes) { return bytes <= static_cast<size_t>(INT_MAX); }

}  // namespace

std::wstring WideFromCodePage(UINT codePage, const std::string& bytes) {
  if (bytes.empty() || !FitsInt(bytes.size())) return std::wstring();
  const int length = static_cast<int>(bytes.size());
  const int wide = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (wide <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), length, &text[0], wide);
  return text;
}

std::wstring WideFromAnsi(const std::string& bytes) { return WideFromCodePage(CP_ACP, bytes); }

std::wstring WideFromUtf8(const std::string& bytes) { return WideFromCodePage(CP_UTF8, bytes); }

bool CodePageFromWide(UINT codePage, const std::wstring& text, std::string* out) {
  out->clear();
  if (text.empty()) return true;
  if (!FitsInt(text.size())) return false;
  const int length = static_cast<int>(text.size());
  // UTF-8 and UTF-7 take neither flag nor a default-character answer.
  const bool utf = codePage == CP_UTF8 || codePage == CP_UTF7;
  const DWORD flags = utf ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* defaultedOut = utf ? nullptr : &defaulted;
  const int bytes = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, defaultedOut);
  if (bytes <= 0) return false;
  out->assign(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), length, &(*out)[0], bytes, nullptr, defaultedOut);
  if (defaulted) return false;
  // Some code pages map a character to another without calling it defaulted: only a round trip tells.
  return utf || WideFromCodePage(codePage, *out) == text;
}

bool AnsiFromWide(const std::wstring& text, std::string* out) { return CodePageFromWide(CP_ACP, text, out); }

std::string Utf8FromWide(const std::wstring& text) {
  std::string out;
  CodePageFromWide(CP_UTF8, text, &out);
  return out;
}
