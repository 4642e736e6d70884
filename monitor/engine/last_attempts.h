// The error of the last failed attempt to back up each pending file, kept by the worker so that the
// user can be told why a file still waits.
#pragma once

#include <windows.h>

// Records the result of an attempt for path: 0 forgets the path (it went out or left the list).
// Worker thread; safe beside LastAttemptError on another thread.
void NoteAttempt(const char* path, DWORD result);

// The error of the last failed attempt for path (case ignored), 0 when none failed.
DWORD LastAttemptError(const char* path);
