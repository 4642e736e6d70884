#include "quiet_timer.h"

#include "catchup_schedule.h"
#include "compression.h"
#include "engine.h"

void QuietTick() {
  // Test and reset are two steps: a 2 that a watcher stores in between announces a file that the
  // worker woken here drains anyway.
  if (QuietCountdown == 1) {
    DailyCompressionCheck();
    SetEvent(WorkerWake);
    QuietCountdown = 0;
  }
  if (QuietCountdown == 2) QuietCountdown = 1;
  CatchUpTick(GetTickCount64());
}
