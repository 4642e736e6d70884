// "Open" of a stored version: a copy under a name no other open has used (a folder of its own below
// %TEMP%\Corvana, the file's own name inside, so that its type still chooses the program), opened with
// the program of its type, or where none is registered with the platform's "Open with" choice.
#pragma once

#include <windows.h>

#include <string>

#include "version_list.h"

// A fresh folder below the temporary folder ("Corvana\open-<process>-<n>") with fileName inside it: the
// path to write the copy to. False when the folder could not be made.
bool FreshTemporaryPath(const std::wstring& fileName, std::wstring* path);

// Opens path with the program of its type; where its type has none, offers the platform's "Open with"
// choice. False, with the platform's error, when neither could be started.
bool OpenWithItsProgram(HWND owner, const std::wstring& path, DWORD* error);

enum class OpenResult { kOpened, kNotWritten, kNoProgram };

// Writes version to a fresh temporary path and opens it; copy names the file meant (for the message
// that says what failed).
OpenResult OpenVersionCopy(HWND owner, const StoredVersion& version, const std::wstring& original,
                           ArchiveReader& archives, std::wstring* copy);
