#include "backupfolder.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "appstate.h"
#include "handles.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  return s.size() >= n && lstrcmpiA(s.c_str() + s.size() - n, tail) == 0;
}

}  // namespace

std::string CanonicalFolder(const std::string& path) {
  if (path.empty()) return std::string();
  char expanded[kPathBytes];
  DWORD e = ExpandEnvironmentStringsA(path.c_str(), expanded, sizeof expanded);
  if (e == 0 || e > sizeof expanded) return std::string();
  char full[kPathBytes];
  DWORD n = GetFullPathNameA(expanded, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return std::string();
  std::string out;
  bool after_separator = false;
  // By character, so that the second byte of a double-byte character is never taken for a separator.
  for (const char* p = full; *p;) {
    const char* next = CharNextA(p);
    if (next == p + 1 && (*p == '\\' || *p == '/')) {
      // Doubled separators collapse, except the two that start a network path.
      if (!after_separator || out.size() == 1) out += '\\';
      after_separator = true;
    } else {
      out.append(p, next);
      after_separator = false;
    }
    p = next;
  }
  if (out.size() > 3 && after_separator) out.pop_back();  // separators never stand doubled here
  if (out.size() == 2 && out[1] == ':') out += '\\';
  return out;
}

bool IsDriveRoot(const std::string& canonical) {
  if (canonical.size() == 3 && IsLetter(canonical[0]) && canonical[1] == ':' && canonical[2] == '\\') return true;
  if (canonical.size() > 2 && canonical[0] == '\\' && canonical[1] == '\\') {
    size_t server_end = canonical.find('\\', 2);
    if (server_end == std::string::npos) return true;
    size_t share_end = canonical.find('\\', server_end + 1);
    return share_end == std::string::npos || share_end == canonical.size() - 1;
  }
  return false;
}

bool IsBackupRootEntry(const std::string& name, bool is_folder) {
  if (is_folder) return name.size() == 1 && IsLetter(name[0]);
  // Explorer's own notes, made when the user looks into the folder.
  if (lstrcmpiA(name.c_str(), "desktop.ini") == 0 || lstrcmpiA(name.c_str(), "Thumbs.db") == 0) return true;
  // A daily archive (or the temporary file of its update) is named by the date in the user's short
  // format, whatever its separators.
  if (!EndsWithNoCase(name, ".zip") && !EndsWithNoCase(name, ".zi$")) return false;
  std::string stem = name.substr(0, name.size() - 4);
  bool digit = false;
  for (char c : stem) {
    if (IsDigit(c))
      digit = true;
    else if (IsLetter(c) || static_cast<unsigned char>(c) >= 0x80)
      return false;
  }
  return digit;
}

std::string TodaysBackupFolder(const std::string& path, bool dated, const SYSTEMTIME& today) {
  std::string folder = CanonicalFolder(path);
  if (folder.empty() || !dated) return folder;
  char day[8];
  snprintf(day, sizeof day, "%02d%02d", today.wMonth % 100, today.wDay % 100);
  return folder + day;
}

FolderConcern BackupFolderConcern(const std::string& path, std::string* example) {
  std::string folder = CanonicalFolder(path);
  if (folder.empty()) return FolderConcern::kNone;
  if (IsDriveRoot(folder)) return FolderConcern::kDriveRoot;
  std::string pattern = folder + "\\*";
  WIN32_FIND_DATAA found;
  UniqueFind find(FindFirstFileA(pattern.c_str(), &found));
  if (!find) return FolderConcern::kNone;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (!IsBackupRootEntry(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
      if (example) *example = name;
      return FolderConcern::kForeignContent;
    }
  } while (FindNextFileA(find.get(), &found));
  return FolderConcern::kNone;
}
