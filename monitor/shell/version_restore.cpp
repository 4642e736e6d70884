#include "version_restore.h"

#include <cwchar>

#include "handles.h"
#include "history.h"
#include "restore_run.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

constexpr int kTemporaryAttempts = 1000;

std::wstring Plain(const std::wstring& path) { return WidePath(path).ForPlatform(); }

bool Exists(const std::wstring& path) { return GetFileAttributesW(Plain(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// A new file beside target: target's folder, "cv~", a number and ".tmp". Made here (empty), so that no
// other writer takes the name; GetTempFileNameW would refuse a folder past the plain limit.
bool TemporaryBeside(const std::wstring& target, std::wstring& out) {
  const size_t slash = target.rfind(L'\\');
  if (slash == std::wstring::npos) return false;
  static unsigned counter = GetCurrentProcessId() * 0x9E37u + GetTickCount();
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    wchar_t name[24];
    std::swprintf(name, sizeof name / sizeof name[0], L"\\cv~%04X.tmp", counter++ & 0xFFFFu);
    const std::wstring path = target.substr(0, slash) + name;
    UniqueFile file(
        CreateFileW(Plain(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
      out = path;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// Makes the folders on the way to path that are missing: a deleted file's folder may be gone too.
void MakeFoldersFor(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return;
  const std::wstring folder = path.substr(0, slash);
  if (Exists(folder)) return;
  // From the first missing level outwards; "X:\" itself is never made.
  for (size_t at = folder.find(L'\\', 3);; at = folder.find(L'\\', at + 1)) {
    CreateDirectoryW(WidePath(folder.substr(0, at)).ForPlatform(kPlainFolderChars).c_str(), nullptr);
    if (at == std::wstring::npos) break;
  }
}

bool MoveOver(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(Plain(from).c_str(), Plain(to).c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

bool WriteVersionTo(const StoredVersion& version, const std::wstring& target, ArchiveReader& archives) {
  if (!version.readable) return false;
  if (version.place == VersionPlace::kArchived) {
    // The library decodes beside the target and moves over it only when the member checks out.
    if (version.row >= 0) return archives.ExtractRow(version.file, static_cast<uint32_t>(version.row), target);
    return archives.Extract(version.file, version.member.c_str(), target);
  }
  std::wstring temporary;
  if (!TemporaryBeside(target, temporary)) return false;
  // CopyFileW keeps the last-write time.
  if (!CopyFileW(Plain(version.file).c_str(), Plain(temporary).c_str(), FALSE) || !MoveOver(temporary, target)) {
    DeleteFileW(Plain(temporary).c_str());
    return false;
  }
  return true;
}

bool RestoreVersion(const StoredVersion& version, const std::wstring& original, ArchiveReader& archives) {
  if (!version.readable) return false;
  MakeFoldersFor(original);
  // The version is taken out first: backing up the file it replaces renumbers the versions and
  // replaces the current copy, so afterwards version.file would hold other content.
  std::wstring staged;
  if (!TemporaryBeside(original, staged)) return false;
  if (!WriteVersionTo(version, staged, archives) || !BackUpBeforeRestoring(original) || !MoveOver(staged, original)) {
    const DWORD error = GetLastError();
    DeleteFileW(Plain(staged).c_str());
    RecordHistory(HistoryKind::kRestore, error ? error : ERROR_GEN_FAILURE, 0, original);
    return false;
  }
  RecordHistory(HistoryKind::kRestore, 0, 0, original);
  return true;
}

bool TemporaryCopyOf(const StoredVersion& version, const std::wstring& original, ArchiveReader& archives,
                     std::wstring& path) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return false;
  const std::wstring folder = std::wstring(temp) + L"Corvana";
  CreateDirectoryW(folder.c_str(), nullptr);
  const size_t slash = original.rfind(L'\\');
  path = folder + (slash != std::wstring::npos ? original.substr(slash) : L"\\version");
  return WriteVersionTo(version, path, archives);
}
