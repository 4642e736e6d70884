#include "file_dialog.h"

#include <cstring>

#include "window.h"

FileDlg* ActiveFileDlg = nullptr;

namespace {

constexpr DWORD kNameChars = 260;

UINT_PTR CALLBACK HelpHook(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == static_cast<UINT>(CDN_HELP) && ActiveFileDlg) ActiveFileDlg->OnHelp();
  }
  return 0;
}

// The extension of the first pattern of a NUL-separated filter ("Label\0*.log\0" gives "log"), or
// an empty string when that pattern names no single plain extension.
void FirstPatternExtension(const char* filter, char* out, size_t size) {
  out[0] = '\0';
  const char* pattern = filter + strlen(filter) + 1;
  const char* dot = strrchr(pattern, '.');
  if (!*pattern || !dot || strpbrk(dot + 1, "*?;") || !dot[1]) return;
  size_t n = strlen(dot + 1);
  if (n >= size) return;
  memcpy(out, dot + 1, n + 1);
}

}  // namespace

FileDlg::FileDlg(HWND owner, UINT titleId, bool help, UINT filterId) : withHelp(help) {
  filterText[0] = '\0';
  titleText[0] = '\0';
  defaultExt[0] = '\0';
  memset(&ofn, 0, sizeof ofn);
  // The full record: every system a 64-bit program runs on knows it.
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.nMaxFile = kNameChars;
  if (withHelp) {
    ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_SHOWHELP;
    ofn.lpfnHook = HelpHook;
  }
  if (titleId != 0 && LoadText(titleId, titleText, sizeof titleText) > 0) ofn.lpstrTitle = titleText;
  // Two bytes stay free so that the list of filters always ends in two NULs.
  if (filterId != 0 && LoadText(filterId, filterText, sizeof filterText - 1) > 0) {
    size_t len = strlen(filterText);
    for (size_t i = 0; i < len; ++i)
      if (filterText[i] == '#') filterText[i] = '\0';
    filterText[len] = '\0';
    filterText[len + 1] = '\0';
    ofn.lpstrFilter = filterText;
    FirstPatternExtension(filterText, defaultExt, sizeof defaultExt);
    if (defaultExt[0]) ofn.lpstrDefExt = defaultExt;
  }
  ActiveFileDlg = this;
}

FileDlg::~FileDlg() {
  if (ActiveFileDlg == this) ActiveFileDlg = nullptr;
}

void FileDlg::OnHelp() {}

int FileDlg::Show(char* name) {
  ofn.lpstrFile = name;
  ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
  if (!GetSaveFileNameA(&ofn)) return 0;
  // "name..log": the user typed a trailing dot; keep the name before the two dots.
  WORD ext = ofn.nFileExtension;
  if (ext >= 2 && name[ext - 1] == '.' && name[ext - 2] == '.') name[ext - 2] = '\0';
  return static_cast<int>(ofn.nFilterIndex);
}
