#include "quiet_timer.h"

#include "catchup_schedule.h"
#include "compression.h"
#include "engine.h"
#include "wake_schedule.h"

void QuietTick() { QuietTickAt(GetTickCount()); }

void QuietTickAt(DWORD now) {
  // Test and reset are two steps: a 2 that a watcher stores in between announces a file that the
  // worker woken here drains anyway.
  bool wake = false;
  if (QuietCountdown == 1) {
    wake = true;
    QuietCountdown = 0;
  } else if (Mode == kModeActive && WakeOverdue(now)) {
    wake = true;
  }
  if (wake) {
    DailyCompressionCheck();
    SetEvent(WorkerWake);
    NoteWorkerWoken(now);
  }
  if (QuietCountdown == 2) QuietCountdown = 1;
  CatchUpTick(GetTickCount64());
}
