#include "backup_status.h"

#include <cstring>
#include <string>

#include "backup_writer.h"
#include "filters.h"
#include "last_attempts.h"
#include "locks.h"
#include "long_name.h"
#include "pending_list.h"
#include "unicode_text.h"
#include "wide_path.h"
#include "watched_drives.h"
#include "wildcard.h"

namespace {

void CopyRule(const cString& list, int32_t slot, char* rule) {
  std::string ansi;
  if (slot >= 0 && slot < list.count) {
    AnsiFromWide(list.items[slot], &ansi);  // merge: wide
    lstrcpynA(rule, ansi.c_str(), kPathBytes);
  }
}

bool IsPending(const char* given) {
  const std::wstring path = WideFromAnsi(given);  // merge: wide
  PendingListLock lock;
  for (int32_t i = 0; i < PendingFiles.count; ++i) {
    const wchar_t* entry = PendingFiles.items[i];
    if (entry && entry[0] && SamePathIgnoringCase(entry, path)) return true;
  }
  return false;
}

// The filters' verdict as IsExcluded reaches it, with the entry that decided.
bool ExcludedByRule(const char* path, BackupStatusReport& report) {
  SharedLock held(FilterLock());
  if (IsInBackupTree(path)) {
    report.status = BackupStatus::kBackupTree;
    return true;
  }
  const FilterVerdict verdict = DecidingFilterRule(path);
  switch (verdict.rule) {
    case FilterRule::kExcludedFile:
      report.status = BackupStatus::kFilePattern;
      CopyRule(ExcludedFiles, verdict.slot, report.rule);
      return true;
    case FilterRule::kExcludedType:
      report.status = BackupStatus::kFileType;
      CopyRule(ExcludedTypes, verdict.slot, report.rule);
      return true;
    case FilterRule::kExcludedFolder:
      report.status = BackupStatus::kFolderNotWatched;
      CopyRule(ExcludedFolders, verdict.slot, report.rule);
      return true;
    default:
      return false;
  }
}

}  // namespace

BackupStatusReport BackupStatusOf(const char* given) {
  BackupStatusReport report;
  char path[kPathBytes];
  lstrcpynA(path, given, sizeof path);
  // The system's default character stands where the code page had no character for the name's.
  if (std::strchr(path, '?')) {
    report.status = BackupStatus::kNameNotAnsi;
    return report;
  }
  MakeLongName(path);
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    report.status = BackupStatus::kMissing;
    return report;
  }
  if (!BackupRoot || BackupRoot[0] == 0) {
    report.status = BackupStatus::kNoBackupFolder;
    return report;
  }
  const char letter = UpperChar(path[0]);
  if (path[1] != ':' || !std::strchr(WatchedLetters(), letter)) {
    const char root[] = {path[0], ':', '\\', 0};
    report.status = path[1] == ':' && GetDriveTypeA(root) == DRIVE_REMOTE ? BackupStatus::kNetworkDrive
                                                                          : BackupStatus::kDriveNotWatched;
    if (path[0] == '\\' && path[1] == '\\') report.status = BackupStatus::kNetworkDrive;
    return report;
  }
  if (ExcludedByRule(path, report)) return report;
  char folder[kPathBytes];
  GetCurrentBackupFolder(folder, sizeof folder);
  if (!BackupPathOf(folder, path, report.copy)) {
    report.status = BackupStatus::kPathTooLong;
    return report;
  }
  if (IsPending(path)) {
    report.status = BackupStatus::kPending;
    report.lastError = LastAttemptError(path);
    return report;
  }
  WIN32_FILE_ATTRIBUTE_DATA copy;
  if (GetFileAttributesExA(report.copy, GetFileExInfoStandard, &copy)) {
    report.status = BackupStatus::kBackedUp;
    report.copiedAt = copy.ftCreationTime;
    return report;
  }
  report.status = BackupStatus::kNotBackedUpYet;
  return report;
}
