#include "current_status.h"

#include "backup_health.h"
#include "catchup_runner.h"
#include "engine.h"
#include "pending_list.h"
#include "worker.h"

int PendingCount() {
  PendingListLock lock;
  int n = 0;
  for (int32_t i = 0; i < PendingFiles.count; ++i)
    if (PendingFiles.items[i] && PendingFiles.items[i][0]) ++n;
  return n;
}

StatusFacts CurrentStatus() {
  StatusFacts facts;
  facts.mode = Mode;
  const BackupHealth health = CurrentBackupHealth();
  facts.failure = health.failure;
  facts.unreachable = health.unreachable;
  facts.folder = health.folder;
  facts.lastCopy = health.lastCopy;
  facts.pending = PendingCount();
  GetLocalTime(&facts.today);
  char letter = 0;
  uint64_t checked = 0;
  if (CatchUpStatus(&letter, &checked)) {
    facts.scanning = letter;
    facts.scanned = checked;
  }
  int32_t done = 0, total = 0;
  if (DrainProgress(&done, &total)) {
    facts.drainDone = done;
    facts.drainTotal = total;
  }
  facts.archiving = WorkerJobRunning();
  return facts;
}
