#include "wide_path.h"

#include <windows.h>

#include <climits>
#include <vector>

#include "unicode_text.h"

namespace {

const wchar_t kLongPrefix[] = L"\\\\?\\";
const wchar_t kLongSharePrefix[] = L"\\\\?\\UNC\\";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

bool IsDrivePath(const std::wstring& text) {
  return text.size() >= 3 && IsDriveLetter(text[0]) && text[1] == L':' && IsSeparator(text[2]);
}

// "\\server\share..." but not the device forms "\\?\" and "\\.\".
bool IsSharePath(const std::wstring& text) {
  return text.size() > 2 && IsSeparator(text[0]) && IsSeparator(text[1]) && text[2] != L'?' && text[2] != L'.' &&
         !IsSeparator(text[2]);
}

// The parts of text after its first `skip` characters, with "." dropped and ".." taking the part before
// it away (never a part of the root), joined by single backslashes.
std::wstring ResolvedParts(const std::wstring& text, size_t skip, size_t keptParts) {
  std::vector<std::wstring> parts;
  size_t start = skip;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    std::wstring part = text.substr(start, end - start);
    if (part == L"..") {
      if (parts.size() > keptParts) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::wstring joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += L'\\';
    joined += parts[i];
  }
  const bool trailing = !text.empty() && IsSeparator(text.back()) && !joined.empty();
  if (trailing) joined += L'\\';
  return joined;
}

}  // namespace

int ComparePathsIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() > static_cast<size_t>(INT_MAX) || b.size() > static_cast<size_t>(INT_MAX)) return a.compare(b);
  const int result =
      CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE);
  return result == 0 ? a.compare(b) : result - CSTR_EQUAL;
}

bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && ComparePathsIgnoringCase(a, b) == 0;
}

WidePath WidePath::FromAnsi(const std::string& bytes) { return WidePath(WideFromAnsi(bytes)); }

WidePath WidePath::FromUtf8(const std::string& bytes) { return WidePath(WideFromUtf8(bytes)); }

bool WidePath::ToAnsi(std::string* out) const { return AnsiFromWide(text_, out); }

std::string WidePath::ToUtf8() const { return Utf8FromWide(text_); }

bool WidePath::IsAbsolute() const { return IsDrivePath(text_) || IsSharePath(text_) || StartsWith(text_, kLongPrefix); }

std::wstring WidePath::ForPlatform(size_t limitChars) const {
  if (text_.size() + 1 <= limitChars || StartsWith(text_, kLongPrefix)) return text_;
  if (IsDrivePath(text_)) {
    return kLongPrefix + text_.substr(0, 2) + L'\\' + ResolvedParts(text_, 3, 0);
  }
  if (IsSharePath(text_)) {
    // The server and the share are the root: ".." never climbs above them.
    return kLongSharePrefix + ResolvedParts(text_, 2, 2);
  }
  return text_;
}
