#include "current_status.h"

#include "backup_health.h"
#include "catchup_runner.h"
#include "engine.h"
#include "full_backup_run.h"
#include "pending_list.h"
#include "worker.h"

int PendingCount() {
  PendingListLock lock;
  return PendingFiles.Waiting(PendingFiles.count);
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
  // "Back up everything now" counts its whole run, of which a drain copies one batch.
  const FullBackupState all = CurrentFullBackup();
  if (all.phase == FullBackupPhase::kCopying) {
    facts.drainDone = static_cast<int32_t>(all.copied);
    facts.drainTotal = static_cast<int32_t>(all.files);
  }
  facts.countingAll = all.phase == FullBackupPhase::kCounting;
  facts.countedAll = all.met;
  facts.archiving = WorkerJobRunning();
  return facts;
}
