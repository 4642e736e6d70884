// Writing one backup copy: the folder of a drain, the place of a file in the backup tree, the folders
// on the way to it, and the copy with its numbered older versions. Paths are UTF-16 of any length up to
// the platform's limit; the platform calls get the long-path prefix where a path needs it.
#pragma once

#include <windows.h>

#include <string>

#include "backup_tree_guard.h"

// The folder of a drain, wide, and in the code page's nearest form for the tests and tools that hold
// ANSI paths.
struct ChosenBackupFolder {
  const std::wstring& wide;
  const char* ansi;  // the code page's nearest form ('?' for what it lacks)
  operator const std::wstring&() const { return wide; }
  operator const char*() const { return ansi; }
};

// The folder this drain writes into: BackupRoot, or with DatedFolders its dated folder of the day
// (DatedBackupFolder). Stores the day in LastDay and notes the folder (NoteDrainFolder); changes no
// setting or filter. The worker, or a holder of the pending list; the result stays valid until the
// next call.
ChosenBackupFolder ChooseBackupFolder();

// The backup copy of source below folder (folder, "\", the drive letter, "\", the path below the
// drive root) into target. False, with target empty, when that path leaves no room within the
// platform's longest path (32,767 characters) for the names of its versions and of the temporary copy:
// such a file cannot be backed up.
bool BackupPathOf(const std::wstring& folder, const std::wstring& source, std::wstring* target);

// Creates the missing folders on the way to the file named by path, from the root outwards. The first
// folder that this call creates is asked to compress (new folders and files inside inherit it). A
// network path's share is never created. False at the first folder that could not be created. made, when
// given, tells whether this call created a folder.
bool CreateBackupFolders(const std::wstring& path, bool* made = nullptr);

// For its lifetime, the writer keeps each folder's record of versions in memory after its first read
// instead of reading it for every backup. Requires: nothing else writes into the backup tree
// meanwhile (a drain: worker thread only); holds the backup tree's guard for it, so that a restore in
// another process backs up nothing meanwhile.
class DrainRecords {
 public:
  DrainRecords();
  ~DrainRecords();
  DrainRecords(const DrainRecords&) = delete;
  DrainRecords& operator=(const DrainRecords&) = delete;

 private:
  BackupTreeGuard guard_;
};

// The same for the backup path target of source, where a file in the way is the copy of a file that a
// folder of the source replaced: that copy first goes into the versions of its own name (under a name
// of its own when no version is kept), then the folder is made. 0 or the platform's error code; made as
// for CreateBackupFolders.
DWORD MakeBackupFolders(const std::wstring& source, const std::wstring& target, bool* made = nullptr);

// Copies source to target and keeps HistoryCount older versions (N 0: none; N 1: version 0; N 2 or
// more: versions 1 to N - 1, version 1 the newest). The source is copied first to a temporary file
// beside target; only when that copy succeeded are the versions shifted and the copy moved into place,
// so a failed attempt leaves the backup tree as it was. The copy keeps the source's attributes and
// times. Only names that the record of the folder (version_record.h) gives to this file are rotated: a
// real file's copy, present or deleted, is never moved, replaced or deleted, and a version never takes
// its name. A backup folder of target's name (a folder the file replaced) and another file's version
// there move to names of their own first. Returns 0, kSourceChangedDuringCopy, or the platform's error
// code of the step that failed.
DWORD BackupFile(const std::wstring& source, const std::wstring& target);

// BackupFile's result when the source was written while it was being copied: the copy may hold part
// of each content, so it is dropped and the tree left as it was; the file is to be copied again.
// Bit 29 marks an application's own code, which no platform call returns.
constexpr DWORD kSourceChangedDuringCopy = 0x20000001;

// True for a result that no later attempt changes: the backup folder's file system refuses the name
// (a character or a length it does not take), so the file cannot be copied there at all.
bool IsRefusedName(DWORD code);

// The ANSI forms, for the tests and tools that hold ANSI paths; each converts and calls the wide
// one (BackupPathOf keeps its 260-byte buffer and walks a double-byte code page by character).
bool BackupPathOf(const char* folder, const char* source, char* target);
bool CreateBackupFolders(const char* path, bool* made = nullptr);
DWORD MakeBackupFolders(const char* source, const char* target, bool* made = nullptr);
DWORD BackupFile(const char* source, const char* target);
