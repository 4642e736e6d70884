// Taking a stored version back out of the backup tree: to its original path, to another file, or to a
// temporary copy that the shell opens. Paths of any length and name.
#pragma once

#include <string>

#include "version_list.h"

// Writes the version to target, keeping the version's last-write time. The version goes to a
// temporary file beside target first, so a failure leaves target as it was. False on any failure.
bool WriteVersionTo(const StoredVersion& version, const std::wstring& target, ArchiveReader& archives);

// Puts the version back at original. A file there whose content the current backup copy does not
// already hold is first backed up through the writer (with the pending list held), so that a restore
// never loses the state it replaces. False when the version could not be written (or the file there
// could not be backed up first); the file at original is then untouched. Missing folders on the way
// to original are made.
bool RestoreVersion(const StoredVersion& version, const std::wstring& original, ArchiveReader& archives);

// A copy of the version in the temporary folder ("Corvana" below it, under the file's own name), for
// the shell to open. False when it could not be written.
bool TemporaryCopyOf(const StoredVersion& version, const std::wstring& original, ArchiveReader& archives,
                     std::wstring& path);
