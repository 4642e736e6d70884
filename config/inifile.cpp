#include "inifile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "appstate.h"
#include "handles.h"
#include "resource.h"
#include "stored_text.h"
#include "unicode_text.h"

namespace {

const char kUtf16Mark[] = "\xFF\xFE";
constexpr DWORD kMostConfigFileBytes = 1 << 20;  // far beyond any file the program writes

void FlushProfileCache() { WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr); }

// The bytes of the file; false when it cannot be read (a missing file reads as empty).
bool ReadFileBytes(const char* path, std::string* bytes) {
  return ReadSmallFile(WideFromAnsi(path), kMostConfigFileBytes, bytes) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace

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
  if (!IniPath[0]) return;
  WritePrivateProfileStringA(section, nullptr, nullptr, IniPath);
}

std::wstring ReadWideValue(const char* section, const char* key, const wchar_t* def, DWORD size) {
  if (!IniPath[0]) return def;
  // A value that fills the buffer may go on: read again with more room, up to the longest path.
  if (size < 2) size = 2;
  for (;; size *= 2) {
    std::wstring buf(size, L'\0');
    const DWORD n = GetPrivateProfileStringW(WideFromAnsi(section).c_str(), WideFromAnsi(key).c_str(), def, &buf[0],
                                             size, WideFromAnsi(IniPath).c_str());
    if (n + 1 < size || size >= kMostWideValueChars) {
      buf.resize(n);
      return buf;
    }
  }
}

void WriteWideValue(const char* section, const char* key, const std::wstring& value) {
  if (!IniPath[0]) return;
  std::string ansi;
  if (AnsiFromWide(value, &ansi)) {
    WriteValue(section, key, ansi);
    return;
  }
  if (!MakeUnicodeConfigFile(IniPath)) return;  // never a stand-in name in an ANSI file
  WritePrivateProfileStringW(WideFromAnsi(section).c_str(), WideFromAnsi(key).c_str(), value.c_str(),
                             WideFromAnsi(IniPath).c_str());
}

bool IsUnicodeConfigFile(const char* path) {
  std::string bytes;
  return ReadFileBytes(path, &bytes) && bytes.compare(0, 2, kUtf16Mark) == 0;
}

bool MakeUnicodeConfigFile(const char* path) {
  FlushProfileCache();  // the file as the profile functions last changed it
  std::string bytes;
  if (!ReadFileBytes(path, &bytes)) return false;
  if (bytes.compare(0, 2, kUtf16Mark) == 0) return true;
  const std::wstring text = WideFromAnsi(bytes);
  const std::string unicode =
      kUtf16Mark + std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  const std::string next = std::string(path) + ".new";
  {
    UniqueFile file(
        CreateFileA(next.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), unicode.data(), static_cast<DWORD>(unicode.size()), &written, nullptr) ||
        written != unicode.size() || !FlushFileBuffers(file.get())) {
      file.reset();
      DeleteFileA(next.c_str());
      return false;
    }
  }
  if (!MoveFileExA(next.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(next.c_str());
    return false;
  }
  FlushProfileCache();
  return true;
}

std::string ListKey(int n) {
  char key[16];
  snprintf(key, sizeof key, kListKeyFormat, n);
  return key;
}

std::wstring UpperCase(std::wstring s) {
  if (!s.empty()) CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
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
