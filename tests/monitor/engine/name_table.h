// The names and lengths that the queue's tests walk: every script the file system holds, names that
// differ only in case, and paths on either side of the old 260-character limit.
#pragma once

#include <string>
#include <vector>

namespace names {

struct Name {
  const char* what;
  std::wstring text;  // a file name, no folder
};

// Each name differs from every other one, also ignoring case, except where "case of" says so.
inline std::vector<Name> Scripts() {
  return {
      {"Latin-2", L"\u017Blu\u0165ou\u010Dk\u00FD k\u016F\u0148.txt"},
      {"Cyrillic", L"\u041F\u0440\u0438\u0432\u0435\u0442.txt"},
      {"Greek", L"\u03A9mega \u03C3\u03BF\u03C6\u03AF\u03B1.txt"},
      {"CJK", L"\u65E5\u672C\u8A9E \u5199\u771F.txt"},
      {"emoji (surrogate pairs)", L"\U0001F600\U0001F389.txt"},
      {"combining mark", L"e\u0301te\u0301.txt"},
      {"composed letter", L"\u00E9t\u00E9.txt"},
      {"case of Cyrillic, other file", L"\u043F\u0420\u0418\u0412\u0415\u0422 2.TXT"},
      {"Latin-1 in the code page", L"Gr\u00FC\u00DFe.txt"},
  };
}

// The same name in other case, as a second write of the same file may report it.
inline std::vector<std::pair<std::wstring, std::wstring>> SameIgnoringCase() {
  return {
      {L"\u041F\u0440\u0438\u0432\u0435\u0442.txt", L"\u043F\u0420\u0418\u0412\u0415\u0422.TXT"},
      {L"\u017Blu\u0165ou\u010Dk\u00FD.txt", L"\u017CLU\u0164OU\u010CK\u00DD.TXT"},
      {L"\u03A9mega.txt", L"\u03C9MEGA.txt"},
  };
}

constexpr size_t kLengths[] = {259, 260, 261, 300, 1000};

// A path of exactly length characters below root (no trailing separator): folders of 100 characters
// until the rest fits one name, which ends in tail.
inline std::wstring PathOfLength(const std::wstring& root, size_t length, const std::wstring& tail = L".txt") {
  std::wstring path = root;
  while (length - path.size() > 120) path += L"\\" + std::wstring(99, L'f');
  path += L"\\" + std::wstring(length - path.size() - 1 - tail.size(), L'n') + tail;
  return path;
}

}  // namespace names
