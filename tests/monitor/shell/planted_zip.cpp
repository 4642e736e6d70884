// A stand-in named zip.dll that a test plants in the monitor's current folder and on its PATH: the
// monitor must never load it. Loading it leaves C:\planted-zip.log with the loading program's command
// line, whatever is called afterwards.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "../../../common/handles.h"

namespace {

void Record(const char* what) {
  UniqueFile f(CreateFileA("C:\\planted-zip.log", FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return;
  DWORD written = 0;
  WriteFile(f.get(), what, static_cast<DWORD>(strlen(what)), &written, nullptr);
  WriteFile(f.get(), "\r\n", 2, &written, nullptr);
}

}  // namespace

extern "C" __declspec(dllexport) int32_t WINAPI compress(const char* root) {
  Record(root);
  return 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Record(GetCommandLineA());
  return TRUE;
}
