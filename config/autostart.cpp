#include "autostart.h"

#include <windows.h>

#include "appstate.h"
#include "handles.h"
#include "monitorstart.h"

const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kAutostartValue[] = "Corvana";

bool ReadAutostart() {
  UniqueRegKey key;
  if (RegOpenKeyA(HKEY_CURRENT_USER, kRunKey, key.put()) != ERROR_SUCCESS) return false;
  char value[256] = "";
  DWORD size = sizeof value;
  LONG r = RegQueryValueExA(key.get(), kAutostartValue, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  return r == ERROR_SUCCESS && value[0] != '\0';
}

std::string AutostartCommand(const std::string& module_path, bool is_nt) {
  return "\"" + MonitorBeside(module_path, is_nt) + "\"";
}

void WriteAutostart(bool on, bool is_nt) {
  UniqueRegKey key;
  if (RegOpenKeyA(HKEY_CURRENT_USER, kRunKey, key.put()) != ERROR_SUCCESS) return;
  if (on) {
    char module[kPathBytes] = "";
    GetModuleFileNameA(nullptr, module, sizeof module);
    std::string command = AutostartCommand(module, is_nt);
    RegSetValueExA(key.get(), kAutostartValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>(command.size() + 1));
  } else {
    RegDeleteValueA(key.get(), kAutostartValue);
  }
}
