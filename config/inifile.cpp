#include "inifile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "appstate.h"
#include "handles.h"
#include "resource.h"

std::string TemplateBytes(bool is_nt, HMODULE module) {
  if (!module) module = GetModuleHandleA(nullptr);
  HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(is_nt ? IDR_TEMPLATE_NT : IDR_TEMPLATE_9X),
                            MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (!res) return std::string();
  HGLOBAL loaded = LoadResource(module, res);
  if (!loaded) return std::string();
  const void* data = LockResource(loaded);
  if (!data) return std::string();
  return std::string(static_cast<const char*>(data), SizeofResource(module, res));
}

bool WriteTemplate(const char* path, bool is_nt, HMODULE module) {
  std::string bytes = TemplateBytes(is_nt, module);
  if (bytes.empty()) return false;
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);  // flush the cached profile files
  UniqueHFile f(_lcreat(path, 0));
  if (!f) return true;  // write failures are not reported
  _lwrite(f.get(), bytes.data(), static_cast<UINT>(bytes.size()));
  return true;
}

std::string ReadValue(const char* section, const char* key, const char* def, DWORD size) {
  if (!IniPath[0]) return def;  // no path: never fall back to the system's own profile file
  std::string buf(size, '\0');
  DWORD n = GetPrivateProfileStringA(section, key, def, &buf[0], size, IniPath);
  buf.resize(n);
  return buf;
}

void WriteValue(const char* section, const char* key, const std::string& value) {
  if (!IniPath[0]) return;
  WritePrivateProfileStringA(section, key, value.c_str(), IniPath);
}

void DeleteSection(const char* section) {
  if (IniPath[0]) WritePrivateProfileStringA(section, nullptr, nullptr, IniPath);
}

std::string ListKey(int n) {
  char key[16];
  snprintf(key, sizeof key, kListKeyFormat, n);
  return key;
}

std::string UpperCase(std::string s) {
  if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

std::string FormatPos(int left, int top, int width, int height) {
  char buf[64];
  snprintf(buf, sizeof buf, "%u,%u,%u,%u", static_cast<unsigned>(left), static_cast<unsigned>(top),
           static_cast<unsigned>(width), static_cast<unsigned>(height));
  return buf;
}

bool ParsePos(const std::string& text, int out[4]) {
  int values[4];
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    long long v = strtoll(p, &end, 10);
    if (end == p) return false;
    values[i] = static_cast<int32_t>(static_cast<uint32_t>(v));  // modulo 2^32
    p = strchr(end, ',');
    if (i < 3) {
      if (!p) return false;
      ++p;
    }
  }
  for (int i = 0; i < 4; ++i) out[i] = values[i];
  return true;
}
