#include "versions_request.h"

#include <cwchar>

#include "unicode_text.h"

std::wstring StartupVersionsPath;

namespace {

constexpr UINT kHandOverTimeoutMs = 10000;
constexpr DWORD kMostAnsiPathBytes = 260;  // what an earlier start hands over

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

bool VersionsRequestOf(const wchar_t* commandLine, std::wstring& path) {
  static const wchar_t kSwitch[] = L"/versions";
  const size_t switchChars = sizeof kSwitch / sizeof kSwitch[0] - 1;
  const wchar_t* p = commandLine;
  while (IsBlank(*p)) ++p;
  if (std::wcslen(p) < switchChars) return false;
  if (CompareStringOrdinal(p, static_cast<int>(switchChars), kSwitch, static_cast<int>(switchChars), TRUE) !=
      CSTR_EQUAL)
    return false;
  p += switchChars;
  if (!IsBlank(*p)) return false;
  while (IsBlank(*p)) ++p;
  std::wstring value;
  if (*p == L'"') {
    const wchar_t* end = std::wcschr(p + 1, L'"');
    if (!end) return false;
    value.assign(p + 1, end);
    for (p = end + 1; IsBlank(*p); ++p) {
    }
    if (*p) return false;  // nothing may follow the path
  } else {
    value = p;
    while (!value.empty() && IsBlank(value.back())) value.pop_back();
  }
  if (value.empty() || value.size() > kMostRequestPathChars) return false;
  path = value;
  return true;
}

bool VersionsRequestOfThisStart(std::wstring& path) {
  // The program's name comes first, in quotes when it has blanks.
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    for (++p; *p && *p != L'"'; ++p) {
    }
    if (*p) ++p;
  } else {
    while (*p && !IsBlank(*p)) ++p;
  }
  return VersionsRequestOf(p, path);
}

bool HandOverVersionsRequest(HWND monitor, const std::wstring& path) {
  COPYDATASTRUCT data{};
  data.dwData = kVersionsHandOverWide;
  data.cbData = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
  data.lpData = const_cast<wchar_t*>(path.c_str());
  // The running monitor may bring its window to the front.
  DWORD pid = 0;
  GetWindowThreadProcessId(monitor, &pid);
  if (pid) AllowSetForegroundWindow(pid);
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(monitor, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             kHandOverTimeoutMs, &answer) &&
         answer == TRUE;
}

bool HandedOverPath(const COPYDATASTRUCT* data, std::wstring& path) {
  if (!data || !data->lpData || data->cbData == 0) return false;
  if (data->dwData == kVersionsHandOverWide) {
    const size_t chars = data->cbData / sizeof(wchar_t);
    if (data->cbData % sizeof(wchar_t) || chars > kMostRequestPathChars + 1) return false;
    const auto* text = static_cast<const wchar_t*>(data->lpData);
    if (text[chars - 1] != L'\0') return false;
    path.assign(text, chars - 1);
    return true;
  }
  if (data->dwData == kVersionsHandOver && data->cbData <= kMostAnsiPathBytes) {
    const auto* text = static_cast<const char*>(data->lpData);
    if (text[data->cbData - 1] != '\0') return false;
    path = WideFromAnsi(text);
    return true;
  }
  return false;
}
