#include "full_backup.h"

#include "backup_writer.h"
#include "handles.h"
#include "wide_path.h"

namespace {

constexpr uint64_t kProgressEveryFiles = 256;

bool IsDots(const wchar_t* name) { return name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2])); }

}  // namespace

bool HasCopyWithTimeAndSize(const std::wstring& backupFolder, const std::wstring& source, const FILETIME& written,
                            uint64_t size) {
  std::wstring copy;
  if (!BackupPathOf(backupFolder, source, &copy)) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(copy).ForPlatform().c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  const uint64_t copySize = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return copySize == size && CompareFileTime(&data.ftLastWriteTime, &written) == 0;
}

FullBackupPlan PlanFullBackup(const std::vector<std::wstring>& roots, const std::wstring& backupFolder,
                              const FullBackupScope& inScope, const FullBackupFolders& enter,
                              const std::atomic<bool>& stop, const std::function<void(uint64_t)>& progress) {
  FullBackupPlan plan;
  std::vector<std::wstring> folders;
  for (const std::wstring& root : roots) {
    std::wstring top = root;
    while (!top.empty() && top.back() == L'\\') top.pop_back();
    folders.push_back(top);
  }
  // Depth first, a folder's files before its subfolders; order matters only for the progress.
  while (!folders.empty()) {
    if (stop) return plan;
    const std::wstring folder = folders.back();
    folders.pop_back();
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileExW(WidePath(folder + L"\\*").ForPlatform().c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    // A folder that cannot be listed (gone, refused) holds nothing to plan; its files wait for a change.
    if (!search) continue;
    do {
      if (IsDots(found.cFileName)) continue;
      const std::wstring path = folder + L'\\' + found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Junctions and links could lead in circles or out of the drive.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && enter(path)) folders.push_back(path);
        continue;
      }
      if (!inScope(path)) continue;
      const uint64_t size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      if (!HasCopyWithTimeAndSize(backupFolder, path, found.ftLastWriteTime, size)) {
        plan.files.push_back(path);
        plan.bytes += size;
      }
      if (++plan.filesMet % kProgressEveryFiles == 0) {
        if (progress) progress(plan.filesMet);
        if (stop) return plan;
      }
    } while (FindNextFileW(search.get(), &found));
  }
  if (progress) progress(plan.filesMet);
  plan.complete = true;
  return plan;
}
