/*
 * Takes the path out of a versions command line and passes it to another process's window. The
 * parser writes its output string only on success, so a refused command line leaves the caller's
 * string as it was. The sender blocks until the receiver has answered or the wait fails, so the
 * path's buffer stays valid for the whole WM_COPYDATA call.
 */
#include "versions_request.h"

#include <cstring>

#include "engine.h"

std::string StartupVersionsPath;

namespace {

constexpr UINT kHandOverTimeoutMs = 10000;

}  // namespace

bool VersionsRequestOf(const char* commandLine, std::string& path) {
  static const char kSwitch[] = "/versions";
  // sizeof counts the terminating NUL: 10 - 1 = 9 characters to compare.
  const size_t switchChars = sizeof kSwitch - 1;
  const char* p = commandLine;
  while (*p == ' ' || *p == '\t') ++p;
  // CompareStringA reads the given count even past a terminator.
  if (static_cast<size_t>(lstrlenA(p)) < switchChars) return false;
  if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, p, static_cast<int>(switchChars), kSwitch,
                     static_cast<int>(switchChars)) != CSTR_EQUAL)
    return false;
  p += switchChars;
  // A separator must follow, so "/versionsX" is refused, and so is the bare switch.
  if (*p != ' ' && *p != '\t') return false;
  while (*p == ' ' || *p == '\t') ++p;
  std::string value;
  if (*p == '"') {
    const char* end = std::strchr(p + 1, '"');
    if (!end) return false;
    value.assign(p + 1, end);
    for (p = end + 1; *p == ' ' || *p == '\t'; ++p) {
    }
    if (*p) return false;  // nothing may follow the path
  } else {
    value = p;
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  }
  if (value.empty() || value.size() >= static_cast<size_t>(kPathBytes)) return false;
  path = value;
  return true;
}

bool HandOverVersionsRequest(HWND monitor, const std::string& path) {
  COPYDATASTRUCT data{};
  data.dwData = kVersionsHandOver;
  // The count includes the NUL, so the receiver gets a complete C string.
  data.cbData = static_cast<DWORD>(path.size() + 1);
  data.lpData = const_cast<char*>(path.c_str());
  // The running monitor may bring its window to the front.
  DWORD pid = 0;
  GetWindowThreadProcessId(monitor, &pid);
  if (pid) AllowSetForegroundWindow(pid);
  DWORD_PTR answer = 0;
  return SendMessageTimeoutA(monitor, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             kHandOverTimeoutMs, &answer) &&
         answer == TRUE;
}
