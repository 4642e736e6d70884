#pragma once
// Files of the system folder, named by their full path there: a library or program named bare is
// looked for first in the program's own folder, where anybody who can write there could plant one.

#include <windows.h>

#include "handles.h"

// The full path of name (a file name, no backslash) in the system folder. False when it does not fit
// outBytes.
bool SystemFolderFile(const char* name, char* out, UINT outBytes);

// HtmlHelpA of the help viewer (hhctrl.ocx of the system folder), or nullptr without one. library
// receives the viewer's module, which must stay loaded while the viewer's windows live.
using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
HtmlHelpFn LoadSystemHelpViewer(UniqueModule& library);
