/*
 * Checks the command-driven timer against a clock that the tests set by hand, so the expected
 * times are exact. The fixture installs the fake clock at 100 seconds and resets the timer; each
 * test then moves g_now and queries the timer. Timer state carries over from call to call, so the
 * order of calls matters.
 */
#include "app/FrameTimer.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

namespace
{
double g_now = 0.0;
double FakeClock()
{
    return g_now;
}

class FrameTimerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The fake clock must be in place and set before the reset, because the reset takes the
        // current reading as time zero.
        SetClockSource(FakeClock);
        g_now = 100.0;
        FrameTimer(kTimerReset);
    }
    void TearDown() override { SetClockSource(nullptr); }
};
} // namespace

TEST_F(FrameTimerTest, ElapsedAndApplicationTime)
{
    g_now = 100.25;
    EXPECT_DOUBLE_EQ(0.25, FrameTimer(kTimerGetElapsedTime));
    g_now = 100.75;
    EXPECT_DOUBLE_EQ(0.5, FrameTimer(kTimerGetElapsedTime));
    // An elapsed-time query starts a new interval, so asking again at 100.75 gives 0.
    EXPECT_DOUBLE_EQ(0.0, FrameTimer(kTimerGetElapsedTime));
    EXPECT_DOUBLE_EQ(0.75, FrameTimer(kTimerGetAppTime));
    EXPECT_DOUBLE_EQ(100.75, FrameTimer(kTimerGetAbsoluteTime));
    EXPECT_EQ(-1.0, FrameTimer(7));
    EXPECT_EQ(-1.0, FrameTimer(-1));
}

TEST_F(FrameTimerTest, StoppedTimerStandsStillAndAdvancesInTenths)
{
    g_now = 101.0;
    FrameTimer(kTimerStop);
    g_now = 105.0;
    EXPECT_DOUBLE_EQ(1.0, FrameTimer(kTimerGetAppTime));
    EXPECT_DOUBLE_EQ(0.0, FrameTimer(kTimerGetElapsedTime));
    // The absolute time always reads the clock.
    EXPECT_DOUBLE_EQ(105.0, FrameTimer(kTimerGetAbsoluteTime));

    FrameTimer(kTimerAdvance);
    FrameTimer(kTimerAdvance);
    EXPECT_NEAR(1.2, FrameTimer(kTimerGetAppTime), 1e-9);

    // Starting again continues from the advanced time, not from the clock.
    FrameTimer(kTimerStart);
    EXPECT_NEAR(1.2, FrameTimer(kTimerGetAppTime), 1e-9);
    g_now = 105.5;
    // The advanced 1.2 plus the 0.5 seconds from 105.0 to 105.5 gives 1.7.
    EXPECT_NEAR(1.7, FrameTimer(kTimerGetAppTime), 1e-9);
    EXPECT_NEAR(0.5, FrameTimer(kTimerGetElapsedTime), 1e-9);
}

TEST_F(FrameTimerTest, ResetRestartsApplicationTime)
{
    g_now = 140.0;
    FrameTimer(kTimerReset);
    EXPECT_DOUBLE_EQ(0.0, FrameTimer(kTimerGetAppTime));
    g_now = 141.0;
    EXPECT_DOUBLE_EQ(1.0, FrameTimer(kTimerGetAppTime));
}
