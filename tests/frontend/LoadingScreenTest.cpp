/*
 * Draws the loading screen with chosen progress values, tips and times, and reads back the bar's
 * size, the tip text and the device log. The screen's clock is replaced by a variable the tests
 * set, so fifteen seconds pass without waiting. The images and the tip file must be written before
 * the screen is made, which is why making it is left to each test.
 */
#include "frontend/LoadingScreen.h"

#include "FrontEndFixture.h"
#include "app/Material.h"
#include "platform/core/Paths.h"
#include "tests/support/RandScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
// The time TestClock reports. It is shared by all the tests here, so SetUp puts it back to 100.
double g_now = 100.0;
double TestClock()
{
    return g_now;
}

class LoadingScreenTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetProgramDirectoryForTesting(f.folder.Path());
        f.folder.Write("MENUS/bottombarcenter.png", PngBytes(256, 256, 0xFFC08020u));
        f.folder.Write("MENUS/bottombarcentera.png", PngBytes(256, 256, 0xFFFFFFFFu));
        f.folder.Write("TIPS/tips.dat", "<TIP>:First tip\n<TIP>:Second tip\n");
        g_now = 100.0;
    }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // Sets the clock before Create, so the screen never sees the real time.
    std::unique_ptr<LoadingScreen> Made()
    {
        auto screen = std::make_unique<LoadingScreen>(f.cache.get(), &f.settings);
        screen->clock = TestClock;
        screen->Create(f.device);
        return screen;
    }

    FrontEndFixture f;
};

TEST_F(LoadingScreenTest, TheBarGrowsToTheRightWithTheProgressWithinItsTrack)
{
    const auto screen = Made();
    const UiImage& bar = *screen->GetBarImage();
    EXPECT_FLOAT_EQ(bar.GetX(), 385.0f);
    EXPECT_FLOAT_EQ(bar.GetY(), 329.0f);
    // The full track is 254 wide, so 50 percent gives 127. Values below 0 or above 100 stop at the
    // ends. Not-a-number fails every comparison, so a plain clamp could let it through; it has to
    // give an empty bar.
    const struct
    {
        float progress;
        float width;
    } cases[] = {{50.0f, 127.0f},  {0.0f, 0.0f},     {-5.0f, 0.0f},
                 {100.0f, 254.0f}, {150.0f, 254.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.progress);
        screen->progress = c.progress;
        screen->Render(f.device, false);
        EXPECT_FLOAT_EQ(bar.GetWidth(), c.width);
        EXPECT_FLOAT_EQ(bar.GetHeight(), 28.0f);
    }
}

TEST_F(LoadingScreenTest, ATipStaysFifteenSecondsThenANewOneIsDrawn)
{
    const auto screen = Made();
    screen->tipText = "\bCompressing Textures...\b";
    // While tips are off the text set from outside stays.
    screen->Render(f.device, false);
    EXPECT_EQ(screen->GetTipLabel()->GetText(), "\bCompressing Textures...\b");

    screen->tipsOn = true;
    // Scripts the random draws: 0 picks the first tip and 1 the second.
    const ScopedRandScript draws{0, 1};
    screen->Render(f.device, false);
    EXPECT_EQ(screen->tipText, "First tip");
    // Exactly 15 seconds after the tip appeared it still stands; at 15.5 it is replaced. The limit
    // itself does not count as over.
    g_now = 115.0;
    screen->Render(f.device, false);
    EXPECT_EQ(screen->tipText, "First tip");
    g_now = 115.5;
    screen->Render(f.device, false);
    EXPECT_EQ(screen->tipText, "Second tip");
    EXPECT_EQ(screen->GetTipLabel()->GetText(), "Second tip");
}

TEST_F(LoadingScreenTest, WithoutTipsTheTextIsEmpty)
{
    // Replaces the file from SetUp before the screen is made. A context tip is not among those
    // drawn here, so the list is empty and there is nothing to pick.
    f.folder.Write("TIPS/tips.dat", "<CONTEXT_TIP>:INVENTORY:Only a context tip\n");
    const auto screen = Made();
    screen->tipsOn = true;
    screen->Render(f.device, false);
    EXPECT_EQ(screen->tipText, "");
}

TEST_F(LoadingScreenTest, AStandaloneDrawIsAWholeFrameEvenWhenTheSceneCannotBegin)
{
    const auto screen = Made();
    // Draws one standalone frame and returns its scene steps in order, leaving out all other log
    // lines.
    auto frame = [&]
    {
        f.device->ClearLog();
        screen->Render(f.device, true);
        std::vector<std::string> steps;
        for (const std::string& line : f.device->GetLog())
            for (const char* step : {"BeginScene", "Clear", "EndScene", "Present"})
                if (line.rfind(step, 0) == 0)
                    steps.push_back(step);
        return steps;
    };
    EXPECT_EQ(frame(), (std::vector<std::string>{"BeginScene", "Clear", "EndScene", "Present"}));
    // A scene already begun: nothing is cleared, the rest still comes.
    f.device->BeginScene();
    // The failed BeginScene is still logged, which is why it heads the list.
    EXPECT_EQ(frame(), (std::vector<std::string>{"BeginScene", "EndScene", "Present"}));
}
} // namespace
