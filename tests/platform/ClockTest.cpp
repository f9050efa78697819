/*
 * Checks that the clock really advances across a sleep, and that a replacement time source takes
 * effect until a null one restores the default.
 */
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

namespace
{
double FakeNow()
{
    return 42.5;
}
} // namespace

TEST(ClockTest, RealClockNeverRunsBackwardsAndSleepWaits)
{
    const double before = ClockSeconds();
    SleepMs(2);
    const double after = ClockSeconds();
    EXPECT_GE(after - before, 0.002);
}

TEST(ClockTest, SourceCanBeReplacedAndRestored)
{
    SetClockSource(FakeNow);
    EXPECT_EQ(42.5, ClockSeconds());
    SetClockSource(nullptr);
    EXPECT_NE(42.5, ClockSeconds());
}
