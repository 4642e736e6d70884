#include "config_file.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>

bool ConfigFilePath(bool ntFamily, char* out, size_t outBytes) {
  if (outBytes == 0) return false;
  out[0] = '\0';
  char folder[MAX_PATH];
  if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE)) return false;
  const int n =
      std::snprintf(out, outBytes, "%s\\%s\\%s", folder, kConfigFolderName, ntFamily ? kConfigFileNT : kConfigFile9x);
  // A name cut short would be another file: rather none.
  if (n < 0 || static_cast<size_t>(n) >= outBytes) {
    out[0] = '\0';
    return false;
  }
  return true;
}
