// The pending list kept across restarts in "files.log" beside the configuration file.
#pragma once

// The full name of the file name in the folder of IniPath (where "files.log" and the monitor's other
// records lie) into out (260 bytes); false when IniPath is empty or the name does not fit.
bool ConfigFolderFile(const char* name, char* out);

// The full name of "files.log" (in the folder of IniPath) into out (260 bytes); false when IniPath is
// empty or the name does not fit.
bool FileListLogPath(char* out);
