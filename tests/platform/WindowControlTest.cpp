#include "platform/core/WindowControl.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

TEST(WindowControlTest, DesktopDepthIsReadWithoutAnythingElseStarted)
{
    if (!std::getenv("DISPLAY"))
        GTEST_FAIL() << "no X display: run the tests under xvfb-run (scripts/test.sh)";
    // The test server's 24-bit depth lives in 32-bit pixels, which the game accepts.
    EXPECT_EQ(DesktopBitsPerPixel(), 32);
}

TEST(WindowControlTest, WindowCallsWithoutAWindowDoNothing)
{
    SetWindowDecorated(nullptr, false);
    RestoreWindow(nullptr);
    FocusWindow(nullptr);
    ConfineCursor(nullptr, true);
    int x = 5, y = 7;
    GetCursorClientPosition(nullptr, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

} // namespace
