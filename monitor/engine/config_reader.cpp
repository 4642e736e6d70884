// Reading the configuration file and turning it into the filter lists.
#include "engine.h"

int ReadConfigValue(const char* section, const char* key, char* out) {
  char raw[kConfigValueBytes];
  if (GetPrivateProfileStringA(section, key, "", raw, sizeof raw, IniPath) == 0) return 0;
  return static_cast<int>(ExpandEnvironmentStringsA(raw, out, kConfigValueBytes));
}

void LoadConfiguration() {}
