#include "backup_words.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "backup_health.h"
#include "resource_ids.h"
#include "engine.h"
#include "local_time.h"
#include "user_text.h"
#include "window.h"
#include "worker.h"

namespace {

UINT StatusTextId(BackupStatus status) {
  switch (status) {
    case BackupStatus::kBackedUp:
      return IDS_STATUS_BACKED_UP;
    case BackupStatus::kBackedUpEarlier:
      return IDS_STATUS_BACKED_UP_EARLIER;
    case BackupStatus::kCopyOutdated:
      return IDS_STATUS_COPY_OUTDATED;
    case BackupStatus::kChangedInStop:
      return IDS_STATUS_CHANGED_IN_STOP;
    case BackupStatus::kAwaitingLook:
      return IDS_STATUS_AWAITING_START;
    case BackupStatus::kPending:
      return IDS_STATUS_PENDING;
    case BackupStatus::kNotBackedUpYet:
      return IDS_STATUS_NOT_BACKED_UP_YET;
    case BackupStatus::kMissing:
      return IDS_STATUS_MISSING;
    case BackupStatus::kNoBackupFolder:
      return IDS_STATUS_NO_BACKUP_FOLDER;
    case BackupStatus::kDriveNotWatched:
      return IDS_STATUS_DRIVE_NOT_WATCHED;
    case BackupStatus::kNetworkDrive:
      return IDS_STATUS_NETWORK_DRIVE;
    case BackupStatus::kBackupTree:
      return IDS_STATUS_BACKUP_TREE;
    case BackupStatus::kFolderNotWatched:
      return IDS_STATUS_FOLDER_NOT_WATCHED;
    case BackupStatus::kFileType:
      return IDS_STATUS_FILE_TYPE;
    case BackupStatus::kFilePattern:
      return IDS_STATUS_FILE_PATTERN;
    case BackupStatus::kPathTooLong:
      return IDS_STATUS_PATH_TOO_LONG;
    case BackupStatus::kNameRefused:
      return IDS_STATUS_NAME_REFUSED;
  }
  return 0;
}

// The moment of a copy, local time, as the language writes it to the minute; "?" when it has none.
std::string LocalMinutes(const FILETIME& utc, int languageOffset) {
  SYSTEMTIME t{};
  if (!LocalTimeOf(utc, &t)) return "?";
  return MomentText(t, LanguageText(IDS_MOMENT_MINUTES, languageOffset));
}

// The system's text for code without its line end; the number when the system has none.
std::string SystemText(DWORD code) {
  char text[160] = "";
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                      nullptr)) {
    std::snprintf(text, sizeof text, "%lu", code);
  }
  for (size_t n = std::strlen(text); n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n'); --n) text[n - 1] = 0;
  return text;
}

UINT AdviceTextId(DWORD code) {
  if (IsUnreachableFolder(code)) return IDS_ADVICE_FOLDER_UNREACHABLE;
  if (IsDiskFull(code)) return IDS_ADVICE_DISK_FULL;
  if (code == ERROR_FILENAME_EXCED_RANGE) return IDS_ADVICE_PATH_TOO_LONG;
  return IDS_ADVICE_TRY_AGAIN;
}

bool Known(const FILETIME& moment) { return moment.dwLowDateTime != 0 || moment.dwHighDateTime != 0; }

}  // namespace

std::wstring DescribeBackupStatus(const BackupStatusReport& r, int languageOffset) {
  UINT id = r.status == BackupStatus::kPending && r.lastError ? IDS_STATUS_PENDING_FAILED : StatusTextId(r.status);
  if (r.status == BackupStatus::kAwaitingLook && r.scanMinutes > 0) id = IDS_STATUS_AWAITING_SCAN;
  if (r.status == BackupStatus::kCopyOutdated && !Known(r.copiedAt)) id = IDS_STATUS_COPY_OUTDATED_AT;
  if (id == 0) return std::wstring();
  const std::string format = LanguageText(id, languageOffset);
  char out[1024];
  switch (r.status) {
    case BackupStatus::kBackedUp:
      std::snprintf(out, sizeof out, format.c_str(), LocalMinutes(r.copiedAt, languageOffset).c_str(), kValueMarkText);
      return WithValues(out, {r.copy});
    case BackupStatus::kBackedUpEarlier:
      std::snprintf(out, sizeof out, format.c_str(), kValueMarkText);
      return WithValues(out, {r.copy});
    case BackupStatus::kCopyOutdated:
      if (Known(r.copiedAt))
        std::snprintf(out, sizeof out, format.c_str(), LocalMinutes(r.copiedAt, languageOffset).c_str(),
                      kValueMarkText);
      else
        std::snprintf(out, sizeof out, format.c_str(), kValueMarkText);
      return WithValues(out, {r.copy});
    case BackupStatus::kChangedInStop:
      std::snprintf(out, sizeof out, format.c_str(), LocalMinutes(r.changedAt, languageOffset).c_str());
      return WithValues(out, {});
    case BackupStatus::kAwaitingLook:
      if (r.scanMinutes > 0)
        std::snprintf(out, sizeof out, format.c_str(), static_cast<int>(r.scanMinutes));
      else
        std::snprintf(out, sizeof out, "%s", format.c_str());
      return WithValues(out, {});
    case BackupStatus::kPending:
    case BackupStatus::kNameRefused:
      if (r.lastError)
        std::snprintf(out, sizeof out, format.c_str(), SystemText(r.lastError).c_str());
      else
        std::snprintf(out, sizeof out, "%s", format.c_str());
      return WithValues(out, {});
    case BackupStatus::kFolderNotWatched:
    case BackupStatus::kFileType:
    case BackupStatus::kFilePattern:
      std::snprintf(out, sizeof out, format.c_str(), kValueMarkText);
      return WithValues(out, {r.rule});
    default:
      return WithValues(format, {});
  }
}

void FormatBackupErrorText(DWORD code, const char* systemText, const char* file, const char* folder, int languageOffset,
                           char* out, size_t outBytes) {
  std::snprintf(out, outBytes, LanguageText(IDS_BACKUP_ERROR, languageOffset).c_str(), systemText, file, folder,
                LanguageText(AdviceTextId(code), languageOffset).c_str());
}

void GiveEngineItsWords() {
  SetBackupErrorWords(
      [](DWORD code, const char* systemText, const char* file, const char* folder, char* out, size_t outBytes) {
        FormatBackupErrorText(code, systemText, file, folder, LanguageOffset, out, outBytes);
      });
}
