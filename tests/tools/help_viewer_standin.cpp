// Stands in for the system's help viewer (hhctrl.ocx) in a test prefix, where Wine's own viewer has no
// HTML engine: records every HtmlHelpA call as a line "file|command|data" in hhctrl.calls beside
// itself, and shows nothing.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

HMODULE self = nullptr;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HWND WINAPI HtmlHelpA(HWND, LPCSTR file, UINT command, DWORD_PTR data) {
  char log[MAX_PATH];
  DWORD n = GetModuleFileNameA(self, log, MAX_PATH);
  char* dot = n > 0 && n < MAX_PATH ? strrchr(log, '.') : nullptr;
  if (!dot || static_cast<size_t>(dot - log) + sizeof ".calls" > sizeof log) return nullptr;
  memcpy(dot, ".calls", sizeof ".calls");
  if (FILE* f = fopen(log, "a")) {
    fprintf(f, "%s|%u|%llu\n", file ? file : "", command, static_cast<unsigned long long>(data));
    fclose(f);
  }
  return nullptr;
}
