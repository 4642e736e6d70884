#include "backupfolder.h"

#include <windows.h>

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
  char canonical[kPathBytes];
  return CanonicalBackupFolder(expanded, canonical) ? canonical : std::string();
}

FolderTextFault BackupFolderFault(const std::string& path) {
  char expanded[kPathBytes];
  DWORD e = ExpandEnvironmentStringsA(path.c_str(), expanded, sizeof expanded);
  if (e == 0 || e > sizeof expanded) return FolderTextFault::kTooLong;
  return BackupFolderTextFault(expanded);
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
  // The monitor writes into the folder itself when the dated one would not fit.
  char day[kPathBytes];
  return DatedBackupFolder(folder.c_str(), today, day, sizeof day) ? day : folder;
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
