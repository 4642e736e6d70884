// Reading the configuration file into the settings and the five filter lists.
#pragma once

// The folder used when BACKUP/PATH is missing or empty: the one the configuration program shows then.
constexpr char kDefaultBackupFolder[] = "c:\\backup";

// Sets IniPath to the user's application-data folder followed by "\corvan\corvand.ini" (empty when
// that folder is unknown or the path does not fit; every value then reads as missing).
void FindConfigFile();

// Reads the settings and rebuilds the five filter lists from the file at IniPath, under the filter
// lock. The letters of the drives that are not watched (BACKUP/DISKS) go to disks (kConfigValueBytes).
// Also sets ScanMinutes from BACKUP/SCAN.
// Needs: no watcher runs and the worker is idle.
void ReadConfiguration(char* disks);

// Reads one value of the configuration file into out (kConfigValueBytes) with environment variables
// expanded. Returns 0 when the value is missing or empty (out unchanged); otherwise the length the
// expansion reports. A value that is too long, raw or expanded, leaves out empty and returns a number
// above kConfigValueBytes: callers skip it rather than use a cut path.
int ReadConfigValue(const char* section, const char* key, char* out);
