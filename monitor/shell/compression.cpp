#include "compression.h"

#include <string>
#include <vector>

#include "engine.h"
#include "filters.h"
#include "handles.h"
#include "history.h"
#include "locks.h"
#include "program_folder.h"
#include "wide_path.h"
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
  std::wstring name;
  uint64_t bytes;
  FILETIME written;
};

// The archives at the root of the backup folder, to tell the history which one a run made.
std::vector<Archive> ArchivesIn(const std::wstring& root) {
  std::vector<Archive> found;
  std::wstring folder = root;
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  WIN32_FIND_DATAW data;
  UniqueFind search(FindFirstFileW(WidePath(folder + L"*.zip").ForPlatform().c_str(), &data));
  if (!search) return found;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    found.push_back({folder + data.cFileName, (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                     data.ftLastWriteTime});
  } while (FindNextFileW(search.get(), &data));
  return found;
}

}  // namespace

void CompressBackupTree(const CompressCalls& calls) {
  std::wstring root;
  {
    SharedLock held(FilterLock());
    root = BackupRootPath;
  }
  if (root.empty()) return;  // compress of "" would sweep the current folder
  const std::vector<Archive> before = ArchivesIn(root);
  if (calls.wide) {
    calls.wide(root.c_str());
  } else {
    // A library of an earlier version takes the root only in the code page.
    std::string ansi;
    if (!calls.ansi || !WidePath(root).ToAnsi(&ansi)) return;
    calls.ansi(ansi.c_str());
  }
  for (const Archive& after : ArchivesIn(root)) {
    bool unchanged = false;
    for (const Archive& was : before)
      if (was.name == after.name && was.bytes == after.bytes && CompareFileTime(&was.written, &after.written) == 0)
        unchanged = true;
    if (!unchanged) RecordHistory(HistoryKind::kArchive, 0, after.bytes, after.name);
  }
}

namespace {

template <typename Fn>
Fn ExportAt(HMODULE library, WORD ordinal) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(ordinal))));
}

// The worker's job: loads the library, runs compress and frees it again.
void CompressNow() {
  const UniqueModule library = LoadProgramFolderLibrary("zip.dll");
  if (!library) return;
  CompressCalls calls;
  calls.wide = ExportAt<ZipCompressWideFn>(library.get(), kZipCompressWideOrdinal);
  calls.ansi = ExportAt<ZipCompressFn>(library.get(), kZipCompressOrdinal);
  CompressBackupTree(calls);
}

}  // namespace

void DailyCompressionCheck() {
  if (CompressionDue()) RunOnWorker(CompressNow);
}
