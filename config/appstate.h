// State shared by the window and the page models for the whole run.
#pragma once

#include <windows.h>

class cBasis;

constexpr int kPathBytes = MAX_PATH;  // an ANSI path and its terminating NUL

extern char IniPath[kPathBytes];   // the configuration file, set when the window is first shown
extern bool IsNT;                  // NT family (else 9x family)
extern bool Modified;              // the user changed something since the last load or save
extern char HelpFile[kPathBytes];  // corvhelp.chm beside the program
extern cBasis* const Pages[4];     // Configuration, Drives, Folder, Files: the order of every load and save
extern int PageLeft;               // left edge of the page area
extern int ToolHeight;             // height of the tool strip at the top

// True on the NT family, by the version rule the file name depends on.
bool RunningOnNT();
// Fills IniPath (and creates nothing): the application data folder, "\corvan" and the file name;
// empty when that folder is unknown or the name does not fit.
void MakeIniPath(bool is_nt);
