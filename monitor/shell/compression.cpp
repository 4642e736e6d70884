#include "compression.h"

#include <cstring>

#include "engine.h"
#include "worker.h"

namespace {

constexpr WORD kCompressOrdinal = 2;

}  // namespace

bool CompressionLibraryPath(const char* modulePath, char* out, int outBytes) {
  // Wine names a program started by its Linux path "unix\...": relative, so it is refused too.
  bool absolute = (modulePath[0] && modulePath[1] == ':' && modulePath[2] == '\\') ||
                  (modulePath[0] == '\\' && modulePath[1] == '\\');
  if (!absolute) return false;
  const char* slash = std::strrchr(modulePath, '\\');
  static const char kName[] = "zip.dll";
  size_t folder = static_cast<size_t>(slash - modulePath) + 1;
  if (outBytes <= 0 || folder + sizeof kName > static_cast<size_t>(outBytes)) return false;
  std::memcpy(out, modulePath, folder);
  std::memcpy(out + folder, kName, sizeof kName);
  return true;
}

bool CompressionDue() {
  if (!CompressOld) return false;
  SYSTEMTIME now;
  GetLocalTime(&now);
  if (now.wDay == LastDay) return false;
  LastDay = now.wDay;
  return true;
}

void CompressBackupTree(CompressFn compress) {
  if (!BackupRoot || !*BackupRoot) return;  // compress of "" would sweep the current folder
  compress(BackupRoot);
}

namespace {

// The worker's job: loads the library, runs compress and frees it again.
void CompressNow() {
  // Only the library beside the program: one of the same name in the current folder or on the PATH
  // must never be loaded.
  char module[kPathBytes];
  DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
  if (length == 0 || length >= sizeof module) return;
  char path[kPathBytes];
  if (!CompressionLibraryPath(module, path, sizeof path)) return;
  HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return;
  auto compress = reinterpret_cast<CompressFn>(
      reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(kCompressOrdinal))));
  if (compress) CompressBackupTree(compress);
  FreeLibrary(library);
}

}  // namespace

void DailyCompressionCheck() {
  if (CompressionDue()) RunOnWorker(CompressNow);
}
