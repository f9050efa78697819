/*
 * Runs the logo screen in fixed steps and times its fade-in, hold and fade-out up to the request
 * for the main menu. The fade's level goes from 255 for black to 0 for clear, and its direction is
 * -1 while fading in, 0 while holding and 1 while fading out. Tests either let it run or set level
 * and direction directly to start in the middle. The queue tells when the menu has been asked for,
 * so it must be empty before a run is timed.
 */
#include "frontend/LogoScreen.h"

#include "FrontEndFixture.h"
#include "app/widgets/QuadVertexBuffer.h"
#include "platform/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A frame of 1/64 s: the fade moves 3.125 levels a frame, exactly.
constexpr float kStep = 1.0f / 64.0f;

class LogoScreenTest : public ::testing::Test
{
  protected:
    // OnEnter is left out on purpose: the first showing has to work from what Create sets up.
    void SetUp() override
    {
        logo = std::make_unique<LogoScreen>(f.cache.get(), &f.settings, &f.stateQueue, nullptr);
        logo->Create(f.device);
    }

    // Frames until the main menu is asked for (at most `limit` seconds); the seconds they took.
    float SecondsUntilTheMenu(float limit = 10.0f)
    {
        // If the menu is never asked for, the loop ends at the limit and the returned time fails
        // the caller's check.
        float seconds = 0.0f;
        while (f.stateQueue.PendingCount() == 0 && seconds < limit)
        {
            logo->Update(nullptr, kStep);
            seconds += kStep;
        }
        return seconds;
    }
    // The frame runs while the button is down, because the screen acts on a press in Update and
    // not in the message. Each call therefore also moves the fade by one step.
    void Click()
    {
        logo->OnMouseMessage(msg::kLButtonDown, 0);
        logo->Update(nullptr, kStep);
        logo->OnMouseMessage(msg::kLButtonUp, 0);
    }

    FrontEndFixture f;
    std::unique_ptr<LogoScreen> logo;
};

TEST_F(LogoScreenTest, TheLogoFadesInHoldsTwoSecondsFadesOutAndAsksForTheMenuOnce)
{
    // Made black and fading in: the first showing needs no entering.
    EXPECT_FLOAT_EQ(logo->fade.level, 255.0f);
    EXPECT_FLOAT_EQ(logo->fade.direction, -1.0f);
    float seconds = 0.0f;
    // -1 means the phase has not been reached; each time is noted once, on the first frame of its
    // phase.
    float heldFrom = -1.0f;
    float fadingOutFrom = -1.0f;
    while (f.stateQueue.PendingCount() == 0 && seconds < 10.0f)
    {
        logo->Update(nullptr, kStep);
        seconds += kStep;
        if (heldFrom < 0.0f && logo->fade.direction == 0.0f)
            heldFrom = seconds;
        if (heldFrom >= 0.0f && fadingOutFrom < 0.0f && logo->fade.direction > 0.0f)
            fadingOutFrom = seconds;
    }
    // 255 levels at 200 a second take 1.275 s. A phase change is seen only at the end of a frame,
    // hence the tolerance of one step.
    EXPECT_NEAR(heldFrom, 1.275f, kStep);
    EXPECT_NEAR(fadingOutFrom - heldFrom, 2.0f, kStep);
    EXPECT_NEAR(seconds - fadingOutFrom, 1.275f, kStep);
    EXPECT_FLOAT_EQ(logo->fade.level, 255.0f);
    // However long the switch takes to come, the screen asks no more.
    for (int i = 0; i < 500; ++i)
        logo->Update(nullptr, kStep);
    // Still one request after 500 more frames, about 7.8 seconds.
    ASSERT_EQ(f.stateQueue.PendingCount(), 1);
    f.stateQueue.Update(0.0f);
    EXPECT_EQ(f.stateQueue.currentState, AppStateQueue::kStateEnterMenus);
    EXPECT_EQ(f.stateQueue.currentParameter, 0);
}

TEST_F(LogoScreenTest, AClickFadesOutFromWhereTheFadeIsAndKeysDoNot)
{
    // The time left is (255 - level) / 200: from 100 it is 155 / 200 = 0.775 s, and from 200 it is
    // 55 / 200 = 0.275 s.
    const struct
    {
        const char* name;
        float level;
        float direction;
        float seconds;
    } cases[] = {
        {"during the fade-in, at level 100", 100.0f, -1.0f, 0.775f},
        {"during the hold, the time left unused", 0.0f, 0.0f, 1.275f},
        {"during the fade-out", 200.0f, 1.0f, 0.275f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        logo->OnEnter();
        // Takes out the request of the case before; with it still pending, the timing loop would
        // end at once with 0 seconds.
        f.stateQueue.Update(0.0f);
        // A key is no skip.
        logo->OnKeyMessage(msg::kKeyDown, key::kEscape);
        // A frame of no length handles the key without moving the fade.
        logo->Update(nullptr, 0.0f);
        EXPECT_FLOAT_EQ(logo->fade.direction, -1.0f);
        logo->fade.level = c.level;
        logo->fade.direction = c.direction;
        // Three messages arrive before a frame runs. The direction stays as it was until the next
        // Update, and the release in between does not lose the press.
        logo->OnMouseMessage(msg::kLButtonDown, 0);
        logo->OnMouseMessage(msg::kLButtonUp, 0);
        logo->OnMouseMessage(msg::kLButtonDown, 0);
        EXPECT_FLOAT_EQ(logo->fade.direction, c.direction);
        EXPECT_NEAR(SecondsUntilTheMenu(), c.seconds, kStep);
        ASSERT_EQ(f.stateQueue.PendingCount(), 1);
        // Lets the button go, so the next case starts with it up.
        logo->OnMouseMessage(msg::kLButtonUp, 0);
    }
}

TEST_F(LogoScreenTest, FurtherClicksDuringTheFadeOutChangeNothing)
{
    logo->fade.level = 0.0f;
    logo->fade.direction = 0.0f;
    Click();
    const float level = logo->fade.level;
    Click();
    Click();
    // The two further clicks ran one frame each, so the level rose by 2 * 3.125 = 6.25, the same
    // as without clicks.
    EXPECT_FLOAT_EQ(logo->fade.level, level + 2 * kStep * 200.0f);
    EXPECT_FLOAT_EQ(logo->fade.direction, 1.0f);
    // Entered again, the logo starts over.
    SecondsUntilTheMenu();
    logo->OnEnter();
    EXPECT_FLOAT_EQ(logo->fade.level, 255.0f);
    EXPECT_FLOAT_EQ(logo->fade.direction, -1.0f);
    // The click cut the hold short; entering again gives back the full two seconds.
    EXPECT_FLOAT_EQ(logo->holdTime, 2.0f);
}

TEST_F(LogoScreenTest, TheFadeCoversTheBackBufferAgainAfterAReset)
{
    // Reads the far corner of the fade's quad. The buffer is fetched on each call, so a quad
    // rebuilt by the reset is not read through an old pointer.
    auto corners = [&]
    {
        const VertexBuffer* buffer = logo->fade.GetQuad()->GetVertexBuffer();
        const auto* vertices = reinterpret_cast<const ScreenVertex*>(buffer->GetData());
        return std::vector<float>{vertices[2].x, vertices[2].y};
    };
    EXPECT_EQ(corners(), (std::vector<float>{1024.0f, 768.0f}));
    f.settings.SetInt(IntSetting::ScreenWidth, 800);
    f.settings.SetInt(IntSetting::ScreenHeight, 600);
    // The new screen size takes effect on the quad through this call.
    logo->RestoreDevice(f.device);
    EXPECT_EQ(corners(), (std::vector<float>{800.0f, 600.0f}));
    EXPECT_FALSE(logo->ShowsBackdrop());
}
} // namespace
