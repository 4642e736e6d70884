#include "box_text.h"

#include <windows.h>

#include "handles.h"

namespace {

constexpr size_t kLeastLineChars = 20;
constexpr LONG kFallbackCharWidth = 8;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsTrailSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One run without blanks, broken into lines.
void AppendWrapped(const std::wstring& run, size_t mostChars, std::wstring& out) {
  size_t at = 0;
  while (run.size() - at > mostChars) {
    size_t cut = 0;
    for (size_t i = at + mostChars; i > at; --i)
      if (IsSeparator(run[i - 1])) {
        cut = i;
        break;
      }
    if (cut == 0) {
      cut = at + mostChars;
      if (IsTrailSurrogate(run[cut]) && cut - 1 > at) --cut;
    }
    out.append(run, at, cut - at);
    out += L'\n';
    at = cut;
  }
  out.append(run, at, std::wstring::npos);
}

}  // namespace

std::wstring WrapLongRuns(const std::wstring& text, size_t mostChars) {
  if (mostChars == 0) return text;
  std::wstring out;
  out.reserve(text.size() + text.size() / mostChars + 1);
  size_t at = 0;
  while (at < text.size()) {
    if (IsBlank(text[at])) {
      out += text[at++];
      continue;
    }
    size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    AppendWrapped(text.substr(at, end - at), mostChars, out);
    at = end;
  }
  return out;
}

size_t BoxLineChars() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LONG charWidth = kFallbackCharWidth;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = GetDC(nullptr);
    if (font && dc) {
      HGDIOBJ before = SelectObject(dc, font);
      TEXTMETRICW text{};
      if (GetTextMetricsW(dc, &text) && text.tmAveCharWidth > 0) charWidth = text.tmAveCharWidth;
      SelectObject(dc, before);
    }
    if (dc) ReleaseDC(nullptr, dc);
    if (font) DeleteObject(font);
  }
  const int screen = GetSystemMetrics(SM_CXSCREEN);
  const size_t chars = screen > 0 ? static_cast<size_t>(screen * 2 / 3 / (2 * charWidth)) : 0;
  return chars < kLeastLineChars ? kLeastLineChars : chars;
}

std::wstring BoxText(const std::wstring& text) { return WrapLongRuns(text, BoxLineChars()); }
