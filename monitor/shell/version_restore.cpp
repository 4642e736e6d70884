#include "version_restore.h"

#include <cstring>

#include "backup_writer.h"
#include "drive_mark.h"
#include "engine.h"
#include "path_chars.h"
#include "handles.h"
#include "history.h"

namespace {

constexpr DWORD kCompareChunkBytes = 64 * 1024;

// The name of a temporary file beside target: target's folder, "cv~" and a unique number.
bool TemporaryBeside(const char* target, std::string& out) {
  const char* slash = LastChar(target, '\\');
  if (!slash) return false;
  // With its backslash: "T:" alone would be the current folder of drive T, not its root.
  std::string folder(target, slash + 1);
  char name[kPathBytes];
  if (folder.size() + 14 >= sizeof name || !GetTempFileNameA(folder.c_str(), "cv~", 0, name)) return false;
  out = name;
  return true;
}

bool SameContent(const char* a, const char* b) {
  UniqueFile fa(CreateFileA(a, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  UniqueFile fb(CreateFileA(b, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!fa || !fb) return false;
  LARGE_INTEGER sa, sb;
  if (!GetFileSizeEx(fa.get(), &sa) || !GetFileSizeEx(fb.get(), &sb) || sa.QuadPart != sb.QuadPart) return false;
  std::string ba(kCompareChunkBytes, '\0'), bb(kCompareChunkBytes, '\0');
  for (;;) {
    DWORD ra = 0, rb = 0;
    if (!ReadFile(fa.get(), &ba[0], kCompareChunkBytes, &ra, nullptr) ||
        !ReadFile(fb.get(), &bb[0], kCompareChunkBytes, &rb, nullptr) || ra != rb)
      return false;
    if (ra == 0) return true;
    if (std::memcmp(ba.data(), bb.data(), ra) != 0) return false;
  }
}

// Backs up the file at original through the writer unless its current backup copy holds it already.
bool BackUpBeforeRestore(const char* original) {
  if (GetFileAttributesA(original) == INVALID_FILE_ATTRIBUTES) return true;  // nothing there to keep
  PendingListHold hold;  // no drain meanwhile: both shift the versions
  const char* folder = ChooseBackupFolder();
  char target[kPathBytes];
  if (!BackupPathOf(folder, original, target)) return false;
  if (SameContent(original, target)) return true;
  bool foldersMade = false;
  if (!CreateBackupFolders(target, &foldersMade)) return false;
  MarkDriveFolder(folder, target, foldersMade);
  return BackupFile(original, target) == 0;
}

// Makes the folders on the way to path that are missing: a deleted file's folder may be gone too.
void MakeFoldersFor(const char* path) {
  std::string folder(path);
  size_t slash = folder.find_last_of('\\');
  if (slash == std::string::npos) return;
  folder.resize(slash);
  if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  // From the first missing level outwards; "X:\" itself is never made.
  for (size_t at = folder.find('\\', 3);; at = folder.find('\\', at + 1)) {
    CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
    if (at == std::string::npos) break;
  }
}

}  // namespace

bool WriteVersionTo(const StoredVersion& version, const char* target, ArchiveReader& archives) {
  if (!version.readable) return false;
  if (version.place == VersionPlace::kArchived) {
    // The library decodes beside the target and moves over it only when the member checks out.
    if (version.row >= 0) return archives.ExtractRow(version.file.c_str(), static_cast<uint32_t>(version.row), target);
    return archives.Extract(version.file.c_str(), version.member.c_str(), target);
  }
  std::string temporary;
  if (!TemporaryBeside(target, temporary)) return false;
  // CopyFileA keeps the last-write time.
  if (!CopyFileA(version.file.c_str(), temporary.c_str(), FALSE) ||
      !MoveFileExA(temporary.c_str(), target, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

bool RestoreVersion(const StoredVersion& version, const char* original, ArchiveReader& archives) {
  if (!version.readable) return false;
  MakeFoldersFor(original);
  // The version is taken out first: backing up the file it replaces renumbers the versions and
  // replaces the current copy, so afterwards version.file would hold other content.
  std::string staged;
  if (!TemporaryBeside(original, staged)) return false;
  if (!WriteVersionTo(version, staged.c_str(), archives) || !BackUpBeforeRestore(original) ||
      !MoveFileExA(staged.c_str(), original, MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    DeleteFileA(staged.c_str());
    RecordHistory(HistoryKind::kRestore, error ? error : ERROR_GEN_FAILURE, 0, original);
    return false;
  }
  RecordHistory(HistoryKind::kRestore, 0, 0, original);
  return true;
}

bool TemporaryCopyOf(const StoredVersion& version, const char* original, ArchiveReader& archives, std::string& path) {
  char temp[kPathBytes];
  DWORD n = GetTempPathA(sizeof temp, temp);
  if (n == 0 || n >= sizeof temp) return false;
  std::string folder = std::string(temp) + "Corvana";
  CreateDirectoryA(folder.c_str(), nullptr);
  const char* name = LastChar(original, '\\');
  path = folder + (name ? name : "\\version");
  if (path.size() >= static_cast<size_t>(kPathBytes)) return false;
  return WriteVersionTo(version, path.c_str(), archives);
}
