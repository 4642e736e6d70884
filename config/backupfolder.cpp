#include "backupfolder.h"

#include <windows.h>

#include <cwchar>

#include "handles.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool EndsWithNoCase(const std::wstring& s, const wchar_t* tail) {
  size_t n = wcslen(tail);
  return s.size() >= n && SamePathIgnoringCase(s.substr(s.size() - n), tail);
}

// The path with its environment variables expanded; false when that fails.
bool Expanded(const std::wstring& path, std::wstring* out) {
  DWORD size = ExpandEnvironmentStringsW(path.c_str(), nullptr, 0);
  if (size == 0) return false;
  out->assign(size, L'\0');
  DWORD n = ExpandEnvironmentStringsW(path.c_str(), &(*out)[0], size);
  if (n == 0 || n > size) return false;
  out->resize(n - 1);
  return true;
}

}  // namespace

std::wstring CanonicalFolder(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  std::wstring expanded;
  if (!Expanded(path, &expanded) || expanded.size() >= kPlainPathChars) return std::wstring();
  std::wstring canonical;
  return CanonicalBackupFolder(expanded, &canonical) ? canonical : std::wstring();
}

FolderTextFault BackupFolderFault(const std::wstring& path) {
  std::wstring expanded;
  if (!Expanded(path, &expanded) || expanded.size() >= kPlainPathChars) return FolderTextFault::kTooLong;
  return BackupFolderTextFault(expanded);
}

bool IsDriveRoot(const std::wstring& canonical) {
  if (canonical.size() == 3 && IsLetter(canonical[0]) && canonical[1] == L':' && canonical[2] == L'\\') return true;
  if (canonical.size() > 2 && canonical[0] == L'\\' && canonical[1] == L'\\') {
    size_t server_end = canonical.find(L'\\', 2);
    if (server_end == std::wstring::npos) return true;
    size_t share_end = canonical.find(L'\\', server_end + 1);
    return share_end == std::wstring::npos || share_end == canonical.size() - 1;
  }
  return false;
}

bool IsBackupRootEntry(const std::wstring& name, bool is_folder) {
  if (is_folder) return name.size() == 1 && IsLetter(name[0]);
  // Explorer's own notes, made when the user looks into the folder.
  if (SamePathIgnoringCase(name, L"desktop.ini") || SamePathIgnoringCase(name, L"Thumbs.db")) return true;
  // A daily archive (or the temporary file of its update) is named by the date in the user's short
  // format, whatever its separators.
  if (!EndsWithNoCase(name, L".zip") && !EndsWithNoCase(name, L".zi$")) return false;
  std::wstring stem = name.substr(0, name.size() - 4);
  bool digit = false;
  for (wchar_t c : stem) {
    if (IsDigit(c))
      digit = true;
    else if (IsLetter(c) || c >= 0x80)
      return false;
  }
  return digit;
}

std::wstring TodaysBackupFolder(const std::wstring& path, bool dated, const SYSTEMTIME& today) {
  std::wstring folder = CanonicalFolder(path);
  if (folder.empty() || !dated) return folder;
  // The monitor writes into the folder itself when the dated one would not fit.
  wchar_t day[8];
  swprintf(day, sizeof day / sizeof day[0], L"%02d%02d", today.wMonth, today.wDay);
  std::wstring dayFolder = folder + day;
  return dayFolder.size() < kPlainPathChars ? dayFolder : folder;
}

FolderConcern BackupFolderConcern(const std::wstring& path, std::wstring* example) {
  std::wstring folder = CanonicalFolder(path);
  if (folder.empty()) return FolderConcern::kNone;
  if (IsDriveRoot(folder)) return FolderConcern::kDriveRoot;
  std::wstring pattern = WidePath(folder + L"\\*").ForPlatform();
  WIN32_FIND_DATAW found;
  UniqueFind find(FindFirstFileW(pattern.c_str(), &found));
  if (!find) return FolderConcern::kNone;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (!IsBackupRootEntry(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
      if (example) *example = name;
      return FolderConcern::kForeignContent;
    }
  } while (FindNextFileW(find.get(), &found));
  return FolderConcern::kNone;
}
