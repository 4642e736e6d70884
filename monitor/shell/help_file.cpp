#include "help_file.h"

#include <windows.h>

#include <cstring>

#include "engine.h"
#include "handles.h"
#include "help_files.h"
#include "program_folder.h"
#include "system_folder.h"

namespace {

constexpr UINT kHelpContextCommand = 0x000F;   // HH_HELP_CONTEXT
constexpr UINT kHelpCloseAllCommand = 0x0012;  // HH_CLOSE_ALL

// The viewer's library, kept loaded for the life of the process: its windows live on after the call.
// At the end its windows are closed before the library goes.
struct HelpViewerLibrary {
  UniqueModule library;
  HtmlHelpFn viewer = nullptr;
  ~HelpViewerLibrary() {
    if (viewer) viewer(nullptr, nullptr, kHelpCloseAllCommand, 0);
  }
};

HtmlHelpFn SystemHelpViewer() {
  static HelpViewerLibrary help;
  static bool tried = false;
  if (!tried) {
    tried = true;
    help.viewer = LoadSystemHelpViewer(help.library);
  }
  return help.viewer;
}

class SystemViewer : public HelpViewer {
 public:
  void Show(const char* file, unsigned context) override {
    if (HtmlHelpFn viewer = SystemHelpViewer()) viewer(nullptr, file, kHelpContextCommand, context);
  }
};

}  // namespace

HelpViewer& HelpViewer::Real() {
  static auto* viewer = new SystemViewer;
  return *viewer;
}

void ShowHelpContext(unsigned context) {
  char folder[MAX_PATH];
  if (!ProgramFolderFile("", folder, sizeof folder)) return;
  const std::string file = HelpFileIn(folder, LanguageOffset == 0);
  if (file.size() >= MAX_PATH) return;
  Seam<HelpViewer>::Get().Show(file.c_str(), context);
}
