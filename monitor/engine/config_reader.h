// Reading the configuration file into the settings value, and the load that reads and applies it.
#pragma once

#include "settings.h"

// Sets IniPath to the user's application-data folder followed by "\corvan\corvand.ini" (empty when
// that folder is unknown or the path does not fit; every value then reads as missing).
void FindConfigFile();

// The settings and the five filter lists as the file at IniPath gives them; reads nothing else and
// changes nothing. A backup folder that cannot be used leaves backupFolder empty and names itself in
// refusedFolder.
Settings ReadSettings();

// Finds the file, reads the settings and applies them (ApplySettings); the letters of the drives that
// are not watched (BACKUP/DISKS) go to disks (kConfigValueBytes).
// Needs: no watcher runs and the worker is idle.
void ReadConfiguration(char* disks);

// Reads one value of the configuration file into out (kConfigValueBytes) with environment variables
// expanded. Returns 0 when the value is missing or empty (out unchanged); otherwise the length the
// expansion reports, its terminator included. A value that is too long, raw or expanded, returns a
// number above kConfigValueBytes and leaves in out its text as written, cut to fit, for a notice to
// name: callers skip it rather than use a cut path.
int ReadConfigValue(const char* section, const char* key, char* out);
