#include "monitorstart.h"

#include <windows.h>

#include "handles.h"
#include "wide_path.h"

namespace {

bool IsFullPath(const std::wstring& p) {
  return (p.size() > 2 && p[1] == L':' && p[2] == L'\\') || (p.size() > 2 && p[0] == L'\\' && p[1] == L'\\');
}

}  // namespace

std::wstring MonitorBeside(const std::wstring& module_path, bool is_nt) {
  size_t slash = module_path.find_last_of(L'\\');
  std::wstring folder = slash == std::wstring::npos ? std::wstring() : module_path.substr(0, slash);
  return folder + (is_nt ? L"\\corvand.exe" : L"\\corvan.exe");
}

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    if (path.size() >= 32768) return std::wstring();
    path.resize(path.size() * 2);
  }
}

std::wstring MonitorToStart(bool is_nt) {
  const std::wstring module = ModulePath();
  if (!IsFullPath(module)) return std::wstring();
  std::wstring monitor = MonitorBeside(module, is_nt);
  DWORD attributes = GetFileAttributesW(WidePath(monitor).ForPlatform().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::wstring();
  return monitor;
}

bool StartMonitor(const std::wstring& path) {
  std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
  if (folder.size() == 2) folder += L'\\';
  std::wstring command = L"\"" + path + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The program is named by its full path, never looked up on the search path.
  if (!CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
    return false;
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  return true;
}
