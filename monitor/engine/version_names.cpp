#include "version_names.h"

#include <cstdio>
#include <cstring>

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
