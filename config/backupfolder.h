// What the chosen backup folder holds before the first copy goes there: a drive root, or a folder that
// already has files and folders of other kinds than the monitor makes (first-level folders named by one
// drive letter, daily archives named by their date), mixes the user's own files with the backup.
// Paths are UTF-16: a folder named outside the code page is checked as any other.
#pragma once

#include <windows.h>

#include <string>

#include "backup_folder_rule.h"

enum class FolderConcern { kNone, kDriveRoot, kForeignContent };

// The form the monitor compares (CanonicalBackupFolder) after environment variables are expanded. Empty
// when the path is empty or cannot be a backup folder (a drive-relative "D:" among them).
std::wstring CanonicalFolder(const std::wstring& path);
// Why the path, environment variables expanded, cannot be a backup folder, or kNone.
FolderTextFault BackupFolderFault(const std::wstring& path);
// True for the root of a drive ("D:\") or of a network share ("\\server\share").
bool IsDriveRoot(const std::wstring& canonical);
// True for a name the monitor makes at the backup root: "C" as a folder, "21.12.2026.zip" as a file.
bool IsBackupRootEntry(const std::wstring& name, bool is_folder);
// The folder that copies go to on the day TODAY: the canonical folder, with the month and day added
// when DATED (a folder per day, DatedBackupFolder). Empty when CanonicalFolder is.
std::wstring TodaysBackupFolder(const std::wstring& path, bool dated, const SYSTEMTIME& today);
// The concern about PATH, and in EXAMPLE one foreign entry found. A folder that does not exist yet or
// cannot be listed raises none.
FolderConcern BackupFolderConcern(const std::wstring& path, std::wstring* example = nullptr);
