#include "shellutil.h"

#include <windows.h>

#include <htmlhelp.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>

#include "appstate.h"
#include "system_folder.h"

namespace {

constexpr DWORD kMostPathChars = 32768;  // the longest path of the wide calls

HtmlHelpFn SystemHelpViewer() {
  // Kept loaded for the life of the process: the viewer's windows live on after the call.
  static UniqueModule& library = *new UniqueModule;
  static const HtmlHelpFn viewer = LoadSystemHelpViewer(library);
  return viewer;
}

void ShowHelp(const char* file, int context) {
  HtmlHelpFn viewer = SystemHelpViewer();
  if (!viewer) return;  // no help viewer: help fails silently, like an unopenable help file
  if (context == 0)
    viewer(nullptr, file, HH_DISPLAY_TOPIC, 0);
  else
    viewer(nullptr, file, HH_HELP_CONTEXT, static_cast<DWORD_PTR>(context));
}

}  // namespace

void (*HelpViewer)(const char* file, int context) = ShowHelp;

bool BrowseForFolder(std::wstring* path) {
  wchar_t display[MAX_PATH] = L"";
  BROWSEINFOW bi{};
  bi.hwndOwner = GetFocus();
  bi.pszDisplayName = display;
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST list = SHBrowseForFolderW(&bi);
  if (!list) return false;
  std::wstring buffer(kMostPathChars, L'\0');
  BOOL ok = SHGetPathFromIDListEx(list, &buffer[0], kMostPathChars, GPFIDL_DEFAULT);
  CoTaskMemFree(list);
  buffer.resize(wcsnlen(buffer.c_str(), kMostPathChars));
  if (!ok || buffer.empty()) return false;
  *path = buffer;
  return true;
}

void CreateFolders(const char* path) {
  char part[kPathBytes];
  size_t n = strlen(path);
  for (size_t i = 3; i < n && i < sizeof part; ++i) {
    if (path[i] != '\\') continue;
    memcpy(part, path, i);
    part[i] = '\0';
    CreateDirectoryA(part, nullptr);
  }
}

void CallHelp(int context) { HelpViewer(HelpFile, context); }
