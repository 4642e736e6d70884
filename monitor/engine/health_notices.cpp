#include "health_notices.h"

#include "file_time.h"

namespace {

bool IsZero(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }

int64_t SecondsBetween(const FILETIME& from, const FILETIME& to) {
  return (static_cast<int64_t>(TicksOf(to)) - static_cast<int64_t>(TicksOf(from))) /
         static_cast<int64_t>(kTicksPerSecond);
}

}  // namespace

NoticeCause HealthNotices::Next(const HealthFacts& facts) {
  const FILETIME& since = IsZero(facts.lastCopy) ? facts.watchingSince : facts.lastCopy;
  bool now[5] = {};
  now[static_cast<int>(NoticeCause::kFolderUnreachable)] = facts.folderUnreachable;
  now[static_cast<int>(NoticeCause::kDiskFull)] = facts.diskFull && !facts.folderUnreachable;
  now[static_cast<int>(NoticeCause::kCopiesFailing)] =
      !IsZero(facts.failingSince) && SecondsBetween(facts.failingSince, facts.now) >= kFailingNoticeSeconds;
  now[static_cast<int>(NoticeCause::kNothingBackedUp)] =
      facts.pending > 0 && !IsZero(since) && SecondsBetween(since, facts.now) >= kIdleNoticeDays * 24 * 60 * 60;
  // The lasting causes, in the order they are told when several come at once.
  constexpr int kLasting[] = {1, 2, 3, 4};
  bool anyTold = false;
  for (int cause : kLasting) {
    if (!now[cause]) told_[cause] = false;  // gone: told again when it comes back
    anyTold = anyTold || told_[cause];
  }
  for (int cause : kLasting) {
    if (now[cause] && !told_[cause]) {
      told_[cause] = true;
      unwell_ = true;
      return static_cast<NoticeCause>(cause);
    }
  }
  // A look is told once; it is no lasting state that could go away.
  if (facts.lookMissedSeq != lookSeqTold_) {
    lookSeqTold_ = facts.lookMissedSeq;
    return NoticeCause::kManyMissed;
  }
  // Health returns once every cause told has gone.
  if (unwell_ && !anyTold) {
    unwell_ = false;
    return NoticeCause::kHealthy;
  }
  return NoticeCause::kNone;
}
