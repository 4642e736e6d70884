#include "version_names.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "path_chars.h"
#include "paths.h"

bool VersionName(const char* target, unsigned k, char* out) {
  const char* dot = LastChar(target, '.');
  int n;
  if (dot) {
    n = std::snprintf(out, kPathBytes, "%.*s0%u.%s", static_cast<int>(dot - target), target, k, dot + 1);
  } else {
    n = std::snprintf(out, kPathBytes, "%s0%u", target, k);
  }
  if (n < 0 || n >= kPathBytes) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool VersionsBesideCopy(const char* target) {
  const char* dot = LastChar(target, '.');
  if (!dot) return true;
  const char* slash = LastChar(target, '\\');
  return !slash || slash < dot;
}

int FirstFolderOffset(const char* path) {
  if (path[0] == '\\' && path[1] == '\\') {
    const char* server_end = FindChar(path + 2, '\\');
    if (!server_end) return static_cast<int>(std::strlen(path));
    return static_cast<int>(server_end - path) + 1;
  }
  const size_t length = std::strlen(path);
  return length < 3 ? static_cast<int>(length) : 3;
}

bool VersionName(const std::wstring& target, unsigned k, std::wstring* out) {
  const size_t dot = target.rfind(L'.');
  const std::wstring number = L"0" + std::to_wstring(k);
  if (dot == std::wstring::npos) {
    *out = target + number;
  } else {
    *out = target.substr(0, dot) + number + target.substr(dot);
  }
  if (out->size() > kLongestPathChars) {
    out->clear();
    return false;
  }
  return true;
}

bool VersionsBesideCopy(const std::wstring& target) {
  const size_t dot = target.rfind(L'.');
  if (dot == std::wstring::npos) return true;
  const size_t slash = target.rfind(L'\\');
  return slash == std::wstring::npos || slash < dot;
}

size_t FirstFolderOffset(const std::wstring& path) {
  if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
    const size_t serverEnd = path.find(L'\\', 2);
    return serverEnd == std::wstring::npos ? path.size() : serverEnd + 1;
  }
  return path.size() < 3 ? path.size() : 3;
}
