// The file types registered under HKEY_CLASSES_ROOT that have a class with a description.
#pragma once

#include <string>
#include <vector>

struct RegisteredType {
  std::wstring extension;    // with its dot, upper case: ".TXT"
  std::wstring description;  // "Text Document"
};

// In the order the registry enumerates them.
std::vector<RegisteredType> RegisteredTypes();
