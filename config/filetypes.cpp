#include "filetypes.h"

#include <windows.h>

#include "inifile.h"

std::vector<RegisteredType> RegisteredTypes() {
  std::vector<RegisteredType> types;
  char name[512];
  for (DWORD i = 0; RegEnumKeyA(HKEY_CLASSES_ROOT, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    if (name[0] != '.') continue;
    char cls[126];
    LONG size = sizeof cls;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, name, cls, &size) != ERROR_SUCCESS || !cls[0]) continue;
    char description[128];
    size = sizeof description;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, cls, description, &size) != ERROR_SUCCESS || !description[0]) continue;
    types.push_back({UpperCase(name), description});
  }
  return types;
}
