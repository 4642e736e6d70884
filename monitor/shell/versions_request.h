// "corvand.exe /versions "C:\path\file"": the versions window for that file, in the running monitor when
// one runs (the second start hands the path over and ends), else in the monitor this start becomes.
#pragma once

#include <windows.h>

#include <string>

// The tags of the WM_COPYDATA that carries the path to the monitor: a NUL-terminated UTF-16 path, and
// the ANSI path that a start of an earlier version hands over.
constexpr ULONG_PTR kVersionsHandOverWide = 0x43565657;
constexpr ULONG_PTR kVersionsHandOver = 0x43565652;

// The longest path a request carries, the platform's longest path.
constexpr size_t kMostRequestPathChars = 32767 - 1;

// The path of a "/versions PATH" command line (without the program; the switch in any case; the path in
// quotes or not). False for any other command line, or a path longer than kMostRequestPathChars.
bool VersionsRequestOf(const wchar_t* commandLine, std::wstring& path);

// VersionsRequestOf for the command line of this process, after the program's own name.
bool VersionsRequestOfThisStart(std::wstring& path);

// Sends the path to the running monitor's window; true when it took it.
bool HandOverVersionsRequest(HWND monitor, const std::wstring& path);

// The path a WM_COPYDATA hands over (either tag), or false when it carries none: only a whole,
// terminated path is taken.
bool HandedOverPath(const COPYDATASTRUCT* data, std::wstring& path);

// The path of the command line of this start, or empty; the main window opens the versions window for
// it once it runs.
extern std::wstring StartupVersionsPath;
