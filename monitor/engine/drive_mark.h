// The mark that tells a drive folder of the backup tree ("<folder>\<letter>", made by the writer) from
// a user's folder of one letter beside it: the daily compression enters only marked folders.
#pragma once

#include <string>

// The mark's file name, directly in the drive folder. The compression library looks for the same name.
constexpr char kDriveMarkName[] = "cv~drive.mrk";

// Leaves the mark in the drive folder of target (a backup path below folder, as BackupPathOf makes it)
// unless this run has done so there already. foldersMade: the way to target was just made, so the drive
// folder may be new even when it was marked before. Failures are ignored: the folder is only left out
// of the compression until a later run marks it.
void MarkDriveFolder(const std::wstring& folder, const std::wstring& target, bool foldersMade);
void MarkDriveFolder(const char* folder, const char* target, bool foldersMade);  // the ANSI form, for the tests

// Forgets which drive folders this run has marked, as at the start of a run.
void ForgetMarkedDriveFolders();
