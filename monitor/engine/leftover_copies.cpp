#include "leftover_copies.h"

#include <windows.h>

#include <vector>

#include "engine.h"
#include "handles.h"
#include "wide_path.h"
#include "writer_platform.h"

namespace {

bool IsUpperHex(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool IsDots(const wchar_t* name) { return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)); }

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(WidePath(path).ForPlatform().c_str()); }

bool EndsWithSeparator(const std::wstring& path) { return !path.empty() && path.back() == L'\\'; }

std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
  return EndsWithSeparator(folder) ? folder + name : folder + L"\\" + name;
}

// Removes the leftovers in one drive folder and below it.
int CleanDriveFolder(const std::wstring& backupFolder, const std::wstring& driveFolder, bool (*stop)()) {
  int removed = 0;
  std::vector<std::wstring> folders{driveFolder};
  while (!folders.empty() && !stop()) {
    const std::wstring folder = folders.back();
    folders.pop_back();
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileExW(WidePath(folder + L"\\*").ForPlatform().c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) continue;
    do {
      if (IsDots(found.cFileName)) continue;
      const std::wstring path = folder + L"\\" + found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Junctions and links could lead out of the tree.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(path);
        continue;
      }
      if (!IsWriterTemporaryName(found.cFileName)) continue;
      std::wstring source;
      if (!SourceOfBackupPath(backupFolder, path, &source) || AttributesOf(source) != INVALID_FILE_ATTRIBUTES) continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        Platform().SetAttributes(path, found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      }
      if (Platform().Delete(path)) ++removed;
    } while (FindNextFileW(search.get(), &found));
  }
  return removed;
}

}  // namespace

bool IsWriterTemporaryName(const std::wstring& name) {
  if (name.size() != 11 || name.compare(0, 3, L"cv~") != 0) return false;
  for (size_t k = 3; k < 7; ++k) {
    if (!IsUpperHex(name[k])) return false;
  }
  return name.compare(7, 4, L".tmp") == 0 || name.compare(7, 4, L".old") == 0;
}

bool SourceOfBackupPath(const std::wstring& folder, const std::wstring& path, std::wstring* out) {
  out->clear();
  const size_t length = folder.size();
  if (length == 0 || path.size() < length || !SamePathIgnoringCase(folder, path.substr(0, length))) return false;
  size_t rest = length;
  if (!EndsWithSeparator(folder)) {
    if (rest >= path.size() || path[rest] != L'\\') return false;
    ++rest;
  }
  // The drive folder: one letter, then the path below the drive's root.
  if (path.size() < rest + 3 || !IsLetter(path[rest]) || path[rest + 1] != L'\\') return false;
  *out = std::wstring(1, path[rest]) + L":\\" + path.substr(rest + 2);
  return true;
}

int RemoveLeftoverCopies(const std::wstring& folder, bool (*stop)()) {
  int removed = 0;
  for (wchar_t letter = L'A'; letter <= L'Z' && !stop(); ++letter) {
    const std::wstring driveFolder = Joined(folder, std::wstring(1, letter));
    const DWORD attributes = AttributesOf(driveFolder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      continue;
    }
    removed += CleanDriveFolder(folder, driveFolder, stop);
  }
  return removed;
}

int RemoveLeftoverCopiesOfBackupTree(bool (*stop)()) {
  const std::wstring root = BackupRootPath;  // a reload changes it only while the worker is idle
  if (root.empty()) return 0;
  int removed = RemoveLeftoverCopies(root, stop);
  // The dated folders: the backup folder's name followed directly by month and day.
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW(WidePath(root + L"????").ForPlatform().c_str(), &found));
  if (!search) return removed;
  const size_t slash = root.rfind(L'\\');
  if (slash == std::wstring::npos) return removed;
  const std::wstring parent = root.substr(0, slash + 1);
  const std::wstring base = root.substr(parent.size());
  std::vector<std::wstring> dated;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    const std::wstring name = found.cFileName;
    if (name.size() != base.size() + 4 || !SamePathIgnoringCase(name.substr(0, base.size()), base)) continue;
    if (IsDigit(name[base.size()]) && IsDigit(name[base.size() + 1]) && IsDigit(name[base.size() + 2]) &&
        IsDigit(name[base.size() + 3])) {
      dated.push_back(parent + name);
    }
  } while (FindNextFileW(search.get(), &found));
  for (const std::wstring& folder : dated) {
    if (stop()) break;
    removed += RemoveLeftoverCopies(folder, stop);
  }
  return removed;
}
