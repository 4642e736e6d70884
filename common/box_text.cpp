#include "box_text.h"

#include <windows.h>

#include "handles.h"

namespace {

constexpr size_t kLeastLineChars = 20;
constexpr LONG kFallbackCharWidth = 8;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsTrailSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One run without blanks appended to out, whose last line has column characters, broken into lines
// of at most mostChars. Returns the column after it.
size_t AppendWrapped(const std::wstring& run, size_t mostChars, size_t column, std::wstring& out) {
  size_t at = 0;
  while (column + (run.size() - at) > mostChars) {
    const size_t room = mostChars - column;
    if (column > 0 && run.size() - at <= mostChars) break;  // the rest fits on a line of its own
    size_t cut = 0;
    for (size_t i = at + room; i > at; --i)
      if (IsSeparator(run[i - 1])) {
        cut = i;
        break;
      }
    if (cut == 0 && column > 0) {
      // No separator within the room: the run starts a line of its own.
      out += L'\n';
      column = 0;
      continue;
    }
    if (cut == 0) {
      cut = at + room;
      if (IsTrailSurrogate(run[cut]) && cut - 1 > at) --cut;
    }
    out.append(run, at, cut - at);
    out += L'\n';
    column = 0;
    at = cut;
  }
  if (column > 0 && column + (run.size() - at) > mostChars) {
    out += L'\n';
    column = 0;
  }
  out.append(run, at, std::wstring::npos);
  return column + (run.size() - at);
}

}  // namespace

std::wstring WrapLongRuns(const std::wstring& text, size_t mostChars) {
  if (mostChars == 0) return text;
  std::wstring out;
  out.reserve(text.size() + text.size() / mostChars + 1);
  size_t at = 0;
  size_t column = 0;
  while (at < text.size()) {
    if (IsBlank(text[at])) {
      column = text[at] == L'\n' ? 0 : column + 1;
      out += text[at++];
      continue;
    }
    size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const size_t length = end - at;
    // Short words are the box's to break; a long run is broken here, beginning on the line it is on.
    column = length > mostChars ? AppendWrapped(text.substr(at, length), mostChars, column, out)
                                : (out.append(text, at, length), column + length);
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
