#include "restore_report.h"

size_t RestoreReport::Count(RestoreOutcome outcome) const {
  size_t n = 0;
  for (const RestoreLine& line : lines)
    if (line.outcome == outcome) ++n;
  return n;
}

size_t RestoreReport::Problems() const {
  return Count(RestoreOutcome::kFailed) + Count(RestoreOutcome::kRefused) + Count(RestoreOutcome::kUnreadable) +
         Count(RestoreOutcome::kNotBackedUp);
}
