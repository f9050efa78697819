/*
 * Checks how a float number of seconds becomes text: PlayTimeText spells out hours, minutes and
 * seconds with the fraction cut off, and ClockText writes the same split with colons. The table
 * covers ordinary, huge, negative and NaN times, and the last test covers the upper limit both
 * functions share.
 */
#include "app/TimeText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
TEST(TimeTextTest, PlayTimeReadsAsHoursMinutesAndSeconds)
{
    const struct
    {
        float seconds;
        const char* text;
    } cases[] = {
        {0.0f, "0hrs 0mins 0secs"},
        {59.9f, "0hrs 0mins 59secs"},
        {3600.0f, "1hrs 0mins 0secs"},
        {3725.9f, "1hrs 2mins 5secs"},
        {86399.5f, "23hrs 59mins 59secs"},
        // Hours are never wrapped into days.
        {100.0f * 3600.0f, "100hrs 0mins 0secs"},
        // Past 2^30 seconds a float no longer changes by 60, where counting minutes one by one never ends.
        {1073741824.0f, "298261hrs 37mins 4secs"},
        {-5.0f, "0hrs 0mins 0secs"},
        {std::numeric_limits<float>::quiet_NaN(), "0hrs 0mins 0secs"},
        {-std::numeric_limits<float>::infinity(), "0hrs 0mins 0secs"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(PlayTimeText(c.seconds), c.text);
    }
}

TEST(TimeTextTest, ATimeBeyondAnyPlayTimeShowsTheLongestTimeCounted)
{
    const std::string longest = PlayTimeText(std::numeric_limits<float>::infinity());
    EXPECT_EQ(longest, PlayTimeText(FLT_MAX));
    // The limit is 9.2e15 seconds: 2555555555555 * 3600 + 33 * 60 + 20.
    EXPECT_EQ(longest, "2555555555555hrs 33mins 20secs");
    EXPECT_EQ(ClockText(std::numeric_limits<float>::infinity()), "2555555555555:33:20");
    // Minutes and seconds are padded to two digits, hours are not.
    EXPECT_EQ(ClockText(std::numeric_limits<float>::quiet_NaN()), "0:00:00");
}
} // namespace
