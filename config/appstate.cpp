#include "appstate.h"

#include "config_file.h"

char IniPath[kPathBytes];
bool IsNT = true;
bool Modified = false;
char HelpFile[kPathBytes];
int PageLeft = 100;
int ToolHeight = 28;

bool RunningOnNT() { return GetVersion() < 0x80000000u; }

void MakeIniPath(bool is_nt) { ConfigFilePath(is_nt, IniPath, sizeof IniPath); }
