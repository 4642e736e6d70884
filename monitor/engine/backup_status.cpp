#include "backup_status.h"

#include <cstdio>
#include <cstring>

#include "backup_writer.h"
#include "filters.h"
#include "last_attempts.h"
#include "local_time.h"
#include "locks.h"
#include "long_name.h"
#include "pending_list.h"
#include "watched_drives.h"
#include "wildcard.h"

namespace {

void CopyRule(const cString& list, int32_t slot, char* rule) {
  if (slot >= 0 && slot < list.count) lstrcpynA(rule, list.items[slot], kPathBytes);
}

bool IsPending(const char* path) {
  PendingListLock lock;
  for (int32_t i = 0; i < PendingFiles.count; ++i) {
    const char* entry = PendingFiles.items[i];
    if (entry && entry[0] && lstrcmpiA(entry, path) == 0) return true;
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

namespace {

// "22.12.2026 10:42" or "2026-12-22 10:42", local time.
void LocalTimeText(const FILETIME& utc, bool english, char* out, size_t outBytes) {
  SYSTEMTIME t{};
  if (!LocalTimeOf(utc, &t)) {
    std::snprintf(out, outBytes, "?");
    return;
  }
  FixedMomentText(t, !english, false, out, outBytes);
}

}  // namespace

void DescribeBackupStatus(const BackupStatusReport& r, int languageOffset, char* out, int outBytes) {
  const bool en = languageOffset != 0;
  const size_t size = static_cast<size_t>(outBytes);
  char when[32];
  char error[160] = "";
  switch (r.status) {
    case BackupStatus::kBackedUp:
      LocalTimeText(r.copiedAt, en, when, sizeof when);
      std::snprintf(out, size, en ? "Backed up on %s to %s." : "Gesichert am %s nach %s.", when, r.copy);
      return;
    case BackupStatus::kPending:
      if (r.lastError == 0) {
        std::snprintf(out, size,
                      en ? "Waiting to be backed up (it changed a moment ago)."
                         : "Wartet auf die Sicherung (sie wurde eben ge\xE4ndert).");
        return;
      }
      if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, r.lastError, 0, error,
                          sizeof error, nullptr)) {
        std::snprintf(error, sizeof error, "%lu", r.lastError);
      }
      // The system's text ends with a line break.
      for (size_t n = std::strlen(error); n > 0 && (error[n - 1] == '\r' || error[n - 1] == '\n'); --n) {
        error[n - 1] = 0;
      }
      std::snprintf(out, size,
                    en ? "Waiting to be backed up; the last attempt failed: %s It is tried again in a few minutes."
                       : "Wartet auf die Sicherung; der letzte Versuch schlug fehl: %s Sie wird in wenigen Minuten "
                         "wieder versucht.",
                    error);
      return;
    case BackupStatus::kNotBackedUpYet:
      std::snprintf(out, size,
                    en ? "Not backed up yet: it has not changed since the monitor watches it. It is "
                         "copied at its next change."
                       : "Noch nicht gesichert: sie wurde nicht ge\xE4ndert, seit der Monitor sie "
                         "beobachtet. Sie wird bei der n\xE4"
                         "chsten \xC4nderung kopiert.");
      return;
    case BackupStatus::kMissing:
      std::snprintf(out, size, en ? "There is no such file." : "Diese Datei gibt es nicht.");
      return;
    case BackupStatus::kNoBackupFolder:
      std::snprintf(out, size,
                    en ? "Not backed up: no usable backup folder is set."
                       : "Nicht gesichert: kein "
                         "brauchbarer Sicherungsordner "
                         "eingestellt.");
      return;
    case BackupStatus::kDriveNotWatched:
      std::snprintf(out, size,
                    en ? "Not backed up: its drive is not watched (Drives page of the settings)."
                       : "Nicht gesichert: ihr Laufwerk wird nicht beobachtet (Seite Laufwerke der "
                         "Einstellungen).");
      return;
    case BackupStatus::kNetworkDrive:
      std::snprintf(out, size,
                    en ? "Not backed up: network drives are never watched."
                       : "Nicht gesichert: Netzlaufwerke werden nie beobachtet.");
      return;
    case BackupStatus::kBackupTree:
      std::snprintf(out, size,
                    en ? "Not backed up: it lies in the backup folder itself."
                       : "Nicht gesichert: sie liegt im Sicherungsordner selbst.");
      return;
    case BackupStatus::kFolderNotWatched:
      std::snprintf(out, size,
                    en ? "Not backed up: the folder %s is not watched (Folder page of the settings)."
                       : "Nicht gesichert: der Ordner %s wird nicht beobachtet (Seite Ordner der "
                         "Einstellungen).",
                    r.rule);
      return;
    case BackupStatus::kFileType:
      std::snprintf(out, size,
                    en ? "Not backed up: files of type %s are left out (Files page of the settings)."
                       : "Nicht gesichert: Dateien vom Typ %s werden ausgelassen (Seite Dateien der "
                         "Einstellungen).",
                    r.rule);
      return;
    case BackupStatus::kFilePattern:
      std::snprintf(out, size,
                    en ? "Not backed up: the file pattern %s leaves it out (Files page of the settings)."
                       : "Nicht gesichert: das Dateimuster %s l\xE4sst sie aus (Seite Dateien der "
                         "Einstellungen).",
                    r.rule);
      return;
    case BackupStatus::kNameNotAnsi:
      std::snprintf(out, size,
                    en ? "Not backed up: its name holds characters this system's code page cannot show."
                       : "Nicht gesichert: ihr Name enth\xE4lt Zeichen, die die Codepage dieses "
                         "Systems nicht darstellen kann.");
      return;
    case BackupStatus::kPathTooLong:
      std::snprintf(out, size,
                    en ? "Not backed up: its path would be too long in the backup folder."
                       : "Nicht gesichert: ihr Pfad w\xE4re im Sicherungsordner zu lang.");
      return;
  }
  out[0] = 0;
}
