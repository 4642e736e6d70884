#include "filetypes.h"

#include <windows.h>

#include <cwchar>

#include "inifile.h"

namespace {

// The default value of key below HKEY_CLASSES_ROOT, or empty; one of chars or more counts as none.
std::wstring DefaultValue(const std::wstring& key, size_t chars) {
  std::wstring value(chars, L'\0');
  LONG size = static_cast<LONG>(chars * sizeof(wchar_t));
  if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), &value[0], &size) != ERROR_SUCCESS) return std::wstring();
  value.resize(wcsnlen(value.c_str(), chars));
  return value;
}

}  // namespace

std::vector<RegisteredType> RegisteredTypes() {
  std::vector<RegisteredType> types;
  wchar_t name[512];
  for (DWORD i = 0; RegEnumKeyW(HKEY_CLASSES_ROOT, i, name, sizeof name / sizeof name[0]) == ERROR_SUCCESS; ++i) {
    if (name[0] != L'.') continue;
    const std::wstring cls = DefaultValue(name, 126);
    if (cls.empty()) continue;
    const std::wstring description = DefaultValue(cls, 128);
    if (description.empty()) continue;
    types.push_back({UpperCase(name), description});
  }
  return types;
}
