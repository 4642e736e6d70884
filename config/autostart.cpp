#include "autostart.h"

#include <windows.h>

#include "appstate.h"
#include "handles.h"
#include "monitorstart.h"
#include "unicode_text.h"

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

std::wstring AutostartCommand(const std::wstring& module_path, bool is_nt) {
  return L"\"" + MonitorBeside(module_path, is_nt) + L"\"";
}

void WriteAutostart(bool on, bool is_nt) {
  UniqueRegKey key;
  if (RegOpenKeyA(HKEY_CURRENT_USER, kRunKey, key.put()) != ERROR_SUCCESS) return;
  if (on) {
    // Written wide: a program folder named outside the code page keeps its name.
    const std::wstring command = AutostartCommand(ModulePath(), is_nt);
    RegSetValueExW(key.get(), WideFromAnsi(kAutostartValue).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  } else {
    RegDeleteValueA(key.get(), kAutostartValue);
  }
}

bool RemoveAutostart() {
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS) return true;
  const LONG r = RegDeleteValueA(key.get(), kAutostartValue);
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}
