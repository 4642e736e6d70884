#include "compression.h"

#include <cstring>

#include "engine.h"

namespace {

constexpr WORD kCompressOrdinal = 2;
using CompressFn = int(WINAPI*)(const char* backupRoot);

}  // namespace

bool CompressionLibraryPath(char* out, int outBytes) {
  char module[kPathBytes];
  DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
  if (length == 0 || length >= sizeof module) return false;
  // Only an absolute folder keeps the search order out; a relative name would resolve against the
  // current folder (Wine names a program started by its Linux path "unix\...").
  bool absolute = (module[1] == ':' && module[2] == '\\') || (module[0] == '\\' && module[1] == '\\');
  if (!absolute) return false;
  char* slash = std::strrchr(module, '\\');
  if (!slash) return false;
  slash[1] = '\0';
  static const char kName[] = "zip.dll";
  if (std::strlen(module) + sizeof kName > static_cast<size_t>(outBytes)) return false;
  std::strcpy(out, module);
  std::strcat(out, kName);
  return true;
}

void DailyCompressionCheck() {
  if (!CompressOld) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  if (now.wDay == LastDay) return;
  LastDay = now.wDay;  // the day is done from here on, whatever follows

  // Only the library beside the program: one of the same name in the current folder or on the PATH
  // must never be loaded.
  char path[kPathBytes];
  if (!CompressionLibraryPath(path, sizeof path)) return;
  HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return;
  auto compress = reinterpret_cast<CompressFn>(
      reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(kCompressOrdinal))));
  if (compress && BackupRoot && *BackupRoot) {
    // A drain renames older versions while compress deletes what it archived: take the list as a
    // reload does, so that a running drain stops before its next file and none starts meanwhile.
    PendingListLock lock;
    TakePendingList();
    compress(BackupRoot);
    ReleasePendingList();
  }
  FreeLibrary(library);
}
