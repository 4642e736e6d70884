#include "stop_periods.h"

#include <windows.h>

#include <vector>

#include "engine.h"
#include "locks.h"

namespace {

struct StopSpan {
  uint64_t from = 0;
  uint64_t to = 0;  // 0 while the span is open
};

// A run of a few days switches the mode a few times; the oldest spans go first past this many.
constexpr size_t kMaxSpans = 64;

SRWLOCK spansLock = SRWLOCK_INIT;

std::vector<StopSpan>& Spans() {
  static std::vector<StopSpan> spans;
  return spans;
}

}  // namespace

void NoteModeForStopPeriods(int32_t previous, int32_t mode, uint64_t nowTicks) {
  if (previous == mode) return;
  ExclusiveLock held(spansLock);
  std::vector<StopSpan>& spans = Spans();
  if (mode == kModeStop) {
    if (spans.size() == kMaxSpans) spans.erase(spans.begin());
    spans.push_back({nowTicks, 0});
  } else if (previous == kModeStop && !spans.empty() && spans.back().to == 0) {
    spans.back().to = nowTicks;
  }
}

bool WrittenWhileStopped(uint64_t writtenTicks, uint64_t nowTicks) {
  ExclusiveLock held(spansLock);
  for (const StopSpan& span : Spans()) {
    const uint64_t to = span.to ? span.to : nowTicks;
    if (writtenTicks >= span.from && writtenTicks <= to) return true;
  }
  return false;
}

void ForgetStopPeriods() {
  ExclusiveLock held(spansLock);
  Spans().clear();
}
