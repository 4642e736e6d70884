// The autostart entry: value "Corvana" under the current user's Run key, naming the monitor beside
// this program.
#pragma once

#include <string>

extern const char kRunKey[];
extern const char kAutostartValue[];

// True when the Run key opens and holds a non-empty value.
bool ReadAutostart();
// Writes (on) or deletes (off) the value; nothing when the Run key cannot be opened.
void WriteAutostart(bool on, bool is_nt);
// Deletes the value; true when it is gone (or the Run key is missing).
bool RemoveAutostart();
// The command the value holds: the monitor's full path, in double quotes so that a folder with
// spaces cannot start another program. MODULE_PATH is this program's own path.
std::wstring AutostartCommand(const std::wstring& module_path, bool is_nt);
