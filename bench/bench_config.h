// The configuration the engine benchmarks run under: the configuration program's default for NT
// systems (special folders, file types, registry files, system restore), with the backup folder on a
// test drive and without dated folders, written to %APPDATA%\corvan\corvand.ini of the benchmark's own
// prefix and read by the engine's own loading code, as at the monitor's start.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "config_reader.h"
#include "engine.h"
#include "handles.h"

namespace bench {

inline std::string DefaultConfiguration(const char* backupFolder) {
  std::string ini = "[BACKUP]\r\npath=";
  ini += backupFolder;
  ini +=
      "\r\nhis=2\r\nDISKS=A\r\n"
      "[FOLDERS]\r\nF0=#67\r\nF1=#64\r\nF2=#2\r\nF3=#5\r\nF4=#6\r\nF5=#7\r\nF6=#10\r\n"
      "F7=C:\\WINDOWS\\PCHEALTH\r\nF8=C:\\WINDOWS\\PREFETCH\r\nF9=C:\\WINDOWS\\SYSTEM32\\Wbem\\Repository\\Fs\r\n"
      "[TYPES]\r\nF0=CHK\r\nF1=GRP\r\nF2=LNK\r\nF3=LOG\r\nF4=SHB\r\nF5=SHS\r\nF6=GID\r\nF7=BAK\r\nF8=TMP\r\nF9=OLD\r\n"
      "[FILES]\r\nF0=#0\r\nF1=#1\r\n";
  return ini;
}

// Writes the configuration and loads it into the filters and settings; false when it could not be
// written or no usable backup folder came out of it.
inline bool LoadBenchConfiguration(const char* backupFolder) {
  char folder[MAX_PATH];
  if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, TRUE)) return false;
  lstrcatA(folder, "\\corvan");
  CreateDirectoryA(folder, nullptr);
  const std::string path = std::string(folder) + "\\corvand.ini";
  const std::string ini = DefaultConfiguration(backupFolder);
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file.get(), ini.data(), static_cast<DWORD>(ini.size()), &written, nullptr);
  file.reset();
  if (!ok || written != ini.size()) return false;
  char disks[kConfigValueBytes];
  ReadConfiguration(disks);
  std::printf("configuration %s: backup folder %s, %d versions, %d excluded folders, %d types, %d file patterns\n",
              IniPath, BackupRoot ? BackupRoot : "(none)", HistoryCount, ExcludedFolders.count, ExcludedTypes.count,
              ExcludedFiles.count);
  return BackupRoot && BackupRoot[0] != 0;
}

}  // namespace bench
