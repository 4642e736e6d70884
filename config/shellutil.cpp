#include "shellutil.h"

#include <windows.h>

#include <htmlhelp.h>
#include <shlobj.h>

#include <cstring>

#include "appstate.h"

namespace {

void ShowHelp(const char* file, int context) {
  if (context == 0)
    HtmlHelpA(nullptr, file, HH_DISPLAY_TOPIC, 0);
  else
    HtmlHelpA(nullptr, file, HH_HELP_CONTEXT, static_cast<DWORD_PTR>(context));
}

}  // namespace

void (*HelpViewer)(const char* file, int context) = ShowHelp;

bool BrowseForFolder(char* buffer) {
  char display[MAX_PATH] = "";
  BROWSEINFOA bi{};
  bi.hwndOwner = GetFocus();
  bi.pszDisplayName = display;
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST list = SHBrowseForFolderA(&bi);
  if (!list) return false;
  buffer[0] = '\0';
  BOOL ok = SHGetPathFromIDListA(list, buffer);
  CoTaskMemFree(list);
  return ok && buffer[0] != '\0';
}

void CreateFolders(const char* path) {
  char part[MAX_PATH];
  size_t n = strlen(path);
  for (size_t i = 3; i < n && i < sizeof part; ++i) {
    if (path[i] != '\\') continue;
    memcpy(part, path, i);
    part[i] = '\0';
    CreateDirectoryA(part, nullptr);
  }
}

void CallHelp(int context) { HelpViewer(HelpFile, context); }
