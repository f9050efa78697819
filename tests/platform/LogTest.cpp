/*
 * Captures the error output around each LogLine call and checks that the text arrives unchanged
 * with exactly one line break added.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(LogTest, EachCallIsOneWholeLine)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"plain", "Delete Device Objects", "Delete Device Objects\n"},
        {"empty", "", "\n"},
        {"inner breaks kept", "program failed\nvertex\nfragment", "program failed\nvertex\nfragment\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Capturing starts anew for each case, so one case's output cannot end up in the next.
        testing::internal::CaptureStderr();
        LogLine(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);
    }
}
} // namespace
