// The words of the engine's answers about backing up, from the monitor's string table: why a file is
// or is not backed up (the versions window), and the error box of a failed copy.
#pragma once

#include <windows.h>

#include <string>

#include "backup_status.h"

// The answer in plain words, in the user's language (languageOffset 0 German, 1000 English).
std::wstring DescribeBackupStatus(const BackupStatusReport& report, int languageOffset);

// The text of the error box of a failed copy: the system's text for code, the file, the backup folder
// and what to do, in German (languageOffset 0) or English.
void FormatBackupErrorText(DWORD code, const char* systemText, const char* file, const char* folder, int languageOffset,
                           char* out, size_t outBytes);

// Hands the engine the words of the texts it shows itself (the error box of a failed copy, in the
// user's language, LanguageOffset). The process entry calls it before the engine starts.
void GiveEngineItsWords();
