// Dialog tests use the monitor's real templates and strings: those of the test itself when its build
// compiled the monitor's scripts in, else those of the built corvand.exe, loaded as a data file.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

#include "handles.h"
#include "window.h"

inline HINSTANCE MonitorResources() {
  HINSTANCE self = GetModuleHandleA(nullptr);
  if (FindResourceA(self, MAKEINTRESOURCEA(1110), reinterpret_cast<LPCSTR>(RT_DIALOG))) return self;
  const char* bin = std::getenv("CORVANA_BIN");
  if (!bin) return nullptr;
  // CORVANA_BIN is a host path; the prefixes have no drive for the host's root.
  std::string path = std::string("\\\\?\\unix") + bin + "/corvand.exe";
  for (char& c : path)
    if (c == '/') c = '\\';
  return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// Without a window manager (Xvfb) Wine waits two seconds for one at every closing of a managed
// window; windows of the test programs stay unmanaged. Takes effect before the first window.
inline void UseUnmanagedWindows() {
  UniqueRegKey key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                      nullptr) == ERROR_SUCCESS) {
    RegSetValueExA(key.get(), "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
  }
}

// Sets AppInstance once for the whole test program; false when no resources could be found.
inline bool UseMonitorResources() {
  static HINSTANCE resources = MonitorResources();
  AppInstance = resources;
  return resources != nullptr;
}

// Handles the messages of this thread for a while (the dialogs under test are modeless).
inline void PumpMessages(DWORD ms = 50) {
  DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

// A file of the test drive T: (its host folder is $CORVANA_DRIVE_ROOT/t).
inline std::string TestDrivePath(const std::string& rest) { return "T:\\" + rest; }

inline bool WriteTestFile(const std::string& path, const std::string& content) {
  UniqueFile f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  f.reset();
  return ok && written == content.size();
}

inline std::string ReadTestFile(const std::string& path) {
  UniqueFile f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return "<missing>";
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(f.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}
