#include "catchup_scan.h"

#include <cstring>
#include <string>
#include <vector>

#include "backup_writer.h"
#include "engine.h"
#include "filters.h"
#include "handles.h"
#include "locks.h"
#include "wildcard.h"

namespace {

constexpr uint64_t kProgressEveryFiles = 256;  // often enough for the tip to count along

bool IsDots(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// Walks one folder level, then the folders found in it: an explicit stack keeps deep trees off the
// thread's stack.
class TreeWalk {
 public:
  TreeWalk(const FILETIME& since, const char* backupFolder, ScanSink& sink)
      : since_(since), backupFolder_(backupFolder), sink_(sink) {}

  uint64_t Run(const char* root) {
    std::string start = root;
    while (!start.empty() && start.back() == '\\') start.pop_back();
    folders_.push_back(start);
    while (!folders_.empty() && !sink_.StopRequested()) {
      std::string folder = std::move(folders_.back());
      folders_.pop_back();
      ListFolder(folder);
    }
    sink_.Progress(checked_);
    return checked_;
  }

 private:
  void ListFolder(const std::string& folder) {
    const std::string pattern = folder + "\\*";
    WIN32_FIND_DATAA found;
    // Large fetches and no short names: the scan reads many folders and needs only the long names.
    UniqueFind search(FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return;
    do {
      if (IsDots(found.cFileName)) continue;
      // The code page's default character stands for what it cannot hold: no file has that name, so it
      // can be neither copied nor entered.
      if (std::strchr(found.cFileName, '?')) continue;
      const std::string path = folder + "\\" + found.cFileName;
      if (path.size() >= static_cast<size_t>(kPathBytes)) continue;  // no 260-byte path can hold it
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Junctions and links could lead in circles or out of the drive.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (ScanEntersFolder(path.c_str())) folders_.push_back(path);
        continue;
      }
      LookAt(path, found.ftLastWriteTime);
      if (checked_ % kProgressEveryFiles == 0) {
        sink_.Progress(checked_);
        if (sink_.StopRequested()) return;
      }
    } while (FindNextFileA(search.get(), &found));
  }

  void LookAt(const std::string& path, const FILETIME& written) {
    ++checked_;
    // Most files did not change: they cost nothing beyond the folder listing.
    if (CompareFileTime(&written, &since_) <= 0) return;
    if (FiltersExclude(path.c_str())) return;
    char target[kPathBytes];
    bool copyExists = false;
    FILETIME copyWritten{};
    if (BackupPathOf(backupFolder_, path.c_str(), target)) {
      WIN32_FILE_ATTRIBUTE_DATA copy;
      if (GetFileAttributesExA(target, GetFileExInfoStandard, &copy)) {
        copyExists = true;
        copyWritten = copy.ftLastWriteTime;
      }
    }
    if (DecideCatchUp(written, since_, copyExists, copyWritten) != ScanVerdict::kQueue) return;
    char buffer[kPathBytes];
    lstrcpynA(buffer, path.c_str(), sizeof buffer);
    sink_.Queue(buffer);
  }

  const FILETIME since_;
  const char* backupFolder_;
  ScanSink& sink_;
  std::vector<std::string> folders_;
  uint64_t checked_ = 0;
};

}  // namespace

ScanVerdict DecideCatchUp(const FILETIME& written, const FILETIME& since, bool copyExists,
                          const FILETIME& copyWritten) {
  if (CompareFileTime(&written, &since) <= 0) return ScanVerdict::kUnchangedSince;
  if (copyExists && CompareFileTime(&copyWritten, &written) >= 0) return ScanVerdict::kCopyCurrent;
  return ScanVerdict::kQueue;
}

bool ScanEntersFolder(const char* folder) {
  char withSlash[kPathBytes + 1];
  const size_t length = std::strlen(folder);
  if (length + 2 > sizeof withSlash) return false;
  std::memcpy(withSlash, folder, length);
  withSlash[length] = '\\';
  withSlash[length + 1] = 0;
  if (IsInBackupTree(withSlash)) return false;
  SharedLock held(FilterLock());
  bool enters = FolderRulesAdmit(withSlash);
  // An excluded folder may still hold an included one further down.
  for (int32_t i = 0; !enters && i < IncludedFolders.count; ++i) {
    const char* entry = IncludedFolders.items[i];
    const char* subject = withSlash;
    if (entry[0] == '?' && entry[1] != 0 && entry[2] != 0) {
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

uint64_t ScanTree(const char* root, const FILETIME& since, const char* backupFolder, ScanSink& sink) {
  TreeWalk walk(since, backupFolder, sink);
  return walk.Run(root);
}
