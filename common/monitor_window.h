#pragma once
// How the configuration program finds the running monitor and asks it to read the file again.

#include <windows.h>

// The class of the monitor's hidden main window: found by name, it tells whether the monitor runs.
constexpr char kMonitorWindowClass[] = "_CORVMON_WND";
// Posted to that window, both parameters 0: read the configuration file again.
constexpr UINT kReloadMessage = WM_USER + 11;
// Posted to that window, both parameters 0: a run of "Back up everything now" was confirmed (its
// marker, kFullBackupMarkerName in the configuration file's folder, holds it): start it.
constexpr UINT kFullBackupMessage = WM_USER + 26;
// The marker of a confirmed run of "Back up everything now" beside the configuration file: the files
// of the run as first counted and those copied before, as decimal text ("0 0" when not counted yet).
constexpr wchar_t kFullBackupMarkerName[] = L"everything.run";
// Beside it once the configuration program has offered that run, so that it offers it only once.
constexpr wchar_t kFullBackupOfferedName[] = L"everything.offered";
