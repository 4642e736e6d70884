// The entry of zip.dll: state set up at load and freed at unload, and the one export.

#include <windows.h>

#include <cstdint>

#include "compress.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    return library_attach() ? TRUE : FALSE;
  }
  if (reason == DLL_PROCESS_DETACH) library_detach();
  return TRUE;
}

// Exported as "compress", ordinal 2 (zip.def); the callee removes the argument, as the caller expects.
extern "C" int32_t WINAPI compress(const char* backup_root) { return compress_backup(backup_root); }
