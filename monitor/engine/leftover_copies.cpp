#include "leftover_copies.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"
#include "handles.h"
#include "path_chars.h"
#include "writer_platform.h"

namespace {

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsDots(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

std::string Joined(const char* folder, const char* name) {
  std::string path = folder;
  if (!EndsWithSeparator(folder)) path += '\\';
  return path + name;
}

// Removes the leftovers in one drive folder and below it.
int CleanDriveFolder(const char* backupFolder, const std::string& driveFolder, bool (*stop)()) {
  int removed = 0;
  std::vector<std::string> folders{driveFolder};
  while (!folders.empty() && !stop()) {
    const std::string folder = folders.back();
    folders.pop_back();
    WIN32_FIND_DATAA found;
    UniqueFind search(FindFirstFileExA((folder + "\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) continue;
    do {
      if (IsDots(found.cFileName)) continue;
      const std::string path = folder + "\\" + found.cFileName;
      if (path.size() >= static_cast<size_t>(kPathBytes)) continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Junctions and links could lead out of the tree.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(path);
        continue;
      }
      if (!IsWriterTemporaryName(found.cFileName)) continue;
      char source[kPathBytes];
      if (!SourceOfBackupPath(backupFolder, path.c_str(), source) || Exists(source)) continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        Platform().SetAttributes(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      }
      if (Platform().Delete(path.c_str())) ++removed;
    } while (FindNextFileA(search.get(), &found));
  }
  return removed;
}

}  // namespace

bool IsWriterTemporaryName(const char* name) {
  if (std::strlen(name) != 11 || std::strncmp(name, "cv~", 3) != 0) return false;
  for (int k = 3; k < 7; ++k) {
    if (!IsUpperHex(name[k])) return false;
  }
  return std::strcmp(name + 7, ".tmp") == 0 || std::strcmp(name + 7, ".old") == 0;
}

bool SourceOfBackupPath(const char* folder, const char* path, char* out) {
  out[0] = 0;
  const size_t length = std::strlen(folder);
  if (length == 0 || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, folder, static_cast<int>(length), path,
                                    static_cast<int>(std::min(length, std::strlen(path)))) != CSTR_EQUAL) {
    return false;
  }
  const char* rest = path + length;
  if (!EndsWithSeparator(folder)) {
    if (*rest != '\\') return false;
    ++rest;
  }
  // The drive folder: one letter, then the path below the drive's root.
  if (!IsLetter(rest[0]) || rest[1] != '\\' || rest[2] == 0) return false;
  const size_t restLength = std::strlen(rest + 2);
  if (3 + restLength >= static_cast<size_t>(kPathBytes)) return false;
  out[0] = rest[0];
  out[1] = ':';
  out[2] = '\\';
  std::memcpy(out + 3, rest + 2, restLength + 1);
  return true;
}

int RemoveLeftoverCopies(const char* folder, bool (*stop)()) {
  int removed = 0;
  for (char letter = 'A'; letter <= 'Z' && !stop(); ++letter) {
    const char name[] = {letter, 0};
    const std::string driveFolder = Joined(folder, name);
    const DWORD attributes = GetFileAttributesA(driveFolder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      continue;
    }
    removed += CleanDriveFolder(folder, driveFolder, stop);
  }
  return removed;
}

int RemoveLeftoverCopiesOfBackupTree(bool (*stop)()) {
  if (!BackupRoot || BackupRoot[0] == 0) return 0;
  const std::string root = BackupRoot;  // a reload changes it only while the worker is idle
  int removed = RemoveLeftoverCopies(root.c_str(), stop);
  // The dated folders: the backup folder's name followed directly by month and day.
  WIN32_FIND_DATAA found;
  UniqueFind search(FindFirstFileA((root + "????").c_str(), &found));
  if (!search) return removed;
  const char* slash = LastChar(root.c_str(), '\\');
  const std::string parent = root.substr(0, static_cast<size_t>(slash - root.c_str()) + 1);
  const size_t baseLength = root.size() - parent.size();
  std::vector<std::string> dated;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    const char* name = found.cFileName;
    if (std::strlen(name) != baseLength + 4 ||
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name, static_cast<int>(baseLength),
                       root.c_str() + parent.size(), static_cast<int>(baseLength)) != CSTR_EQUAL)
      continue;
    if (IsDigit(name[baseLength]) && IsDigit(name[baseLength + 1]) && IsDigit(name[baseLength + 2]) &&
        IsDigit(name[baseLength + 3])) {
      dated.push_back(parent + name);
    }
  } while (FindNextFileA(search.get(), &found));
  for (const std::string& folder : dated) {
    if (stop()) break;
    removed += RemoveLeftoverCopies(folder.c_str(), stop);
  }
  return removed;
}
