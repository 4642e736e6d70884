#include "monitorstart.h"

#include <windows.h>

#include "appstate.h"
#include "handles.h"

namespace {

bool IsFullPath(const std::string& p) {
  return (p.size() > 2 && p[1] == ':' && p[2] == '\\') || (p.size() > 2 && p[0] == '\\' && p[1] == '\\');
}

}  // namespace

std::string MonitorBeside(const std::string& module_path, bool is_nt) {
  size_t slash = module_path.find_last_of('\\');
  std::string folder = slash == std::string::npos ? std::string() : module_path.substr(0, slash);
  return folder + (is_nt ? "\\corvand.exe" : "\\corvan.exe");
}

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

std::string MonitorToStart(bool is_nt) {
  char module[kPathBytes] = "";
  DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
  if (n == 0 || n >= sizeof module || !IsFullPath(module)) return std::string();
  std::string monitor = MonitorBeside(module, is_nt);
  DWORD attributes = GetFileAttributesA(monitor.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::string();
  return monitor;
}

bool StartMonitor(const std::string& path) {
  std::string folder = path.substr(0, path.find_last_of('\\'));
  if (folder.size() == 2) folder += '\\';
  std::string command = "\"" + path + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The program is named by its full path, never looked up on the search path.
  if (!CreateProcessA(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
    return false;
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  return true;
}
