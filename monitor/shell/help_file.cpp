#include "help_file.h"

#include <windows.h>

#include <cstring>

#include "path_chars.h"

namespace {

constexpr UINT kHelpContextCommand = 0x000F;  // HH_HELP_CONTEXT

using HtmlHelpAFn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

// The help viewer comes from the system folder by its full path: an import of it would be looked
// for first in the program's own folder, where anybody who can write there could plant one.
HtmlHelpAFn SystemHelpViewer() {
  static HtmlHelpAFn viewer = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    char path[MAX_PATH];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    const char kName[] = "\\hhctrl.ocx";
    if (n == 0 || n + sizeof kName > MAX_PATH) return nullptr;
    memcpy(path + n, kName, sizeof kName);
    // Kept loaded for the life of the process: the viewer's windows live on after the call.
    if (HMODULE lib = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
      viewer = reinterpret_cast<HtmlHelpAFn>(reinterpret_cast<void*>(GetProcAddress(lib, "HtmlHelpA")));
  }
  return viewer;
}

class SystemViewer : public HelpViewer {
 public:
  void Show(const char* file, unsigned context) override {
    if (HtmlHelpAFn viewer = SystemHelpViewer()) viewer(nullptr, file, kHelpContextCommand, context);
  }
};

}  // namespace

HelpViewer& HelpViewer::Real() {
  static auto* viewer = new SystemViewer;
  return *viewer;
}

bool ProgramFolderFile(const char* name, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  char module[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;  // a cut path would name some other file
  const char* slash = LastChar(module, '\\');
  if (!slash) return false;
  size_t folder = static_cast<size_t>(slash - module);
  size_t nameLen = strlen(name);
  if (folder + 1 + nameLen + 1 > size) return false;
  memcpy(out, module, folder);
  out[folder] = '\\';
  memcpy(out + folder + 1, name, nameLen + 1);
  return true;
}

void ShowHelpContext(unsigned context) {
  char file[MAX_PATH];
  if (!ProgramFolderFile("corvhelp.chm", file, sizeof file)) return;
  Seam<HelpViewer>::Get().Show(file, context);
}
