// Every stored version of one file: its current backup copy, the numbered versions beside it, the
// copies in the dated folders and the members of that name in the daily archives. Plain functions
// over the backup tree; the archives are read through an ArchiveReader. Paths of any length and name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zip_members.h"

enum class VersionPlace { kCurrent, kNumbered, kDated, kArchived };

struct StoredVersion {
  VersionPlace place = VersionPlace::kCurrent;
  std::wstring file;   // the copy; for kArchived the archive
  std::string member;  // kArchived: the member's name as stored (OEM, or UTF-8 with bit 11)
  int64_t row = -1;    // kArchived: the member's row in the archive, or -1 when the listing gave none
  std::wstring dated;  // kDated: the dated folder's name
  int number = -1;     // the version number of a numbered name (in any place), or -1
  FILETIME written{};  // last-write time, UTC
  uint64_t size = 0;
  bool readable = true;  // false: the archive could not be read; nothing can be taken from it
};

// The last part of path: the name after its last "\", or path itself without one.
std::wstring FileNameOf(const std::wstring& path);

// The path of original below a backup folder, "C\dir\file" (drive letter, path below the root). False
// for a path that is not a full path on a drive.
bool RelativeBackupPath(const std::wstring& original, std::wstring& relative);

// The original path of a file chosen in the backup tree below backupRoot or one of its dated folders
// ("T:\BACKUP\C\dir\file" or "T:\BACKUP1222\C\dir\file" give "C:\dir\file"). False for a path outside.
bool OriginalPathOf(const std::wstring& backupRoot, const std::wstring& backupPath, std::wstring& original);

// The versions of original kept below backupRoot, its dated folders and its daily archives, newest
// first: the backup copy, its numbered versions by number, then the dated folders' copies and the
// archives' members by their last-write times. A name that looks like a version but is the copy of a real file of that
// name is left out. An archive that cannot be read gives one unreadable row (or marks the rows found before the
// damage).
std::vector<StoredVersion> FindVersions(const std::wstring& backupRoot, const std::wstring& original,
                                        ArchiveReader& archives);
