#include "config_reader.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backup_folder.h"
#include "catchup_schedule.h"
#include "engine.h"
#include "folder_codes.h"
#include "handles.h"
#include "locks.h"
#include "wake_schedule.h"

namespace {

constexpr int kFlagValueBytes = 16;
// Raw values are read into more than the 256 bytes they may use, so that a longer one is seen and
// skipped instead of being cut into a different path.
constexpr int kRawValueBytes = 1024;
constexpr int kTooLong = kConfigValueBytes + 1;
constexpr int kMostScanMinutes = 7 * 24 * 60;

const char kSectionBackup[] = "BACKUP";
const char kSectionFolders[] = "FOLDERS";
const char kSectionTypes[] = "TYPES";
const char kSectionFiles[] = "FILES";

constexpr int kRegistryFilesCode = 0;
constexpr int kSystemRestoreCode = 1;

// 0 when missing or empty; kTooLong when the value does not fit kConfigValueBytes (out then holds its
// start, for a notice to name); otherwise its length.
int ReadRawValue(const char* section, const char* key, char* out) {
  if (IniPath[0] == 0) return 0;
  char raw[kRawValueBytes];
  const DWORD length = GetPrivateProfileStringA(section, key, "", raw, sizeof raw, IniPath);
  if (length == 0) return 0;
  if (length >= static_cast<DWORD>(kConfigValueBytes)) {
    lstrcpynA(out, raw, kConfigValueBytes);
    return kTooLong;
  }
  std::memcpy(out, raw, length + 1);
  return static_cast<int>(length);
}

bool HasValue(const char* key) {
  if (IniPath[0] == 0) return false;
  char value[kFlagValueBytes];
  return GetPrivateProfileStringA(kSectionBackup, key, "", value, sizeof value, IniPath) != 0;
}

char* HeapCopy(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

void AddTo(cString& list, const char* text) {
  char entry[kPathBytes];
  lstrcpynA(entry, text, sizeof entry);
  list.Add(entry);
}

void ReadBackupSettings(char* path) {
  const int length = ReadConfigValue(kSectionBackup, "PATH", path);
  if (length == 0) lstrcpyA(path, kDefaultBackupFolder);
  char canonical[kPathBytes];
  if (length > kConfigValueBytes || !CanonicalBackupFolder(path, canonical) ||
      std::strlen(canonical) >= static_cast<size_t>(kConfigValueBytes)) {
    Seam<BackupFolderNotice>::Get().Show(path);
    path[0] = 0;  // no usable folder: nothing is watched or backed up
  } else {
    lstrcpynA(path, canonical, kConfigValueBytes);
  }
  // A name without a folder would make the profile functions look in the Windows directory.
  const int history = IniPath[0] != 0 ? static_cast<int>(GetPrivateProfileIntA(kSectionBackup, "HIS", 0, IniPath)) : 0;
  HistoryCount = history > 0 ? history : 0;
  // Not shown by the configuration program: seconds between the worker's retries of pending files
  // (and the longest wait of a new one), for machines and tests that want them short.
  const int retrySeconds =
      IniPath[0] != 0 ? static_cast<int>(GetPrivateProfileIntA(kSectionBackup, "RETRY", 0, IniPath)) : 0;
  const DWORD retryMs = retrySeconds > 0 && retrySeconds < 86400 ? static_cast<DWORD>(retrySeconds) * 1000 : 0;
  SetWakePeriods(retryMs, retryMs);
  DatedFolders = HasValue("DATE") ? 1 : 0;
  CompressOld = HasValue("COMPRESS") ? 1 : 0;
}

void ReadFolders() {
  UniqueRegKey shellFolders(OpenShellFolders());
  char key[16];
  char value[kConfigValueBytes];
  for (int n = 0;; ++n) {
    std::snprintf(key, sizeof key, "f%d", n);
    const int length = ReadConfigValue(kSectionFolders, key, value);
    if (length == 0) break;
    if (length > kConfigValueBytes) continue;
    if (value[0] == '#') {
      int code = -1;
      const bool known = ParseEntryCode(value + 1, &code);
      value[0] = 0;
      if (known && code == kRecycleBinsCode) {
        AddTo(ExcludedFolders, "?:\\Recycled");
        AddTo(ExcludedFolders, "?:\\Recycler");
      } else if (known) {
        ResolveSpecialFolder(code, shellFolders.get(), value);
      }
    }
    if (value[0] == 0) continue;
    CharUpperA(value);
    if (value[0] == '+') {
      // An empty included folder would be a prefix of every path.
      if (value[1] != 0) IncludedFolders.Add(value + 1);
    } else {
      ExcludedFolders.Add(value);
    }
  }
}

void ReadTypes() {
  char key[16];
  char value[kConfigValueBytes];
  for (int n = 0;; ++n) {
    std::snprintf(key, sizeof key, "f%d", n);
    const int length = ReadRawValue(kSectionTypes, key, value);
    if (length == 0) break;
    if (length <= kConfigValueBytes) ExcludedTypes.Add(value);
  }
}

void AddRegistryFiles() {
  char pattern[kConfigValueBytes];
  const DWORD length = ExpandEnvironmentStringsA("%USERPROFILE%\\ntuser*", pattern, sizeof pattern);
  if (length != 0 && length <= sizeof pattern) ExcludedFiles.Add(pattern);
  // The registry's own files lie in the system32\config folder of the Windows directory.
  char folder[kPathBytes];
  const UINT windows = GetWindowsDirectoryA(folder, kConfigValueBytes);
  const char suffix[] = "\\system32\\config";
  if (windows != 0 && windows + sizeof suffix <= static_cast<UINT>(kConfigValueBytes)) {
    lstrcatA(folder, suffix);
    ExcludedFolders.Add(folder);
  }
}

void ReadFiles() {
  char key[16];
  char value[kConfigValueBytes];
  for (int n = 0;; ++n) {
    std::snprintf(key, sizeof key, "f%d", n);
    const int length = ReadConfigValue(kSectionFiles, key, value);
    if (length == 0) break;
    if (length > kConfigValueBytes) continue;
    if (value[0] == '#') {
      int code = -1;
      if (!ParseEntryCode(value + 1, &code)) continue;
      if (code == kRegistryFilesCode) {
        AddRegistryFiles();
      } else if (code == kSystemRestoreCode) {
        AddTo(ExcludedFolders, "?:\\SYSTEM VOLUME INFORMATION");
      }
    } else if (value[0] == '+') {
      if (value[1] != 0) IncludedFiles.Add(value + 1);
    } else {
      ExcludedFiles.Add(value);
    }
  }
}

}  // namespace

int ReadConfigValue(const char* section, const char* key, char* out) {
  char raw[kConfigValueBytes];
  const int length = ReadRawValue(section, key, raw);
  if (length == 0) return 0;
  if (length > kConfigValueBytes) {
    lstrcpyA(out, raw);  // already cut to fit
    return kTooLong;
  }
  char expanded[kConfigValueBytes];
  const DWORD expandedLength = ExpandEnvironmentStringsA(raw, expanded, sizeof expanded);
  if (expandedLength == 0 || expandedLength > sizeof expanded) {
    lstrcpyA(out, raw);  // as written, unexpanded
    return kTooLong;
  }
  lstrcpyA(out, expanded);
  return static_cast<int>(expandedLength);
}

void FindConfigFile() {
  char folder[MAX_PATH];
  const char suffix[] = "\\corvan\\corvand.ini";
  IniPath[0] = 0;
  if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE)) return;
  if (std::strlen(folder) + sizeof suffix > sizeof IniPath) return;
  lstrcpyA(IniPath, folder);
  lstrcatA(IniPath, suffix);
}

namespace {

// [BACKUP] SCAN: minutes between catch-ups of every watched drive, 0 for never.
int32_t ReadScanMinutes() {
  if (IniPath[0] == 0) return 0;
  const int minutes = static_cast<int>(GetPrivateProfileIntA(kSectionBackup, "SCAN", 0, IniPath));
  // A week at most; negative or odd values mean never.
  return minutes > 0 ? (minutes < kMostScanMinutes ? minutes : kMostScanMinutes) : 0;
}

}  // namespace

void ReadConfiguration(char* disks) {
  FindConfigFile();
  char path[kConfigValueBytes];
  ReadBackupSettings(path);

  {
    ExclusiveLock held(FilterLock());
    std::free(BackupRoot);
    ExcludedFolders.Clear();
    IncludedFolders.Clear();
    ExcludedTypes.Clear();
    ExcludedFiles.Clear();
    IncludedFiles.Clear();
    SetCurrentBackupFolder(path);
    BackupRoot = HeapCopy(path);
    if (BackupRoot && BackupRoot[0] != 0) ExcludedFolders.Add(BackupRoot);
    ReadFolders();
    ReadTypes();
    ReadFiles();
  }

  disks[0] = 0;
  if (IniPath[0] != 0) GetPrivateProfileStringA(kSectionBackup, "DISKS", "", disks, kConfigValueBytes, IniPath);
  ScanMinutes = ReadScanMinutes();
}
