// Applying the settings: the one place where the configuration reaches the shared globals.
#include "settings.h"

#include <cstdlib>

#include "backup_folder.h"
#include "catchup_schedule.h"
#include "engine.h"
#include "filters.h"
#include "locks.h"
#include "wake_schedule.h"

namespace {

void Fill(cString& list, const std::vector<std::wstring>& entries) {
  for (const std::wstring& entry : entries) list.Add(entry);
}

}  // namespace

void ApplySettings(const Settings& settings) {
  if (!settings.refusedFolder.empty()) Seam<BackupFolderNotice>::Get().Show(settings.refusedFolder.c_str());
  HistoryCount = settings.historyCount;
  SetWakePeriods(settings.retryMs, settings.retryMs);
  DatedFolders = settings.datedFolders ? 1 : 0;
  CompressOld = settings.compressOld ? 1 : 0;

  {
    ExclusiveLock held(FilterLock());
    std::free(BackupRoot);
    ExcludedFolders.Clear();
    IncludedFolders.Clear();
    ExcludedTypes.Clear();
    ExcludedFiles.Clear();
    IncludedFiles.Clear();
    SetCurrentBackupFolder(settings.backupFolder.c_str());
    BackupRoot = HeapCopy(settings.backupFolder.c_str());
    // Its entry upper-cases BackupRoot itself. Every dated folder beside it is kept out by the same
    // entry (a prefix without a folder boundary) and by IsInBackupTree.
    if (BackupRoot && BackupRoot[0] != 0) ExcludedFolders.Add(BackupRoot);
    Fill(ExcludedFolders, settings.excludedFolders);
    Fill(IncludedFolders, settings.includedFolders);
    Fill(ExcludedTypes, settings.excludedTypes);
    Fill(ExcludedFiles, settings.excludedFiles);
    Fill(IncludedFiles, settings.includedFiles);
  }

  ScanMinutes = settings.scanMinutes;
}
