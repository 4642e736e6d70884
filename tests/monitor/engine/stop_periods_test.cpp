// The spans of Stop mode of a run: a write inside one (ends included, an open one up to now) counts,
// one outside does not, and switches that do not enter or leave Stop change nothing.
#include "stop_periods.h"

#include <gtest/gtest.h>

#include "engine.h"

namespace {

TEST(StopPeriodsTest, AWriteCountsOnlyInsideASpanOfStop) {
  ForgetStopPeriods();
  EXPECT_FALSE(WrittenWhileStopped(150, 1000));
  NoteModeForStopPeriods(kModeActive, kModeStop, 100);
  NoteModeForStopPeriods(kModeStop, kModeRecord, 200);
  NoteModeForStopPeriods(kModeRecord, kModeActive, 300);  // no Stop: nothing opens or closes
  NoteModeForStopPeriods(kModeActive, kModeStop, 400);
  NoteModeForStopPeriods(kModeStop, kModeStop, 450);  // no change: the span stays open
  struct Case {
    uint64_t written;
    bool expected;
  } cases[] = {{99, false},  {100, true}, {150, true}, {200, true},  {201, false},
               {399, false}, {400, true}, {999, true}, {1000, true}, {1001, false}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, WrittenWhileStopped(c.written, 1000)) << "written at " << c.written;
  NoteModeForStopPeriods(kModeStop, kModeActive, 500);
  EXPECT_FALSE(WrittenWhileStopped(600, 1000));
  ForgetStopPeriods();
  EXPECT_FALSE(WrittenWhileStopped(150, 1000));
}

}  // namespace
