// The monitor's settings as one value: read from the configuration file in one go (config_reader.h)
// and applied in one place, where the shared globals of engine.h are written from it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct Settings {
  // The backup folder in its canonical form (backup_folder_rule.h), in the letter case in which it was
  // read. Empty while no usable folder is configured: nothing is watched or backed up then.
  // Default: "c:\backup" when the file has none.
  std::wstring backupFolder;

  // The configured folder that could not be used, as written, for the notice; empty when none was refused.
  std::wstring refusedFolder;

  // How many older versions of each file are kept beside its copy (see BackupFile); never negative.
  // Default: 0, none.
  int32_t historyCount = 0;

  // Copies go into a folder per day (DatedBackupFolder). Any text in the file switches it on.
  // Default: off.
  bool datedFolders = false;

  // Once a day, the old copies go into daily archives. Any text in the file switches it on.
  // Default: off.
  bool compressOld = false;

  // Milliseconds between the worker's retries of pending files, and the longest wait of a new one,
  // for machines and tests that want them short. Default: 0, the built-in periods.
  DWORD retryMs = 0;

  // Minutes between catch-ups of every watched drive, a week at most. Default: 0, never.
  int32_t scanMinutes = 0;

  // The letters of the drives that are not watched, as written. Default: none.
  std::string unwatchedDrives;

  // The filter lists in the order of the file, environment variables expanded and codes resolved;
  // the lists upper-case them as they take them. The backup folder's own entry is not among them.
  // Default: empty, apart from the entries that the codes stand for.
  std::vector<std::wstring> excludedFolders;
  std::vector<std::wstring> includedFolders;
  std::vector<std::wstring> excludedTypes;
  std::vector<std::wstring> excludedFiles;
  std::vector<std::wstring> includedFiles;
};

// Writes the globals from settings: the notice of a refused folder, HistoryCount, DatedFolders,
// CompressOld, the wake periods, ScanMinutes, and under the filter lock BackupRoot,
// CurrentBackupFolder and the five filter lists (the backup folder first among the excluded folders).
// Needs: no watcher runs and the worker is idle (GUI thread, or a test before any thread runs).
void ApplySettings(const Settings& settings);
