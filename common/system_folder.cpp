#include "system_folder.h"

#include <cstring>

bool SystemFolderFile(const char* name, char* out, UINT outBytes) {
  const UINT n = GetSystemDirectoryA(out, outBytes);
  const size_t nameBytes = std::strlen(name) + 1;
  if (n == 0 || n + 1 + nameBytes > outBytes) return false;
  out[n] = '\\';
  std::memcpy(out + n + 1, name, nameBytes);
  return true;
}

HtmlHelpFn LoadSystemHelpViewer(UniqueModule& library) {
  char path[MAX_PATH];
  if (!SystemFolderFile("hhctrl.ocx", path, sizeof path)) return nullptr;
  library.reset(LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!library) return nullptr;
  return reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void*>(GetProcAddress(library.get(), "HtmlHelpA")));
}
