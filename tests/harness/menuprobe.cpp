// Test helper library that winmsg loads into another program to read its open popup menu. Wine keeps
// menus inside their process, so another process cannot read them; this library reads them from the
// inside on a thread of its own, writes the items to %TEMP%\corvana-menuprobe-<pid>.txt (the same
// format as "winmsg menu"), then unloads itself.
#include <windows.h>

#include <cstdio>

#include "../../common/handles.h"

namespace {

HMODULE self = nullptr;

void OutputPath(char* out, DWORD size) {
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  snprintf(out, size, "%scorvana-menuprobe-%lu.txt", temp, GetCurrentProcessId());
}

DWORD WINAPI Probe(LPVOID) {
  char path[MAX_PATH];
  OutputPath(path, sizeof path);
  char partial[MAX_PATH + 8];
  snprintf(partial, sizeof partial, "%s.part", path);
  FILE* out = fopen(partial, "wb");
  if (out) {
    HWND popup = FindWindowA("#32768", nullptr);
    DWORD pid = 0;
    if (popup) GetWindowThreadProcessId(popup, &pid);
    HMENU menu = nullptr;
    DWORD_PTR answer = 0;
    if (popup && pid == GetCurrentProcessId() &&
        SendMessageTimeoutA(popup, MN_GETHMENU, 0, 0, SMTO_NORMAL, 5000, &answer))
      menu = reinterpret_cast<HMENU>(answer);
    if (menu) {
      int n = GetMenuItemCount(menu);
      for (int i = 0; i < n; ++i) {
        char text[256] = "";
        MENUITEMINFOA mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        mi.dwTypeData = text;
        mi.cch = sizeof text;
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &mi);
        fprintf(out, "%u\t0x%x\t0x%x\t%s\n", mi.wID, mi.fType, mi.fState, text);
      }
    } else {
      fprintf(out, "-\n");  // no open popup menu of this process
    }
    fclose(out);
    MoveFileExA(partial, path, MOVEFILE_REPLACE_EXISTING);
  }
  FreeLibraryAndExitThread(self, 0);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = instance;
    // Nothing that waits may run under the loader lock: the work goes to a thread of its own.
    UniqueHandle t(CreateThread(nullptr, 0, Probe, nullptr, 0, nullptr));
  }
  return TRUE;
}
