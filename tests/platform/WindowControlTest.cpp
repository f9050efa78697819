#include "platform/core/WindowControl.h"

#include "PointerWarp.h"
#include "platform/core/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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

// Another program moves the pointer over the window (a warp, as remote desktops and test drivers do): the
// position read next is where the pointer is now, not where it was when the window last heard a button.
// The suite warps the pointer of its display, so it runs on an X server of its own.
TEST(WindowControlOwnDisplay, TheCursorIsWhereAnotherProgramMovedIt)
{
    if (!std::getenv("DISPLAY"))
        GTEST_FAIL() << "no X display: run the tests under xvfb-run (scripts/test.sh)";
    std::unique_ptr<Window> window = Window::Create("cursor", 320, 240);
    ASSERT_NE(window, nullptr) << Window::LastError();
    int left = 0, top = 0;
    window->GetPosition(left, top);
    const int points[][2] = {{150, 120}, {30, 40}, {200, 60}, {310, 230}};
    for (const auto& point : points)
    {
        SCOPED_TRACE(testing::Message() << "to " << point[0] << ", " << point[1]);
        ASSERT_TRUE(WarpPointerFromOutside(left + point[0], top + point[1]));
        // The window hears of the move through its own connection; two seconds are plenty.
        int x = -1, y = -1;
        for (int wait = 0; wait < 200 && (x != point[0] || y != point[1]); ++wait)
        {
            SDL_PumpEvents();
            GetCursorClientPosition(window.get(), x, y);
            if (x != point[0] || y != point[1])
                SDL_Delay(10);
        }
        EXPECT_EQ(x, point[0]);
        EXPECT_EQ(y, point[1]);
    }
}

} // namespace
