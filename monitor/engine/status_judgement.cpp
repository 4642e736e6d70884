#include "status_judgement.h"

CopyJudgement JudgeAgainstCopy(const FileFacts& file, const NewestCopy& copy) {
  const bool found = copy.place != CopyPlace::kNone;
  if (found && copy.written == file.written && copy.size == file.size)
    return copy.place == CopyPlace::kToday ? CopyJudgement::kCurrentToday : CopyJudgement::kCurrentEarlier;
  // A change the watchers dropped on purpose says more than a look that has not come yet.
  if (file.writtenWhileStopped) return CopyJudgement::kChangedInStop;
  if (file.look == LookKnowledge::kNotSeen) return CopyJudgement::kAwaitingLook;
  return found ? CopyJudgement::kCopyOutdated : CopyJudgement::kNoCopy;
}
