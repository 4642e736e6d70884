#include "help_files.h"

#include <windows.h>

std::string HelpFileIn(const std::string& folder, bool german) {
  const std::string own = folder + (german ? kGermanHelpFile : kEnglishHelpFile);
  if (!german || GetFileAttributesA(own.c_str()) != INVALID_FILE_ATTRIBUTES) return own;
  return folder + kEnglishHelpFile;
}
