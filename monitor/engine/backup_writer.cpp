#include "backup_writer.h"

#include <winioctl.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine.h"
#include "version_names.h"

namespace {

// A HistoryCount beyond this is taken as this: each backup walks every version name once.
constexpr int kMaxVersions = 99;
// The longest version suffix ("0" and two digits) or a temporary file's name beside a copy, which
// replaces the file name with "cv~XXXX.tmp" or "cv~XXXX.old".
constexpr int kNameReserve = 14;
// Names tried for one temporary file before giving up: the folder is full of leftovers.
constexpr int kTempAttempts = 1000;

// A copy to a new name takes over the source's attributes and times; onto an existing file it need
// not (Wine keeps the old attributes).
BOOL PlatformCopy(const char* from, const char* to) { return CopyFileA(from, to, TRUE); }

// A rename through the moved file's own handle: the same result as MoveFileExA within one volume, and
// it looks the new name up once rather than twice (Wine's move checks it before renaming), which is a
// good part of the time per file in a drain. Any refusal other than "the name exists" is tried again with
// MoveFileExA, so a system or file system that reads the request differently only costs time.
BOOL PlatformMove(const char* from, const char* to, bool replace) {
  union {
    FILE_RENAME_INFO info;
    BYTE bytes[sizeof(FILE_RENAME_INFO) + kPathBytes * sizeof(WCHAR)];
  } request;
  const int length =
      MultiByteToWideChar(AreFileApisANSI() ? CP_ACP : CP_OEMCP, 0, to, -1, request.info.FileName, kPathBytes);
  if (length <= 1) return MoveFileExA(from, to, replace ? MOVEFILE_REPLACE_EXISTING : 0);
  HANDLE file = CreateFileA(from, DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return MoveFileExA(from, to, replace ? MOVEFILE_REPLACE_EXISTING : 0);
  request.info.ReplaceIfExists = replace;
  request.info.RootDirectory = nullptr;
  request.info.FileNameLength = static_cast<DWORD>(length - 1) * sizeof(WCHAR);
  const DWORD size = static_cast<DWORD>(offsetof(FILE_RENAME_INFO, FileName) + length * sizeof(WCHAR));
  BOOL moved = SetFileInformationByHandle(file, FileRenameInfo, &request.info, size);
  const DWORD code = moved ? 0 : GetLastError();
  CloseHandle(file);
  if (!moved && code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
    return MoveFileExA(from, to, replace ? MOVEFILE_REPLACE_EXISTING : 0);
  }
  SetLastError(code);
  return moved;
}

BOOL PlatformDelete(const char* path) { return DeleteFileA(path); }

BOOL PlatformSetAttributes(const char* path, DWORD attributes) { return SetFileAttributesA(path, attributes); }

void PlatformCompress(const char* path) {
  HANDLE folder =
      CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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
    if (CurrentWriterPlatform().copyFile(source, temp)) return 0;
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
    if (CurrentWriterPlatform().moveFile(oldest, trash, false)) return 0;
    const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
    if (!NameTaken(code)) {
      trash[0] = '\0';
      return code;
    }
  }
  trash[0] = '\0';
  return ERROR_FILE_EXISTS;
}

// One rename of the version shift, undone in reverse order when a later step fails.
struct Step {
  char from[kPathBytes];
  char to[kPathBytes];
};

}  // namespace

WriterPlatform DefaultWriterPlatform() {
  return WriterPlatform{PlatformCopy,          PlatformMove,     PlatformDelete,
                        PlatformSetAttributes, PlatformCompress, PlatformDate};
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
  if (const DWORD code = CopyToTemp(source, target, temp)) return code;

  Step steps[kMaxVersions + 1];
  int done = 0;
  char trash[kPathBytes] = "";
  DWORD failure = 0;
  // With versions, the oldest leaves and each younger one moves up, as far as they are there.
  bool versionSeen = false;
  const char* oldest = names[chainLength - 1];
  if (chainLength > 1 && Exists(oldest)) {
    versionSeen = true;
    failure = MoveToTrash(oldest, target, trash);
    if (!failure) {
      lstrcpynA(steps[done].from, oldest, kPathBytes);
      lstrcpynA(steps[done].to, trash, kPathBytes);
      ++done;
    }
  }
  for (int k = chainLength - 2; k >= 1 && !failure; --k) {
    if (!Exists(names[k])) continue;  // a gap in the versions stays a gap
    versionSeen = true;
    if (!ops.moveFile(names[k], names[k + 1], false)) {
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
    placed = ops.moveFile(temp, target, false) != FALSE;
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
    if (chainLength == 1) {
      failure = MoveToTrash(target, target, trash);
    } else if (!ops.moveFile(target, names[1], false)) {
      failure = LastErrorOr(ERROR_ACCESS_DENIED);
    }
    if (!failure) {
      lstrcpynA(steps[done].from, target, kPathBytes);
      lstrcpynA(steps[done].to, chainLength == 1 ? trash : names[1], kPathBytes);
      ++done;
    }
  }
  if (!failure && !placed && !ops.moveFile(temp, target, false)) failure = LastErrorOr(ERROR_ACCESS_DENIED);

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
