#include "compression.h"

#include "engine.h"
#include "handles.h"
#include "program_folder.h"
#include "worker.h"
#include "writer_platform.h"

bool CompressionDue() {
  if (!CompressOld) return false;
  // The writer's clock: the dated folders and the compression must agree on the day.
  SYSTEMTIME now;
  Platform().LocalDate(&now);
  if (now.wDay == LastDay) return false;
  LastDay = now.wDay;
  return true;
}

void CompressBackupTree(ZipCompressFn compress) {
  if (!BackupRoot || !*BackupRoot) return;  // compress of "" would sweep the current folder
  compress(BackupRoot);
}

namespace {

// The worker's job: loads the library, runs compress and frees it again.
void CompressNow() {
  const UniqueModule library = LoadProgramFolderLibrary("zip.dll");
  if (!library) return;
  auto compress = reinterpret_cast<ZipCompressFn>(
      reinterpret_cast<void*>(GetProcAddress(library.get(), MAKEINTRESOURCEA(kZipCompressOrdinal))));
  if (compress) CompressBackupTree(compress);
}

}  // namespace

void DailyCompressionCheck() {
  if (CompressionDue()) RunOnWorker(CompressNow);
}
