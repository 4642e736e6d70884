#include "filters.h"

#include <windows.h>

#include <cwchar>

#include "engine.h"
#include "locks.h"
#include "unicode_text.h"
#include "wide_path.h"
#include "wildcard.h"

namespace {

SRWLOCK filterLock = SRWLOCK_INIT;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The pending list's view of the backup tree: without a usable backup folder there are no copies to
// keep out, and files waiting from before must stay waiting (and in "files.log") until one is set.
// Nothing is copied meanwhile: the worker and the scans ask IsInBackupTree itself.
bool InTreeOfUsableFolder(const std::wstring& path) { return !BackupRootPath.empty() && IsInBackupTree(path); }

// The part of the path a file pattern is matched against: the whole path for a pattern with a drive
// ("C:..."), otherwise the file name.
const wchar_t* FilePatternSubject(const wchar_t* pattern, const wchar_t* path) {
  if (pattern[0] != 0 && pattern[1] == L':') return path;
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  return slash ? slash + 1 : path;
}

// The rest of path after upperEntry, each unit of the path upper-cased; nullptr when the entry is no
// prefix of the path.
const wchar_t* AfterPrefix(const wchar_t* upperEntry, const wchar_t* path) {
  while (*upperEntry != 0) {
    if (*upperEntry != UpperChar(*path)) return nullptr;
    ++upperEntry;
    ++path;
  }
  return path;
}

}  // namespace

SRWLOCK& FilterLock() { return filterLock; }

// No folder boundary is looked for: the entry C:\TEMP also matches C:\TEMP2\A.TXT.
int32_t cFolderFilter::FirstMatch(const wchar_t* path) const {
  for (int32_t i = 0; i < count; ++i) {
    const wchar_t* entry = items[i];
    const wchar_t* subject = path;
    if (entry[0] == L'?') {
      // "?:\X" stands for X on every drive: skip the drive part of both.
      int skip = 0;
      while (skip < 3 && entry[skip] != 0 && subject[skip] != 0) ++skip;
      if (skip < 3) continue;
      entry += 3;
      subject += 3;
    }
    if (AfterPrefix(entry, subject)) return i;
  }
  return -1;
}

// The last "." of the whole path, so a file without extension in a dotted folder is tested with the
// rest of the path after that dot.
int32_t cTypFilter::FirstMatch(const wchar_t* path) const {
  const wchar_t* dot = std::wcsrchr(path, L'.');
  if (!dot) return -1;
  for (int32_t i = 0; i < count; ++i) {
    if (WildMatch(items[i], dot + 1)) return i;
  }
  return -1;
}

int32_t cFilesFilter::FirstMatch(const wchar_t* path) const {
  for (int32_t i = 0; i < count; ++i) {
    if (WildMatch(items[i], FilePatternSubject(items[i], path))) return i;
  }
  return -1;
}

bool IsInBackupTree(const std::wstring& path) {
  if (BackupRootPath.empty()) return true;
  const std::wstring& root = BackupRootPath;
  const wchar_t* rest = AfterPrefix(root.c_str(), path.c_str());
  if (!rest) return false;
  if (root.back() == L'\\') return true;
  if (rest[0] == 0 || rest[0] == L'\\') return true;
  // A dated folder: the backup folder's name followed directly by month and day.
  for (int k = 0; k < 4; ++k) {
    if (!IsDigit(rest[k])) return false;
  }
  return rest[4] == 0 || rest[4] == L'\\';
}

bool IsExcluded(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).ForPlatform().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  return FiltersExclude(path);
}

bool FiltersExclude(const std::wstring& path) {
  SharedLock held(filterLock);
  if (InTreeOfUsableFolder(path)) return true;  // the worker's own copies, whatever pattern or folder includes them
  return RuleExcludes(DecidingFilterRule(path.c_str()).rule);
}

FilterVerdict DecidingFilterRule(const wchar_t* path) {
  int32_t slot;
  if ((slot = IncludedFiles.FirstMatch(path)) >= 0) return {FilterRule::kIncludedFile, slot};
  if ((slot = ExcludedFiles.FirstMatch(path)) >= 0) return {FilterRule::kExcludedFile, slot};
  if ((slot = ExcludedTypes.FirstMatch(path)) >= 0) return {FilterRule::kExcludedType, slot};
  if ((slot = IncludedFolders.FirstMatch(path)) >= 0) return {FilterRule::kIncludedFolder, slot};
  if ((slot = ExcludedFolders.FirstMatch(path)) >= 0) return {FilterRule::kExcludedFolder, slot};
  return {};
}

bool FolderRulesAdmit(const wchar_t* path) { return IncludedFolders.Match(path) || !ExcludedFolders.Match(path); }

bool RuleExcludes(FilterRule rule) {
  return rule == FilterRule::kExcludedFile || rule == FilterRule::kExcludedType || rule == FilterRule::kExcludedFolder;
}

bool IsQueueable(const std::wstring& path) {
  SharedLock held(filterLock);
  return !InTreeOfUsableFolder(path) && FolderRulesAdmit(path.c_str());
}

FilterVerdict DecidingFilterRule(const char* path) { return DecidingFilterRule(WideFromAnsi(path).c_str()); }

bool IsQueueable(const char* path) { return IsQueueable(WideFromAnsi(path)); }

bool IsInBackupTree(const char* path) { return IsInBackupTree(WideFromAnsi(path)); }
