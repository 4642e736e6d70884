// The backup writer's temporary files that an interrupted copy left in the backup tree (the process was
// killed or the power went during a copy), removed at the next start.
#pragma once

#include <string>

// True for a name the writer gives its temporary files: "cv~", four hexadecimal digits in upper case,
// and ".tmp" (a copy being made) or ".old" (a dropped version on its way out).
bool IsWriterTemporaryName(const std::wstring& name);

// The source file whose backup copy would have the name path below the backup folder folder: the
// drive letter of the first folder below it and the rest ("T:\B\S\x\y.txt" -> "S:\x\y.txt"), into
// out; false when path lies in no drive folder of folder.
bool SourceOfBackupPath(const std::wstring& folder, const std::wstring& path, std::wstring* out);

// Removes the writer's temporary files below folder (the backup folder or one of its dated folders):
// only inside its drive folders (a single letter), only names of IsWriterTemporaryName, and never one
// that is the copy of a source file that exists (a user's file that happens to have such a name).
// Stops before the next folder once stop() returns true. Returns how many it removed.
// Requires: nothing writes into the tree meanwhile (no drain, no compression).
int RemoveLeftoverCopies(const std::wstring& folder, bool (*stop)());

// RemoveLeftoverCopies for the backup folder (BackupRootPath) and every dated folder beside it; nothing
// without a usable backup folder. The worker, before its first wait.
int RemoveLeftoverCopiesOfBackupTree(bool (*stop)());
