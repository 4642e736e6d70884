// The monitor beside this program: its path, for the autostart entry, Explorer's entries and for a
// start after Ok. Paths are UTF-16, so that a program folder named outside the code page keeps its name.
#pragma once

#include <string>

// MODULE_PATH's folder with the monitor's file name (corvand.exe on NT, corvan.exe on 9x).
std::wstring MonitorBeside(const std::wstring& module_path, bool is_nt);
// This program's own path, of any name and length; empty when it cannot be had.
std::wstring ModulePath();
// The monitor beside the running program, by its full path; empty when this program's own path is not
// a full one (the monitor is then never looked for elsewhere) or no monitor file lies there.
std::wstring MonitorToStart(bool is_nt);
// Starts the monitor at PATH (a full path) in its own folder; false when it could not be started.
bool StartMonitor(const std::wstring& path);
