#include "backup_writer.h"

#include <winioctl.h>

#include <cstdio>
#include <cstring>

#include "engine.h"
#include "version_names.h"

namespace {

// A HistoryCount beyond this is taken as this: each backup walks every version name once.
constexpr int kMaxVersions = 99;
// The longest version suffix ("0" and two digits) or the temporary file's name beside a copy, which
// replaces the file name with "cv~XXXX.tmp".
constexpr int kNameReserve = 14;
constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;

BOOL PlatformCopy(const char* from, const char* to) { return CopyFileA(from, to, FALSE); }

BOOL PlatformMove(const char* from, const char* to, bool replace) {
  return MoveFileExA(from, to, replace ? MOVEFILE_REPLACE_EXISTING : 0);
}

BOOL PlatformDelete(const char* path) { return DeleteFileA(path); }

BOOL PlatformSetAttributes(const char* path, DWORD attributes) { return SetFileAttributesA(path, attributes); }

void PlatformCompress(const char* path) {
  HANDLE folder = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return;
  USHORT format = COMPRESSION_FORMAT_DEFAULT;
  DWORD returned = 0;
  // Volumes without compression refuse; their folders simply stay uncompressed.
  DeviceIoControl(folder, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &returned, nullptr);
  CloseHandle(folder);
}

void PlatformDate(SYSTEMTIME* now) { GetLocalTime(now); }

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
    CurrentWriterPlatform().setAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  }
}

void DeleteOwnFile(const char* path) {
  ClearReadOnly(path);
  CurrentWriterPlatform().deleteFile(path);
}

// A new empty file with a unique name in the folder of target, for the new copy or the dropped oldest
// version. False when none could be made.
bool MakeTempBeside(const char* target, char* temp) {
  char folder[kPathBytes];
  lstrcpynA(folder, target, sizeof folder);
  char* slash = std::strrchr(folder, '\\');
  if (!slash) return false;
  *slash = '\0';
  return GetTempFileNameA(folder, "cv~", 0, temp) != 0;
}

// One rename of the version shift, undone in reverse order when a later step fails.
struct Step {
  char from[kPathBytes];
  char to[kPathBytes];
};

}  // namespace

WriterPlatform DefaultWriterPlatform() {
  return WriterPlatform{PlatformCopy, PlatformMove, PlatformDelete, PlatformSetAttributes, PlatformCompress, PlatformDate};
}

WriterPlatform& CurrentWriterPlatform() {
  static WriterPlatform platform = DefaultWriterPlatform();
  return platform;
}

const char* ChooseBackupFolder() {
  static char folder[kPathBytes];
  lstrcpynA(folder, BackupRoot ? BackupRoot : "", sizeof folder);
  if (DatedFolders && folder[0]) {
    SYSTEMTIME now;
    CurrentWriterPlatform().localDate(&now);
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
  bool created = false;
  for (char* p = cut + FirstFolderOffset(cut); *p; ++p) {
    if (*p != '\\') continue;
    *p = '\0';
    if (!Exists(cut)) {
      if (!CreateDirectoryA(cut, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
      if (!created) {
        CurrentWriterPlatform().compressFolder(cut);
        created = true;
      }
    }
    *p = '\\';
  }
  return true;
}

DWORD BackupFile(const char* source, const char* target) {
  WriterPlatform& ops = CurrentWriterPlatform();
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
  if (!MakeTempBeside(target, temp)) return LastErrorOr(ERROR_PATH_NOT_FOUND);
  if (!ops.copyFile(source, temp)) {
    const DWORD code = LastErrorOr(ERROR_GEN_FAILURE);
    DeleteOwnFile(temp);
    return code;
  }
  // The copy went into a file that already existed (the unique name), which need not take over the
  // source's attributes: set them here.
  const DWORD attributes = GetFileAttributesA(source);
  if (attributes != INVALID_FILE_ATTRIBUTES) ops.setAttributes(temp, attributes & kCopiedAttributes);

  Step steps[kMaxVersions + 1];
  int done = 0;
  char trash[kPathBytes] = "";
  DWORD failure = 0;
  const char* oldest = names[chainLength - 1];
  if (Exists(oldest)) {
    if (!MakeTempBeside(target, trash)) {
      failure = LastErrorOr(ERROR_PATH_NOT_FOUND);
    } else if (!ops.moveFile(oldest, trash, true)) {
      failure = LastErrorOr(ERROR_ACCESS_DENIED);
    } else {
      lstrcpynA(steps[done].from, oldest, kPathBytes);
      lstrcpynA(steps[done].to, trash, kPathBytes);
      ++done;
    }
  }
  for (int k = chainLength - 2; k >= 0 && !failure; --k) {
    if (!Exists(names[k])) continue;  // a gap in the versions stays a gap
    if (!ops.moveFile(names[k], names[k + 1], false)) {
      failure = LastErrorOr(ERROR_ACCESS_DENIED);
      break;
    }
    lstrcpynA(steps[done].from, names[k], kPathBytes);
    lstrcpynA(steps[done].to, names[k + 1], kPathBytes);
    ++done;
  }
  if (!failure && !ops.moveFile(temp, target, false)) failure = LastErrorOr(ERROR_ACCESS_DENIED);

  if (failure) {
    // Put every version back where it was; the attempt leaves the tree as it found it. The trash is
    // deleted only while it holds no version: a version that cannot go back stays there rather than
    // being lost.
    bool trashHoldsVersion = done > 0 && trash[0] && lstrcmpA(steps[0].to, trash) == 0;
    while (done > 0) {
      --done;
      const bool back = ops.moveFile(steps[done].to, steps[done].from, false);
      if (done == 0 && back) trashHoldsVersion = false;
    }
    DeleteOwnFile(temp);
    if (trash[0] && !trashHoldsVersion) DeleteOwnFile(trash);
    return failure;
  }
  if (trash[0]) DeleteOwnFile(trash);
  return 0;
}
