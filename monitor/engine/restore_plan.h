// What a folder (or a whole drive) held at a chosen moment, as far as the backup keeps it: for each
// file below the folder, every stored version found in one walk of the backup tree, of each dated
// folder and of each daily archive; then, for a moment, the newest version of each file at or before
// it. The rules of which name is a version of which file are the writer's (version_names.h,
// version_record.h), as the versions window applies them to one file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "restore_names.h"
#include "zip_exports.h"

// The daily archives as a restore reads them: listed once each, rows extracted by index. Tests put a
// fake in its place; the shell's holds zip.dll for the whole restore.
class RestoreArchives {
 public:
  virtual ~RestoreArchives() = default;
  // Calls each for every member in directory order until it returns false; true when the whole
  // archive could be read.
  virtual bool List(const std::wstring& archive, const std::function<bool(const ZipMemberInfo&)>& each) = 0;
  // The member of row (ZipMemberInfo::index) to target with the member's time; target untouched on
  // failure. 0 (kZipOk) or the library's status.
  virtual int ExtractRow(const std::wstring& archive, uint32_t row, const std::wstring& target) = 0;
  // Many rows of one archive, in order, the archive opened once: sets each row's status (as ExtractRow
  // returns it) and calls done after each; done returning false leaves the rest untouched with
  // kZipStopped. This default takes them one by one.
  struct Row {
    uint32_t row = 0;
    std::wstring target;
    int status = kZipStopped;
  };
  virtual void ExtractRows(const std::wstring& archive, std::vector<Row>& rows,
                           const std::function<bool(size_t index)>& done);
};

enum class RestorePlace { kCurrent, kNumbered, kDated, kArchived };

struct RestoreSource {
  RestorePlace place = RestorePlace::kCurrent;
  std::wstring file;   // the copy; for kArchived the archive
  uint32_t row = 0;    // kArchived: the member's row
  std::wstring dated;  // kDated: the dated folder's name
  int number = -1;     // the version number of a numbered name, or -1
  FILETIME written{};  // the content's last-write time, UTC
  uint64_t size = 0;
};

struct RestoreFile {
  std::wstring relative;  // below the chosen folder, '\' between parts
  std::vector<RestoreSource> sources;
};

// A name found on the way that the restore will not take: where (the archive or the folder) and why.
struct RefusedName {
  std::wstring where;
  std::wstring name;
  NameRefusal why = NameRefusal::kNone;
};

struct RestoreCatalog {
  std::wstring folder;             // the chosen folder, "W:\Docs" or "W:\" for a drive
  std::vector<RestoreFile> files;  // in path order, case ignored
  std::vector<RefusedName> refused;
  std::vector<std::wstring> unreadable;  // archives that could not be read to their end
};

// How many numbers the versions of a file are looked for under (the versions window's rule: the
// writer keeps fewer than 99, and the first ten are always looked for).
int RestoreVersionsLooked(int historyCount);

// "W\Docs" for "W:\Docs", "W" for "W:\" or "W:"; false for a folder that is not on a drive.
bool BackupRelativeOfFolder(const std::wstring& folder, std::wstring* relative);

// True when path is backupRoot, one of its dated folders, or inside one: no restore writes there, where
// its files would pass for backup copies.
bool InsideBackupTree(const std::wstring& backupRoot, const std::wstring& path);

// Walks backupRoot (no trailing backslash), its dated folders and its archives once for folder.
// source files (the originals, when present) decide, as in the versions window, that a version-like
// name is a real file's own copy. False (catalog empty) for a folder not on a drive or no root.
bool BuildRestoreCatalog(const std::wstring& backupRoot, const std::wstring& folder, int versionsLooked,
                         RestoreArchives& archives, RestoreCatalog* catalog);

// The moments at which a version of some file there was written, newest first, each once.
std::vector<FILETIME> RestoreMoments(const RestoreCatalog& catalog);

struct PlannedFile {
  std::wstring relative;
  RestoreSource source;
};

struct RestorePlan {
  std::wstring folder;
  std::vector<PlannedFile> files;
  uint64_t bytes = 0;
};

// The version of each file to take for moment at: the newest written at or before it (on equal times the
// current copy, then a numbered version, a dated folder's, an archive's). Without a moment, the newest
// copy (the live tree's, a dated folder's or an archived one) rather than a numbered version, since a
// version restored earlier is still the newest state; a file with numbered versions alone, the newest.
// Files with nothing that old are left out.
RestorePlan PlanRestore(const RestoreCatalog& catalog, const FILETIME* at);
