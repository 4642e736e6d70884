#pragma once
// How the configuration program finds the running monitor and asks it to read the file again.

#include <windows.h>

// The class of the monitor's hidden main window: found by name, it tells whether the monitor runs.
constexpr char kMonitorWindowClass[] = "_CORVMON_WND";
// Posted to that window, both parameters 0: read the configuration file again.
constexpr UINT kReloadMessage = WM_USER + 11;
