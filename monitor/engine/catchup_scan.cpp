#include "catchup_scan.h"

#include <cstring>
#include <string>
#include <vector>

#include "backup_writer.h"
#include "engine.h"
#include "filters.h"
#include "handles.h"
#include "locks.h"
#include "unicode_text.h"
#include "wide_path.h"
#include "wildcard.h"

namespace {

constexpr uint64_t kProgressEveryFiles = 256;  // often enough for the tip to count along

bool IsDots(const wchar_t* name) { return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)); }

// The last write of source's backup copy below backupFolder; false when there is none.
bool CopyWritten(const std::wstring& backupFolder, const std::wstring& source, FILETIME* written) {
  std::wstring target;
  if (!BackupPathOf(backupFolder, source, &target)) return false;
  WIN32_FILE_ATTRIBUTE_DATA copy;
  if (!GetFileAttributesExW(WidePath(target).ForPlatform().c_str(), GetFileExInfoStandard, &copy))
    return false;
  *written = copy.ftLastWriteTime;
  return true;
}

// Walks one folder level, then the folders found in it: an explicit stack keeps deep trees off the
// thread's stack.
class TreeWalk {
 public:
  TreeWalk(const FILETIME& since, const std::wstring& backupFolder, ScanSink& sink)
      : since_(since), backupFolder_(backupFolder), sink_(sink) {}

  uint64_t Run(const std::wstring& root) {
    std::wstring start = root;
    while (!start.empty() && start.back() == L'\\') start.pop_back();
    folders_.push_back(start);
    while (!folders_.empty() && !sink_.StopRequested()) {
      std::wstring folder = std::move(folders_.back());
      folders_.pop_back();
      ListFolder(folder);
    }
    sink_.Progress(checked_);
    return checked_;
  }

 private:
  void ListFolder(const std::wstring& folder) {
    const std::wstring pattern = WidePath(folder + L"\\*").ForPlatform();
    WIN32_FIND_DATAW found;
    // Large fetches and no short names: the scan reads many folders and needs only the long names.
    UniqueFind search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return;
    do {
      if (IsDots(found.cFileName)) continue;
      std::wstring path = folder + L"\\" + found.cFileName;
      if (path.size() > kMostPathChars) continue;  // beyond what the platform names
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Junctions and links could lead in circles or out of the drive.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (ScanEntersFolder(path)) folders_.push_back(std::move(path));
        continue;
      }
      LookAt(path, found.ftLastWriteTime);
      if (checked_ % kProgressEveryFiles == 0) {
        sink_.Progress(checked_);
        if (sink_.StopRequested()) return;
      }
    } while (FindNextFileW(search.get(), &found));
  }

  void LookAt(const std::wstring& path, const FILETIME& written) {
    ++checked_;
    // Most files did not change: they cost nothing beyond the folder listing.
    if (CompareFileTime(&written, &since_) <= 0) return;
    if (FiltersExclude(path)) return;
    FILETIME copyWritten{};
    const bool copyExists = CopyWritten(backupFolder_, path, &copyWritten);
    if (DecideCatchUp(written, since_, copyExists, copyWritten) != ScanVerdict::kQueue) return;
    sink_.Queue(path);
  }

  const FILETIME since_;
  const std::wstring backupFolder_;
  ScanSink& sink_;
  std::vector<std::wstring> folders_;
  uint64_t checked_ = 0;
};

}  // namespace

ScanVerdict DecideCatchUp(const FILETIME& written, const FILETIME& since, bool copyExists,
                          const FILETIME& copyWritten) {
  if (CompareFileTime(&written, &since) <= 0) return ScanVerdict::kUnchangedSince;
  if (copyExists && CompareFileTime(&copyWritten, &written) >= 0) return ScanVerdict::kCopyCurrent;
  return ScanVerdict::kQueue;
}

bool ScanEntersFolder(const std::wstring& folder) {
  const std::wstring withSlash = folder + L'\\';
  if (IsInBackupTree(withSlash)) return false;
  SharedLock held(FilterLock());
  bool enters = FolderRulesAdmit(withSlash.c_str());
  // An excluded folder may still hold an included one further down.
  for (int32_t i = 0; !enters && i < IncludedFolders.count; ++i) {
    const wchar_t* entry = IncludedFolders.items[i];
    const wchar_t* subject = withSlash.c_str();
    if (entry[0] == L'?' && entry[1] != 0 && entry[2] != 0) {
      entry += 3;
      subject += 3;
    }
    while (*subject != 0 && *entry == UpperChar(*subject)) {
      ++entry;
      ++subject;
    }
    enters = *subject == 0;
  }
  return enters;
}

uint64_t ScanTree(const std::wstring& root, const FILETIME& since, const std::wstring& backupFolder, ScanSink& sink) {
  TreeWalk walk(since, backupFolder, sink);
  return walk.Run(root);
}
