#include "long_name.h"

#include <windows.h>

#include "paths.h"
#include "wide_path.h"

namespace {

const wchar_t kLongPrefix[] = L"\\\\?\\";
const wchar_t kLongSharePrefix[] = L"\\\\?\\UNC\\";

// The form the caller gave back from what the platform answered for the long-path form of it.
std::wstring WithoutAddedPrefix(const std::wstring& given, const std::wstring& asked, std::wstring answer) {
  if (asked == given) return answer;
  if (answer.compare(0, 8, kLongSharePrefix) == 0) return L"\\" + answer.substr(7);
  if (answer.compare(0, 4, kLongPrefix) == 0) return answer.substr(4);
  return answer;
}

}  // namespace

void MakeLongName(std::wstring& path) {
  if (path.empty()) return;
  const std::wstring asked = WidePath(path).ForPlatform();
  // Most paths fit the first try; a longer answer is the room needed.
  wchar_t plain[kPathBytes];
  DWORD length = GetLongPathNameW(asked.c_str(), plain, kPathBytes);
  if (length == 0) return;  // a failure (often: the file does not exist)
  std::wstring longName;
  if (length < static_cast<DWORD>(kPathBytes)) {
    longName.assign(plain, length);
  } else {
    longName.assign(length, L'\0');
    const DWORD room = length;
    length = GetLongPathNameW(asked.c_str(), &longName[0], room);
    if (length == 0 || length >= room) return;
    longName.resize(length);
  }
  path = WithoutAddedPrefix(path, asked, std::move(longName));
}

void MakeLongName(char* path) {
  char longName[kPathBytes];
  const DWORD length = GetLongPathNameA(path, longName, sizeof longName);
  // 0 is a failure (often: the file does not exist); a length that does not fit is the size needed.
  if (length == 0 || length >= sizeof longName) return;
  lstrcpyA(path, longName);
}
