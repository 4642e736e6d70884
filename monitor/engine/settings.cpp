// Applying the settings: the one place where the configuration reaches the shared globals.
#include "settings.h"

#include <cstdlib>

#include "backup_folder.h"
#include "catchup_schedule.h"
#include "engine.h"
#include "filters.h"
#include "locks.h"
#include "unicode_text.h"
#include "wake_schedule.h"
#include "wildcard.h"

namespace {

void Fill(cString& list, const std::vector<std::wstring>& entries) {
  for (const std::wstring& entry : entries) list.Add(entry);
}

}  // namespace

void ApplySettings(const Settings& settings) {
  if (!settings.refusedFolder.empty()) Seam<BackupFolderNotice>::Get().Show(settings.refusedFolder);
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
    SetCurrentBackupFolder(settings.backupFolder);
    BackupRootPath = UpperPathOf(settings.backupFolder);
    // Every dated folder beside it is kept out by the same entry (a prefix without a folder boundary)
    // and by IsInBackupTree.
    if (!BackupRootPath.empty()) ExcludedFolders.Add(BackupRootPath);
    // The compression's library still takes the code page's form ('?' for what it lacks).
    std::string ansiRoot;
    AnsiFromWide(BackupRootPath, &ansiRoot);
    BackupRoot = HeapCopy(ansiRoot.c_str());
    Fill(ExcludedFolders, settings.excludedFolders);
    Fill(IncludedFolders, settings.includedFolders);
    Fill(ExcludedTypes, settings.excludedTypes);
    Fill(ExcludedFiles, settings.excludedFiles);
    Fill(IncludedFiles, settings.includedFiles);
  }

  ScanMinutes = settings.scanMinutes;
}
