#include "compression.h"

#include <string>
#include <vector>

#include "engine.h"
#include "handles.h"
#include "history.h"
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

namespace {

struct Archive {
  std::string name;
  uint64_t bytes;
  FILETIME written;
};

// The archives at the root of the backup folder, to tell the history which one a run made.
std::vector<Archive> ArchivesIn(const char* root) {
  std::vector<Archive> found;
  std::string pattern = root;
  if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
  const std::string folder = pattern;
  pattern += "*.zip";
  WIN32_FIND_DATAA data;
  UniqueFind search(FindFirstFileA(pattern.c_str(), &data));
  if (!search) return found;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    found.push_back({folder + data.cFileName, (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                     data.ftLastWriteTime});
  } while (FindNextFileA(search.get(), &data));
  return found;
}

}  // namespace

void CompressBackupTree(ZipCompressFn compress) {
  if (!BackupRoot || !*BackupRoot) return;  // compress of "" would sweep the current folder
  const std::vector<Archive> before = ArchivesIn(BackupRoot);
  compress(BackupRoot);
  for (const Archive& after : ArchivesIn(BackupRoot)) {
    bool unchanged = false;
    for (const Archive& was : before)
      if (was.name == after.name && was.bytes == after.bytes && CompareFileTime(&was.written, &after.written) == 0)
        unchanged = true;
    if (!unchanged) RecordHistory(HistoryKind::kArchive, 0, after.bytes, after.name.c_str());
  }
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
