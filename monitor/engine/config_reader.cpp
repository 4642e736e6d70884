#include "config_reader.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "backup_folder.h"
#include "config_file.h"
#include "engine.h"
#include "folder_codes.h"
#include "handles.h"
#include "settings.h"
#include "unicode_text.h"
#include "wildcard.h"

namespace {

constexpr int kFlagValueBytes = 16;
// Raw values are read into more than the 256 bytes they may use, so that a longer one is seen and
// skipped instead of being cut into a different path.
constexpr int kRawValueBytes = 1024;
// The length a read reports for a value too long to use: more than any usable value has.
constexpr int kTooLongValueLength = kConfigValueBytes + 1;
constexpr int kMostScanMinutes = 7 * 24 * 60;
constexpr int kMostRetrySeconds = 86400;

constexpr int kRegistryFilesCode = 0;
constexpr int kSystemRestoreCode = 1;

// 0 when missing or empty; kTooLongValueLength when the value does not fit kConfigValueBytes or holds a
// character outside the ANSI code page, which the engine's paths cannot name yet (out then holds its
// start, '?' for such characters, for a notice to name); otherwise its length. Read through the wide
// call, so that a file in the profile functions' Unicode form is read exactly as an ANSI one.
int ReadRawValue(const char* section, const char* key, char* out) {
  if (IniPath[0] == 0) return 0;
  wchar_t raw[kRawValueBytes];
  const DWORD length =
      GetPrivateProfileStringW(WideFromAnsi(section).c_str(), WideFromAnsi(key).c_str(), L"", raw,
                               static_cast<DWORD>(sizeof raw / sizeof raw[0]), WideFromAnsi(IniPath).c_str());
  if (length == 0) return 0;
  std::string ansi;
  const bool held = AnsiFromWide(std::wstring(raw, length), &ansi);
  if (!held || ansi.size() >= static_cast<size_t>(kConfigValueBytes)) {
    lstrcpynA(out, ansi.c_str(), kConfigValueBytes);
    return kTooLongValueLength;
  }
  std::memcpy(out, ansi.c_str(), ansi.size() + 1);
  return static_cast<int>(ansi.size());
}

// What a value of a filter list is: missing (or empty), too long for any path, or usable.
enum class ListValue { kMissing, kTooLong, kUsable };

// A value of a filter list as written, of any length up to the longest path, through the wide call so
// that a file in the profile functions' Unicode form gives any name. Environment variables are
// expanded when expand is set; an expansion that fails or grows too long makes the value too long.
ListValue ReadListValue(const char* section, const char* key, bool expand, std::wstring* out) {
  if (IniPath[0] == 0) return ListValue::kMissing;
  // Room for one unit beyond the longest path, so that a longer value is seen and skipped.
  const DWORD room = static_cast<DWORD>(kMostPathChars + 2);
  std::wstring raw(room, L'\0');
  const DWORD length = GetPrivateProfileStringW(WideFromAnsi(section).c_str(), WideFromAnsi(key).c_str(), L"", &raw[0],
                                                room, WideFromAnsi(IniPath).c_str());
  if (length == 0) return ListValue::kMissing;
  if (length > kMostPathChars) return ListValue::kTooLong;
  raw.resize(length);
  if (!expand) {
    *out = std::move(raw);
    return ListValue::kUsable;
  }
  const DWORD needed = ExpandEnvironmentStringsW(raw.c_str(), nullptr, 0);
  if (needed == 0 || needed - 1 > kMostPathChars) return ListValue::kTooLong;
  std::wstring expanded(needed, L'\0');
  const DWORD got = ExpandEnvironmentStringsW(raw.c_str(), &expanded[0], needed);
  if (got == 0 || got > needed) return ListValue::kTooLong;
  expanded.resize(got - 1);
  *out = std::move(expanded);
  return ListValue::kUsable;
}

// The decimal code after a "#" of a list value; false for anything but digits.
bool ParseWideEntryCode(const std::wstring& value, int* code) {
  std::string digits;
  if (!AnsiFromWide(value.substr(1), &digits)) return false;
  return ParseEntryCode(digits.c_str(), code);
}

bool HasValue(const char* key) {
  if (IniPath[0] == 0) return false;
  char value[kFlagValueBytes];
  return GetPrivateProfileStringA(kSectionBackup, key, "", value, sizeof value, IniPath) != 0;
}

// A number of [BACKUP]; 0 when missing. A name without a folder would make the profile functions look
// in the Windows directory.
int ReadNumber(const char* key) {
  return IniPath[0] != 0 ? static_cast<int>(GetPrivateProfileIntA(kSectionBackup, key, 0, IniPath)) : 0;
}

void ReadBackupSettings(Settings& settings) {
  // Any name, through the wide call: a file in the profile functions' Unicode form may hold one the
  // code page cannot.
  std::wstring path;
  const ListValue value = ReadListValue(kSectionBackup, kKeyPath, true, &path);
  if (value == ListValue::kMissing) path = WideFromAnsi(kDefaultBackupFolder);
  std::wstring canonical;
  if (value == ListValue::kTooLong || !CanonicalBackupFolder(path, &canonical) ||
      canonical.size() >= static_cast<size_t>(kConfigValueBytes)) {
    settings.refusedFolder = path;  // no usable folder: nothing is watched or backed up
  } else {
    settings.backupFolder = canonical;
  }
  const int history = ReadNumber(kKeyVersions);
  settings.historyCount = history > 0 ? history : kDefaultVersions;
  const int retrySeconds = ReadNumber(kKeyRetry);
  settings.retryMs = retrySeconds > 0 && retrySeconds < kMostRetrySeconds ? static_cast<DWORD>(retrySeconds) * 1000 : 0;
  settings.datedFolders = HasValue(kKeyDate);
  settings.compressOld = HasValue(kKeyCompress);
  // A week at most; negative or odd values mean never.
  const int minutes = ReadNumber(kKeyScan);
  settings.scanMinutes = minutes > 0 ? (minutes < kMostScanMinutes ? minutes : kMostScanMinutes) : 0;
  char disks[kConfigValueBytes] = "";
  if (IniPath[0] != 0) GetPrivateProfileStringA(kSectionBackup, kKeyDisks, "", disks, sizeof disks, IniPath);
  settings.unwatchedDrives = disks;
}

void ReadFolders(Settings& settings) {
  UniqueRegKey shellFolders(OpenShellFolders());
  char key[16];
  for (int n = 0;; ++n) {
    std::snprintf(key, sizeof key, kListKeyFormat, n);
    std::wstring value;
    const ListValue read = ReadListValue(kSectionFolders, key, true, &value);
    if (read == ListValue::kMissing) break;
    if (read == ListValue::kTooLong) continue;
    if (value[0] == L'#') {
      int code = -1;
      const bool known = ParseWideEntryCode(value, &code);
      value.clear();
      if (known && code == kRecycleBinsCode) {
        settings.excludedFolders.push_back(L"?:\\Recycled");
        settings.excludedFolders.push_back(L"?:\\Recycler");
      } else if (known) {
        char folder[kConfigValueBytes] = "";
        if (ResolveSpecialFolder(code, shellFolders.get(), folder)) value = WideFromAnsi(folder);
      }
    }
    if (value.empty()) continue;
    UpperPath(value);
    if (value[0] == L'+') {
      // An empty included folder would be a prefix of every path.
      if (value.size() > 1) settings.includedFolders.push_back(value.substr(1));
    } else {
      settings.excludedFolders.push_back(value);
    }
  }
}

void ReadTypes(Settings& settings) {
  char key[16];
  for (int n = 0;; ++n) {
    std::snprintf(key, sizeof key, kListKeyFormat, n);
    std::wstring value;
    const ListValue read = ReadListValue(kSectionTypes, key, false, &value);
    if (read == ListValue::kMissing) break;
    if (read == ListValue::kUsable) settings.excludedTypes.push_back(value);
  }
}

void AddRegistryFiles(Settings& settings) {
  wchar_t pattern[kPathBytes];
  const DWORD length = ExpandEnvironmentStringsW(L"%USERPROFILE%\\ntuser*", pattern, kPathBytes);
  if (length != 0 && length <= static_cast<DWORD>(kPathBytes)) settings.excludedFiles.push_back(pattern);
  // The registry's own files lie in the system32\config folder of the Windows directory.
  wchar_t folder[kPathBytes];
  const UINT windows = GetWindowsDirectoryW(folder, kPathBytes);
  if (windows != 0 && windows < static_cast<UINT>(kPathBytes)) {
    settings.excludedFolders.push_back(std::wstring(folder, windows) + L"\\system32\\config");
  }
}

void ReadFiles(Settings& settings) {
  char key[16];
  for (int n = 0;; ++n) {
    std::snprintf(key, sizeof key, kListKeyFormat, n);
    std::wstring value;
    const ListValue read = ReadListValue(kSectionFiles, key, true, &value);
    if (read == ListValue::kMissing) break;
    if (read == ListValue::kTooLong) continue;
    if (value[0] == L'#') {
      int code = -1;
      if (!ParseWideEntryCode(value, &code)) continue;
      if (code == kRegistryFilesCode) {
        AddRegistryFiles(settings);
      } else if (code == kSystemRestoreCode) {
        settings.excludedFolders.push_back(L"?:\\SYSTEM VOLUME INFORMATION");
      }
    } else if (value[0] == L'+') {
      if (value.size() > 1) settings.includedFiles.push_back(value.substr(1));
    } else {
      settings.excludedFiles.push_back(value);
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
    return kTooLongValueLength;
  }
  char expanded[kConfigValueBytes];
  const DWORD expandedLength = ExpandEnvironmentStringsA(raw, expanded, sizeof expanded);
  if (expandedLength == 0 || expandedLength > sizeof expanded) {
    lstrcpyA(out, raw);  // as written, unexpanded
    return kTooLongValueLength;
  }
  lstrcpyA(out, expanded);
  return static_cast<int>(expandedLength);
}

void FindConfigFile() { ConfigFilePath(true, IniPath, sizeof IniPath); }

Settings ReadSettings() {
  Settings settings;
  ReadBackupSettings(settings);
  ReadFolders(settings);
  ReadTypes(settings);
  ReadFiles(settings);
  return settings;
}

void ReadConfiguration(char* disks) {
  FindConfigFile();
  const Settings settings = ReadSettings();
  ApplySettings(settings);
  lstrcpynA(disks, settings.unwatchedDrives.c_str(), kConfigValueBytes);
}
