#include "appstate.h"

#include <shlobj.h>

#include <cstring>

char IniPath[kPathBytes];
bool IsNT = true;
bool Modified = false;
char HelpFile[kPathBytes];
int PageLeft = 100;
int ToolHeight = 28;

bool RunningOnNT() { return GetVersion() < 0x80000000u; }

void MakeIniPath(bool is_nt) {
  char folder[kPathBytes] = "";
  SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE);
  const char* name = is_nt ? "\\corvand.ini" : "\\corvan.ini";
  if (strlen(folder) + strlen("\\corvan") + strlen(name) >= sizeof IniPath) {
    IniPath[0] = '\0';  // no room for the name: leave the path empty rather than cut it
    return;
  }
  strcpy(IniPath, folder);
  strcat(IniPath, "\\corvan");
  strcat(IniPath, name);
}
