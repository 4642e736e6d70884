#include "backup_writer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine.h"
#include "version_names.h"
#include "writer_platform.h"

namespace {

// A HistoryCount beyond this is taken as this: each backup walks every version name once.
constexpr int kMaxVersions = 99;
// The longest version suffix ("0" and two digits) or a temporary file's name beside a copy, which
// replaces the file name with "cv~XXXX.tmp" or "cv~XXXX.old".
constexpr int kNameReserve = 14;
// Names tried for one temporary file before giving up: the folder is full of leftovers.
constexpr int kTempAttempts = 1000;

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

DWORD LastErrorOr(DWORD fallback) {
  const DWORD code = GetLastError();
  return code ? code : fallback;
}

// Windows refuses to replace or delete a read-only file. Used only on the writer's own files in the
// backup tree, never on a source.
void ClearReadOnly(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    Platform().SetAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  }
}

void DeleteOwnFile(const char* path) {
  ClearReadOnly(path);
  Platform().Delete(path);
}

// A name in the folder of target that this process has not used yet ("cv~XXXX" and extension), for
// the new copy (".tmp") or the dropped oldest version (".old"). The file is not created: the copy or
// move that makes it fails on a name that exists, and the caller tries the next one. The extensions
// differ so that cleaning up after a failed copy can never hit a dropped version left behind.
bool TempNameBeside(const char* target, const char* extension, char* temp) {
  static unsigned counter = GetCurrentProcessId() * 0x9E37u + GetTickCount();
  const char* slash = std::strrchr(target, '\\');
  if (!slash) return false;
  const int folderLength = static_cast<int>(slash - target);
  const int n =
      std::snprintf(temp, kPathBytes, "%.*s\\cv~%04X.%s", folderLength, target, counter++ & 0xFFFFu, extension);
  return n > 0 && n < kPathBytes;
}

bool NameTaken(DWORD code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

// Copies source to a new temporary file beside target. Returns 0 or the copy's error code; after a
// failure nothing of the copy is left.
DWORD CopyToTemp(const char* source, const char* target, char* temp) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    if (!TempNameBeside(target, "tmp", temp)) return ERROR_FILENAME_EXCED_RANGE;
    if (Platform().CopyNew(source, temp)) return 0;
    const DWORD code = LastErrorOr(ERROR_GEN_FAILURE);
    if (NameTaken(code)) continue;  // not ours: leave it alone
    DeleteOwnFile(temp);            // a partial copy
    return code;
  }
  return ERROR_FILE_EXISTS;
}

// Moves the oldest version out of the way to a new name beside target (trash); 0 or the error code.
DWORD MoveToTrash(const char* oldest, const char* target, char* trash) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    if (!TempNameBeside(target, "old", trash)) break;
    if (Platform().Move(oldest, trash, false)) return 0;
    const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
    if (!NameTaken(code)) {
      trash[0] = '\0';
      return code;
    }
  }
  trash[0] = '\0';
  return ERROR_FILE_EXISTS;
}

// The length of the chain of names (the current copy and its version names) that the rotation of
// source may use: it stops below the first version name that is also the backup of a file that exists
// in the source (the real file X01.doc beside X.doc), which belongs to that file and is never touched.
// The version names of the source are those of its backup copy, since they share the file name.
int VersionsBelowRealFiles(const char* source, int versions, int chainLength) {
  for (int k = 1; k < chainLength; ++k) {
    char name[kPathBytes];
    const unsigned number = versions == 1 ? 0u : static_cast<unsigned>(k);
    if (!VersionName(source, number, name) || Exists(name)) return k;
  }
  return chainLength;
}

// One rename of the version shift, undone in reverse order when a later step fails.
struct Step {
  char from[kPathBytes];
  char to[kPathBytes];
};

}  // namespace

const char* ChooseBackupFolder() {
  static char folder[kPathBytes];
  lstrcpynA(folder, BackupRoot ? BackupRoot : "", sizeof folder);
  if (DatedFolders && folder[0]) {
    SYSTEMTIME now;
    Platform().LocalDate(&now);
    char dated[kPathBytes];
    const int n = std::snprintf(dated, sizeof dated, "%s%02d%02d", folder, now.wMonth, now.wDay);
    if (n > 0 && n < kPathBytes) {
      // The compression may have seen the day first; the dated folder is excluded through BackupRoot all
      // the same.
      if (LastDay.exchange(now.wDay) != now.wDay) AddExcludedFolder(dated);
      lstrcpynA(folder, dated, sizeof folder);
    }
  }
  SetCurrentBackupFolder(folder);
  return folder;
}

bool BackupPathOf(const char* folder, const char* source, char* target) {
  target[0] = '\0';
  if (!source[0] || std::strlen(source) < 3) return false;
  // A folder given with its trailing backslash (a drive root) gets no second one.
  const size_t folderLength = std::strlen(folder);
  const char* separator = folderLength && folder[folderLength - 1] == '\\' ? "" : "\\";
  const int n = std::snprintf(target, kPathBytes, "%s%s%c\\%s", folder, separator, source[0], source + 3);
  if (n < 0 || n + kNameReserve >= kPathBytes) {
    target[0] = '\0';
    return false;
  }
  return true;
}

bool CreateBackupFolders(const char* path) {
  char cut[kPathBytes];
  lstrcpynA(cut, path, sizeof cut);
  const int first = FirstFolderOffset(cut);
  // Most files go into a folder that exists already, and then so does every folder above it.
  char* last = std::strrchr(cut, '\\');
  if (last && last - cut >= first) {
    *last = '\0';
    const bool there = Exists(cut);
    *last = '\\';
    if (there) return true;
  }
  bool created = false;
  for (char* p = cut + first; *p; ++p) {
    if (*p != '\\') continue;
    *p = '\0';
    if (!Exists(cut)) {
      if (!CreateDirectoryA(cut, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
      if (!created) {
        Platform().CompressFolder(cut);
        created = true;
      }
    }
    *p = '\\';
  }
  return true;
}

DWORD BackupFile(const char* source, const char* target) {
  WriterPlatform& ops = Platform();
  int versions = HistoryCount < 0 ? 0 : (HistoryCount > kMaxVersions ? kMaxVersions : HistoryCount);
  // A last "." in a folder name would put the versions into another folder, possibly over the backup
  // of another file: such a file keeps only its current copy.
  if (!VersionsBesideCopy(target)) versions = 0;

  // The chain of renames, oldest first: the oldest version leaves (to the trash), each younger one
  // moves up, the current copy becomes the newest version; with no versions the current copy leaves.
  char names[kMaxVersions + 1][kPathBytes];
  int chainLength = 0;
  lstrcpynA(names[chainLength++], target, kPathBytes);
  if (versions == 1) {
    if (!VersionName(target, 0, names[chainLength++])) return ERROR_FILENAME_EXCED_RANGE;
  } else {
    for (int k = 1; k < versions; ++k) {
      if (!VersionName(target, static_cast<unsigned>(k), names[chainLength++])) return ERROR_FILENAME_EXCED_RANGE;
    }
  }
  // names[0] is the current copy, names[chainLength - 1] the oldest kept name.

  char temp[kPathBytes];
  if (const DWORD code = CopyToTemp(source, target, temp)) return code;

  Step steps[kMaxVersions + 1];
  int done = 0;
  char trash[kPathBytes] = "";
  DWORD failure = 0;
  // With versions, the oldest leaves and each younger one moves up, as far as they are there. The source
  // is asked about real files of version names only when the rotation has something to move.
  bool held[kMaxVersions + 1] = {};
  bool versionSeen = false;
  for (int k = 1; k < chainLength; ++k) versionSeen |= held[k] = Exists(names[k]);
  if (versionSeen) chainLength = VersionsBelowRealFiles(source, versions, chainLength);
  const char* oldest = names[chainLength - 1];
  if (chainLength > 1 && held[chainLength - 1]) {
    failure = MoveToTrash(oldest, target, trash);
    if (!failure) {
      lstrcpynA(steps[done].from, oldest, kPathBytes);
      lstrcpynA(steps[done].to, trash, kPathBytes);
      ++done;
    }
  }
  for (int k = chainLength - 2; k >= 1 && !failure; --k) {
    if (!held[k]) continue;  // a gap in the versions stays a gap
    if (!ops.Move(names[k], names[k + 1], false)) {
      failure = LastErrorOr(ERROR_ACCESS_DENIED);
      break;
    }
    lstrcpynA(steps[done].from, names[k], kPathBytes);
    lstrcpynA(steps[done].to, names[k + 1], kPathBytes);
    ++done;
  }
  // The current copy. Where versions are kept and none was there, this is most likely a first backup:
  // the new copy is moved into place at once, and only a current copy found there is moved up first.
  // Without versions nothing tells, and the lookup comes first.
  bool placed = false;
  bool currentThere = false;
  if (!failure && chainLength > 1 && !versionSeen) {
    placed = ops.Move(temp, target, false) != FALSE;
    if (!placed) {
      const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
      if (NameTaken(code)) {
        currentThere = true;
      } else {
        failure = code;
      }
    }
  } else if (!failure) {
    currentThere = Exists(target);
  }
  if (!failure && !placed && currentThere) {
    if (!versionSeen) chainLength = VersionsBelowRealFiles(source, versions, chainLength);
    if (chainLength == 1) {
      failure = MoveToTrash(target, target, trash);
    } else if (!ops.Move(target, names[1], false)) {
      failure = LastErrorOr(ERROR_ACCESS_DENIED);
    }
    if (!failure) {
      lstrcpynA(steps[done].from, target, kPathBytes);
      lstrcpynA(steps[done].to, chainLength == 1 ? trash : names[1], kPathBytes);
      ++done;
    }
  }
  if (!failure && !placed && !ops.Move(temp, target, false)) failure = LastErrorOr(ERROR_ACCESS_DENIED);

  if (failure) {
    // Put every version back where it was; the attempt leaves the tree as it found it. The trash is
    // deleted only while it holds no version: a version that cannot go back stays there rather than
    // being lost.
    bool trashHoldsVersion = done > 0 && trash[0] && lstrcmpA(steps[0].to, trash) == 0;
    while (done > 0) {
      --done;
      const bool back = ops.Move(steps[done].to, steps[done].from, false);
      if (done == 0 && back) trashHoldsVersion = false;
    }
    DeleteOwnFile(temp);
    if (trash[0] && !trashHoldsVersion) DeleteOwnFile(trash);
    return failure;
  }
  if (trash[0]) DeleteOwnFile(trash);
  return 0;
}
