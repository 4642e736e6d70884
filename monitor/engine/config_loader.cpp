// Applying the configuration: filters, the pending entries that still qualify, the watchers.
#include "config_reader.h"
#include "engine.h"
#include "file_list_log.h"
#include "pending_list.h"
#include "watched_drives.h"
#include "watcher.h"

namespace {

// Entries queued before a reload stay pending when the new filters would still queue them.
// Requires: the list is held (at start there is no worker yet), and no watcher runs.
void DropUnqueueableEntries() {
  PendingListLock lock;
  for (int32_t i = 0; i < PendingFiles.count; ++i) {
    const wchar_t* entry = PendingFiles.items[i];
    if (entry && entry[0] != 0 && !IsQueueable(entry)) BlankEntry(PendingFiles, i);
  }
}

}  // namespace

void LoadConfiguration() {
  StopWatchers();  // at a reload the watchers have already been ended
  char disks[kConfigValueBytes];
  ReadConfiguration(disks);
  DropUnqueueableEntries();
  NotePendingListChanged();  // the new filters may let other entries be saved
  StartWatchers(disks);
}
