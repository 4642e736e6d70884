#include "folder_codes.h"

#include <cstring>

#include "engine.h"
#include "long_name.h"

namespace {

const char* const kShellFolderNames[] = {
    "Desktop", "Personal",  "Start Menu", "My Pictures", "SendTo", "Cache",    "Cookies",
    "History", "Favorites", "Templates",  "Recent",      "Fonts",  "My Video",
};
constexpr int kShellFolderCount = sizeof kShellFolderNames / sizeof kShellFolderNames[0];

constexpr int kWindowsCode = 65;
constexpr int kSystemCode = 66;
constexpr int kTempCode = 67;

constexpr UINT kShellFoldersKeyString = 2;
const char kShellFoldersKeyDefault[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

bool ReadShellFolder(HKEY key, const char* name, char* out) {
  if (!key) return false;
  DWORD type = 0;
  DWORD bytes = kConfigValueBytes;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // The stored string need not be terminated; one that fills the buffer without a NUL does not fit.
  if (bytes == 0) return false;
  if (out[bytes - 1] != 0) {
    if (bytes >= static_cast<DWORD>(kConfigValueBytes)) return false;
    out[bytes] = 0;
  }
  return out[0] != 0;
}

// A result of a Get...Directory style call: 0 is a failure, a length not below the size what it needs.
bool Fits(UINT length, int size) { return length != 0 && length < static_cast<UINT>(size); }

}  // namespace

bool ParseEntryCode(const char* digits, int* code) {
  if (digits[0] == 0) return false;
  int value = 0;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9' || value > 100000) return false;
    value = value * 10 + (*p - '0');
  }
  *code = value;
  return true;
}

HKEY OpenShellFolders() {
  char keyPath[kConfigValueBytes];
  if (LoadStringA(GetModuleHandleA(nullptr), kShellFoldersKeyString, keyPath, sizeof keyPath) <= 0)
    lstrcpyA(keyPath, kShellFoldersKeyDefault);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

bool ResolveSpecialFolder(int code, HKEY shellFolders, char* out) {
  bool ok = false;
  if (code >= 0 && code < kShellFolderCount) {
    ok = ReadShellFolder(shellFolders, kShellFolderNames[code], out);
  } else if (code == kWindowsCode) {
    ok = Fits(GetWindowsDirectoryA(out, kConfigValueBytes), kConfigValueBytes);
  } else if (code == kSystemCode) {
    ok = Fits(GetSystemDirectoryA(out, kConfigValueBytes), kConfigValueBytes);
  } else if (code == kTempCode) {
    char temp[kPathBytes];
    if (Fits(GetTempPathA(kConfigValueBytes, temp), kConfigValueBytes)) {
      MakeLongName(temp);
      ok = std::strlen(temp) < static_cast<size_t>(kConfigValueBytes);
      if (ok) lstrcpyA(out, temp);
    }
  }
  if (!ok) out[0] = 0;
  return ok;
}
