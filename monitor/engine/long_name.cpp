#include "long_name.h"

#include <windows.h>

#include "paths.h"

void MakeLongName(char* path) {
  char longName[kPathBytes];
  const DWORD length = GetLongPathNameA(path, longName, sizeof longName);
  // 0 is a failure (often: the file does not exist); a length that does not fit is the size needed.
  if (length == 0 || length >= sizeof longName) return;
  lstrcpyA(path, longName);
}
