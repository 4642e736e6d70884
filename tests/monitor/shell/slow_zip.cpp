// A stand-in for zip.dll whose compress takes its time: it marks the backup root with "slow-zip.run"
// while it runs, waits SLOW_ZIP_SECONDS (default 30) and then renames the mark to "slow-zip.done". The
// end-to-end test of a compression beside the window thread installs it as zip.dll.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../../../common/handles.h"

extern "C" int32_t WINAPI compress(const char* root) {
  char run[MAX_PATH], done[MAX_PATH];
  std::snprintf(run, sizeof run, "%s\\slow-zip.run", root);
  std::snprintf(done, sizeof done, "%s\\slow-zip.done", root);
  // Closed at once: the mark is only a name.
  UniqueFile(CreateFileA(run, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)).reset();
  char seconds[16] = "";
  const DWORD n = GetEnvironmentVariableA("SLOW_ZIP_SECONDS", seconds, sizeof seconds);
  const int wait = n > 0 && n < sizeof seconds ? std::atoi(seconds) : 30;
  Sleep(static_cast<DWORD>(wait) * 1000);
  MoveFileExA(run, done, MOVEFILE_REPLACE_EXISTING);
  return 0;
}
