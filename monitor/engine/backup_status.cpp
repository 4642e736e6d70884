#include "backup_status.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "backup_writer.h"
#include "catchup_schedule.h"
#include "look_knowledge.h"
#include "file_time.h"
#include "filters.h"
#include "last_attempts.h"
#include "locks.h"
#include "lost_changes_log.h"
#include "pending_list.h"
#include "stop_periods.h"
#include "unicode_text.h"
#include "watched_drives.h"
#include "wide_path.h"
#include "wildcard.h"

namespace {

void CopyRule(const cString& list, int32_t slot, std::wstring* rule) {
  if (slot >= 0 && slot < list.count) *rule = list.items[slot];
}

bool IsPending(const std::wstring& path) {
  PendingListLock lock;
  for (int32_t i = 0; i < PendingFiles.count; ++i) {
    const wchar_t* entry = PendingFiles.items[i];
    if (entry && entry[0] && SamePathIgnoringCase(entry, path)) return true;
  }
  return false;
}

// The filters' verdict as IsExcluded reaches it, with the entry that decided.
bool ExcludedByRule(const std::wstring& path, BackupStatusReport& report) {
  SharedLock held(FilterLock());
  if (IsInBackupTree(path)) {
    report.status = BackupStatus::kBackupTree;
    return true;
  }
  const FilterVerdict verdict = DecidingFilterRule(path.c_str());
  switch (verdict.rule) {
    case FilterRule::kExcludedFile:
      report.status = BackupStatus::kFilePattern;
      CopyRule(ExcludedFiles, verdict.slot, &report.rule);
      return true;
    case FilterRule::kExcludedType:
      report.status = BackupStatus::kFileType;
      CopyRule(ExcludedTypes, verdict.slot, &report.rule);
      return true;
    case FilterRule::kExcludedFolder:
      report.status = BackupStatus::kFolderNotWatched;
      CopyRule(ExcludedFolders, verdict.slot, &report.rule);
      return true;
    default:
      return false;
  }
}

// The path with its short names replaced by the long ones, as the watchers report it; as given when
// the system cannot tell.
std::wstring LongNameOf(const std::wstring& path) {
  const std::wstring plain = WidePath(path).ForPlatform();
  const DWORD chars = GetLongPathNameW(plain.c_str(), nullptr, 0);
  if (chars == 0) return path;
  std::vector<wchar_t> out(chars);
  const DWORD got = GetLongPathNameW(plain.c_str(), out.data(), chars);
  if (got == 0 || got >= chars) return path;
  std::wstring name(out.data(), got);
  // The long form named it: the prefix is no part of the user's path.
  if (plain != path && name.compare(0, 4, L"\\\\?\\") == 0) name.erase(0, 4);
  return name;
}

// The file's times and size, whether a span of Stop holds its last write, and what the last look saw.
bool FactsOf(const std::wstring& path, FileFacts* facts) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).ForPlatform().c_str(), GetFileExInfoStandard, &data)) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  facts->written = TicksOf(data.ftLastWriteTime);
  facts->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  facts->writtenWhileStopped = WrittenWhileStopped(facts->written, TicksOf(now));
  facts->look = LookKnowledgeOf(path, data.ftLastWriteTime, data.ftCreationTime, facts->size, TicksOf(now));
  return true;
}

}  // namespace

BackupStatusReport BackupStatusOf(const std::wstring& given, const NewestCopy& newest) {
  BackupStatusReport report;
  const std::wstring path = LongNameOf(given);
  const DWORD attributes = GetFileAttributesW(WidePath(path).ForPlatform().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    report.status = BackupStatus::kMissing;
    return report;
  }
  if (BackupRootPath.empty()) {
    report.status = BackupStatus::kNoBackupFolder;
    return report;
  }
  const bool onDrive = path.size() >= 2 && path[1] == L':' && path[0] < 0x80;
  const char letter = onDrive ? UpperChar(static_cast<char>(path[0])) : '\0';
  if (!onDrive || !std::strchr(WatchedLetters(), letter)) {
    const wchar_t root[] = {path[0], L':', L'\\', 0};
    report.status =
        onDrive && GetDriveTypeW(root) == DRIVE_REMOTE ? BackupStatus::kNetworkDrive : BackupStatus::kDriveNotWatched;
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') report.status = BackupStatus::kNetworkDrive;
    return report;
  }
  if (ExcludedByRule(path, report)) return report;
  if (!BackupPathOf(CurrentBackupFolder(), path, &report.copy)) {
    report.status = BackupStatus::kPathTooLong;
    return report;
  }
  if (const DWORD refused = UncopiableFileError(path)) {
    report.status = BackupStatus::kNameRefused;
    report.lastError = refused;
    return report;
  }
  if (IsPending(path)) {
    report.lastError = LastAttemptError(path);
    report.status = IsRefusedName(report.lastError) ? BackupStatus::kNameRefused : BackupStatus::kPending;
    return report;
  }
  FileFacts facts;
  if (!FactsOf(path, &facts)) {
    report.status = BackupStatus::kMissing;
    return report;
  }
  const CopyJudgement judged = JudgeAgainstCopy(facts, newest);
  if (newest.place != CopyPlace::kNone) {
    if (newest.place != CopyPlace::kToday) report.copy = newest.where;
    report.copiedAt = newest.madeAt;
  }
  switch (judged) {
    case CopyJudgement::kCurrentToday:
      report.status = BackupStatus::kBackedUp;
      break;
    case CopyJudgement::kCurrentEarlier:
      report.status = BackupStatus::kBackedUpEarlier;
      break;
    case CopyJudgement::kChangedInStop:
      report.status = BackupStatus::kChangedInStop;
      report.changedAt = FileTimeOf(facts.written);
      break;
    case CopyJudgement::kAwaitingLook:
      report.status = BackupStatus::kAwaitingLook;
      report.scanMinutes = ScanMinutes;
      break;
    case CopyJudgement::kCopyOutdated:
      report.status = BackupStatus::kCopyOutdated;
      break;
    case CopyJudgement::kNoCopy:
      report.status = BackupStatus::kNotBackedUpYet;
      break;
  }
  return report;
}

BackupStatusReport BackupStatusOf(const std::wstring& path) {
  NewestCopy newest;
  std::wstring copy;
  WIN32_FILE_ATTRIBUTE_DATA found;
  if (BackupPathOf(CurrentBackupFolder(), LongNameOf(path), &copy) &&
      GetFileAttributesExW(WidePath(copy).ForPlatform().c_str(), GetFileExInfoStandard, &found) &&
      !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    newest.place = CopyPlace::kToday;
    newest.where = copy;
    newest.written = TicksOf(found.ftLastWriteTime);
    newest.size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    newest.madeAt = found.ftCreationTime;
  }
  return BackupStatusOf(path, newest);
}

BackupStatusReport BackupStatusOf(const char* path) { return BackupStatusOf(WideFromAnsi(path)); }
