#include "filters.h"

#include <windows.h>

#include <cstring>

#include "engine.h"
#include "locks.h"
#include "path_chars.h"
#include "wildcard.h"

namespace {

SRWLOCK filterLock = SRWLOCK_INIT;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The pending list's view of the backup tree: without a usable backup folder there are no copies to
// keep out, and files waiting from before must stay waiting (and in "files.log") until one is set.
// Nothing is copied meanwhile: the worker and the scans ask IsInBackupTree itself.
bool InTreeOfUsableFolder(const char* path) { return BackupRoot && BackupRoot[0] != 0 && IsInBackupTree(path); }

// The part of the path a file pattern is matched against: the whole path for a pattern with a drive
// ("C:..."), otherwise the file name.
const char* FilePatternSubject(const char* pattern, const char* path) {
  if (pattern[0] != 0 && pattern[1] == ':') return path;
  const char* slash = LastChar(path, '\\');
  return slash ? slash + 1 : path;
}

// The rest of path after upperEntry, compared character by character with each single-byte character
// of the path upper-cased (a double-byte character must be equal as it stands: its second byte is no
// letter of its own); nullptr when the entry is no prefix of the path.
const char* AfterPrefix(const char* upperEntry, const char* path) {
  PathCodePage& codePage = Seam<PathCodePage>::Get();
  while (*upperEntry != 0) {
    if (codePage.IsLeadByte(static_cast<unsigned char>(*path)) && path[1] != 0) {
      if (upperEntry[0] != path[0] || upperEntry[1] != path[1]) return nullptr;
      upperEntry += 2;
      path += 2;
      continue;
    }
    if (*upperEntry != UpperChar(*path)) return nullptr;
    ++upperEntry;
    ++path;
  }
  return path;
}

}  // namespace

SRWLOCK& FilterLock() { return filterLock; }

// No folder boundary is looked for: the entry C:\TEMP also matches C:\TEMP2\A.TXT.
int32_t cFolderFilter::FirstMatch(const char* path) const {
  for (int32_t i = 0; i < count; ++i) {
    const char* entry = items[i];
    const char* subject = path;
    if (entry[0] == '?') {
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
int32_t cTypFilter::FirstMatch(const char* path) const {
  const char* dot = LastChar(path, '.');
  if (!dot) return -1;
  for (int32_t i = 0; i < count; ++i) {
    if (WildMatch(items[i], dot + 1)) return i;
  }
  return -1;
}

int32_t cFilesFilter::FirstMatch(const char* path) const {
  for (int32_t i = 0; i < count; ++i) {
    if (WildMatch(items[i], FilePatternSubject(items[i], path))) return i;
  }
  return -1;
}

bool IsInBackupTree(const char* path) {
  const char* root = BackupRoot;
  if (!root || root[0] == 0) return true;
  const char* rest = AfterPrefix(root, path);
  if (!rest) return false;
  if (EndsWithSeparator(root)) return true;
  if (rest[0] == 0 || rest[0] == '\\') return true;
  // A dated folder: the backup folder's name followed directly by month and day.
  for (int k = 0; k < 4; ++k) {
    if (!IsDigit(rest[k])) return false;
  }
  return rest[4] == 0 || rest[4] == '\\';
}

bool IsExcluded(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  return FiltersExclude(path);
}

bool FiltersExclude(const char* path) {
  SharedLock held(filterLock);
  if (InTreeOfUsableFolder(path)) return true;  // the worker's own copies, whatever pattern or folder includes them
  return RuleExcludes(DecidingFilterRule(path).rule);
}

FilterVerdict DecidingFilterRule(const char* path) {
  int32_t slot;
  if ((slot = IncludedFiles.FirstMatch(path)) >= 0) return {FilterRule::kIncludedFile, slot};
  if ((slot = ExcludedFiles.FirstMatch(path)) >= 0) return {FilterRule::kExcludedFile, slot};
  if ((slot = ExcludedTypes.FirstMatch(path)) >= 0) return {FilterRule::kExcludedType, slot};
  if ((slot = IncludedFolders.FirstMatch(path)) >= 0) return {FilterRule::kIncludedFolder, slot};
  if ((slot = ExcludedFolders.FirstMatch(path)) >= 0) return {FilterRule::kExcludedFolder, slot};
  return {};
}

bool FolderRulesAdmit(const char* path) { return IncludedFolders.Match(path) || !ExcludedFolders.Match(path); }

bool RuleExcludes(FilterRule rule) {
  return rule == FilterRule::kExcludedFile || rule == FilterRule::kExcludedType || rule == FilterRule::kExcludedFolder;
}

bool IsQueueable(const char* path) {
  SharedLock held(filterLock);
  return !InTreeOfUsableFolder(path) && FolderRulesAdmit(path);
}
