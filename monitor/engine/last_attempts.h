// The error of the last failed attempt to back up each pending file, kept by the worker so that the
// user can be told why a file still waits.
#pragma once

#include <windows.h>

#include <string>

// Records the result of an attempt for path: 0 forgets the path (it went out or left the list).
// Returns how many attempts in a row have now failed with this result (0 for result 0).
// Worker thread; safe beside LastAttemptError on another thread.
int NoteAttempt(const std::wstring& path, DWORD result);
int NoteAttempt(const char* path, DWORD result);  // an ANSI path, for the callers that still hold one

// The attempts in a row that fail for the same reason before the file is logged as stuck.
constexpr int kStuckAttempts = 3;

// The error of the last failed attempt for path (case ignored), 0 when none failed.
DWORD LastAttemptError(const std::wstring& path);
DWORD LastAttemptError(const char* path);
