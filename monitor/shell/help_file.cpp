#include "help_file.h"

#include <windows.h>

#include <cstring>

#include "engine.h"
#include "handles.h"
#include "program_folder.h"

namespace {

constexpr char kEnglishHelpFile[] = "corvhelp.chm";
constexpr UINT kHelpContextCommand = 0x000F;   // HH_HELP_CONTEXT
constexpr UINT kHelpCloseAllCommand = 0x0012;  // HH_CLOSE_ALL

using HtmlHelpAFn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

// The viewer's library, kept loaded for the life of the process: its windows live on after the call.
// At the end its windows are closed before the library goes.
struct HelpViewerLibrary {
  UniqueModule library;
  HtmlHelpAFn viewer = nullptr;
  ~HelpViewerLibrary() {
    if (viewer) viewer(nullptr, nullptr, kHelpCloseAllCommand, 0);
  }
};

// The help viewer comes from the system folder by its full path: an import of it would be looked
// for first in the program's own folder, where anybody who can write there could plant one.
HtmlHelpAFn SystemHelpViewer() {
  static HelpViewerLibrary help;
  static bool tried = false;
  if (!tried) {
    tried = true;
    char path[MAX_PATH];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    const char kName[] = "\\hhctrl.ocx";
    if (n == 0 || n + sizeof kName > MAX_PATH) return nullptr;
    memcpy(path + n, kName, sizeof kName);
    help.library.reset(LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (help.library)
      help.viewer =
          reinterpret_cast<HtmlHelpAFn>(reinterpret_cast<void*>(GetProcAddress(help.library.get(), "HtmlHelpA")));
  }
  return help.viewer;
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

const char* HelpFileName(int languageOffset) { return languageOffset == 0 ? "corvhelp-de.chm" : kEnglishHelpFile; }

void ShowHelpContext(unsigned context) {
  char file[MAX_PATH];
  if (!ProgramFolderFile(HelpFileName(LanguageOffset), file, sizeof file)) return;
  // A folder with the English help alone (copied by hand, say) still has help.
  if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES && !ProgramFolderFile(kEnglishHelpFile, file, sizeof file))
    return;
  Seam<HelpViewer>::Get().Show(file, context);
}
