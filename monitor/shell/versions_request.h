// "corvand.exe /versions "C:\path\file"": the versions window for that file, in the running monitor when
// one runs (the second start hands the path over and ends), else in the monitor this start becomes.
#pragma once

#include <windows.h>

#include <string>

// The tag of the WM_COPYDATA that carries the path (a NUL-terminated ANSI path) to the monitor.
constexpr ULONG_PTR kVersionsHandOver = 0x43565652;

// The path of a "/versions PATH" command line (the switch in any case; the path in quotes or not).
// False for any other command line, or a path that does not fit a path buffer.
bool VersionsRequestOf(const char* commandLine, std::string& path);

// Sends the path to the running monitor's window; true when it took it.
bool HandOverVersionsRequest(HWND monitor, const std::string& path);

// The path of the command line of this start, or empty; the main window opens the versions window for
// it once it runs.
extern std::string StartupVersionsPath;
