#include "wake_schedule.h"

#include <atomic>
#include <cstdint>

#include "engine.h"
#include "pending_list.h"

namespace {

std::atomic<DWORD> retryMs{kRetryMs};
std::atomic<DWORD> longestWaitMs{kLongestWaitMs};

// Tick count of the oldest entry queued since the last wake, with bit 32 set; 0 when none was.
std::atomic<uint64_t> oldestQueued{0};
constexpr uint64_t kQueuedMark = uint64_t{1} << 32;

DWORD lastWake = 0;  // GUI thread

// Tick counts wrap after 49 days: differences of unsigned values stay right across the wrap.
bool Elapsed(DWORD since, DWORD now, DWORD period) { return now - since >= period; }

}  // namespace

void SetWakePeriods(DWORD retry, DWORD longestWait) {
  retryMs = retry ? retry : kRetryMs;
  longestWaitMs = longestWait ? longestWait : kLongestWaitMs;
}

void NoteNewlyQueued(DWORD now) {
  uint64_t none = 0;
  oldestQueued.compare_exchange_strong(none, kQueuedMark | now);
}

bool WakeOverdue(DWORD now) {
  const uint64_t oldest = oldestQueued.load();
  if (oldest != 0 && Elapsed(static_cast<DWORD>(oldest), now, longestWaitMs)) return true;
  return Elapsed(lastWake, now, retryMs) && AnyPending();
}

void NoteWorkerWoken(DWORD now) {
  lastWake = now;
  oldestQueued = 0;
}

void WakeSoonIfPending() {
  int8_t quiet = 0;
  if (AnyPending()) QuietCountdown.compare_exchange_strong(quiet, 2);
}

bool AnyPending() {
  PendingListLock lock;
  for (int32_t i = 0; i < PendingFiles.count; ++i) {
    const wchar_t* entry = PendingFiles.items[i];
    if (entry && entry[0]) return true;
  }
  return false;
}
