/*
 * Tests what the client draws by reading the text log of a recording device in place of real
 * pictures. The fixture puts the recorder where the ordinary test device was, and EnterTown starts
 * a game in town and empties the logs, so a test sees only the passes it runs itself. A test
 * writes its settings, enters the town, adjusts the client's fields and then runs an offscreen,
 * scene or interface pass and matches log lines by their beginning. The log keeps growing, so it
 * is cleared again wherever one pass must be told from the one before.
 */
#include "app/Material.h"
#include "app/StringUtils.h"
#include "engine/render/RenderTarget.h"
#include "tests/support/DeviceLog.h"
#include "tests/support/RecordingDevice.h"
#include "tests/world/client/ClientFixtures.h"
#include "world/level/Level.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace
{
class ClientRenderTest : public ClientTest
{
  protected:
    // Both pointers name the same recorder: device is what the client is given, recording gives
    // access to the log. The size has to agree with the screen settings in EnterTown, as the
    // viewport tests expect 1024 by 768.
    ClientRenderTest()
    {
        // Gives back the device already held before its pointer is overwritten; afterwards nothing
        // here could release it.
        device->Release();
        recording = RecordingDevice::CreateStandalone(NullAdapterConfig{}, 1024, 768);
        device = recording;
    }

    // The screen size is set before the client is made. Entry is checked with EXPECT because the
    // ASSERT macros return without a value and cannot be used in a function that returns one.
    Client& EnterTown()
    {
        sample->settings.SetInt(IntSetting::ScreenWidth, 1024);
        sample->settings.SetInt(IntSetting::ScreenHeight, 768);
        Client& game = MakeClient();
        EXPECT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
        // Entering the level leaves its own lines in both logs; without this the counts and the
        // exact call lists below would include them.
        recording->ClearLog();
        ui.calls.clear();
        return game;
    }

    std::vector<std::string> Lines(const std::string& prefix) const
    {
        return LogLinesStartingWith(recording->GetLog(), prefix);
    }

    RecordingDevice* recording = nullptr;
};

TEST_F(ClientRenderTest, TheBlurAmountIsFixedWhateverTheFrameRate)
{
    sample->settings.SetInt(IntSetting::MotionBlur, 1);
    Client& game = EnterTown();
    ASSERT_NE(game.blurTarget, nullptr);
    // 0.9 only marks the field: it turns to 0.35 if the update writes the amount and stays 0.9 if
    // it does not.
    game.blurTarget->SetBlurAmount(0.9f);
    game.UpdateMotionBlur();
    EXPECT_FLOAT_EQ(game.blurTarget->blurAmount, 0.35f);

    sample->settings.SetInt(IntSetting::MotionBlur, 0);
    game.blurTarget->SetBlurAmount(0.9f);
    game.UpdateMotionBlur();
    EXPECT_FLOAT_EQ(game.blurTarget->blurAmount, 0.9f);
}

TEST_F(ClientRenderTest, TheBlurClockKeepsItsRemainderInOneStep)
{
    sample->settings.SetInt(IntSetting::MotionBlur, 1);
    // Shadow passes begin render targets too. With them off, each BeginRenderTarget line counted
    // below is a blur copy.
    sample->settings.SetInt(IntSetting::ProjectedShadows, 0);
    Client& game = EnterTown();
    ASSERT_TRUE(game.blurTarget && game.blurTarget->IsAvailable());
    // The step is 0.015. A clock of 0.04 loses two steps and leaves 0.01, yet makes one copy, not
    // two. A clock of exactly 0.015 does copy but keeps the whole step, and 0.03 likewise ends at
    // 0.015 and not at 0.
    struct Case
    {
        float clock;
        float remainder;
        size_t captures;
    };
    // The last one is days of play without a copy: the old subtraction never ended there.
    for (const Case& c :
         {Case{0.04f, 0.01f, 1}, Case{0.01f, 0.01f, 0}, Case{0.015f, 0.015f, 1}, Case{0.03f, 0.015f, 1}})
    {
        SCOPED_TRACE(c.clock);
        recording->ClearLog();
        game.blurClock = c.clock;
        game.RenderOffscreen(device);
        EXPECT_NEAR(game.blurClock, c.remainder, 1e-6f);
        EXPECT_EQ(Lines("BeginRenderTarget").size(), c.captures);
    }
    // Floats near 400000 lie 0.03125 apart, so taking 0.015 away, less than half that gap, rounds
    // back to the same number. The true remainder is lost at this size, so only its range is
    // checked.
    game.blurClock = 400000.0f;
    game.RenderOffscreen(device);
    EXPECT_GT(game.blurClock, 0.0f);
    EXPECT_LE(game.blurClock, 0.015f);
}

TEST_F(ClientRenderTest, AHalfViewSqueezesTheBlurCopyIntoItsHalf)
{
    sample->settings.SetInt(IntSetting::MotionBlur, 1);
    sample->settings.SetInt(IntSetting::ProjectedShadows, 0);
    Client& game = EnterTown();
    const Settings& settings = sample->settings;
    // Mode 1 has half the width, an aspect of 512 / 768 = 0.667; mode 3 has all of it, 1024 / 768
    // = 1.333.
    for (auto [mode, share] : {std::pair{1, 0.5f}, std::pair{3, 1.0f}})
    {
        SCOPED_TRACE(mode);
        const float aspect = 1024.0f * share / 768.0f;
        // The expected matrix goes through the recorder itself, so that its text has the same
        // number format as the line the client will cause.
        recording->SetTransform(
            TransformType::Projection,
            MatrixPerspectiveFovLH(settings.GetFloat(FloatSetting::Fov) * math::kPi / 180.0f, aspect,
                                   settings.GetFloat(FloatSetting::NearClip),
                                   settings.GetFloat(FloatSetting::FarClip)));
        const std::string expected = recording->GetLog().back();
        // Without this the search below would find the expected line just written by the test.
        recording->ClearLog();
        game.camera->viewMode = mode;
        // Above the step of 0.015, so a copy is due in this pass.
        game.blurClock = 0.02f;
        game.RenderOffscreen(device);
        const std::vector<std::string> projections = Lines("SetTransform Projection");
        EXPECT_NE(std::find(projections.begin(), projections.end(), expected), projections.end()) << expected;
    }
}

TEST_F(ClientRenderTest, ViewModeZeroDrawsOnlyTheRevivalModel)
{
    // Blur and shadows are all switched on and the blur clock is past its step, so an empty log
    // can only come from the view mode.
    sample->settings.SetInt(IntSetting::MotionBlur, 1);
    sample->settings.SetInt(IntSetting::ProjectedShadows, 1);
    sample->settings.SetInt(IntSetting::ShadowDetail, 3);
    Client& game = EnterTown();
    game.camera->viewMode = 0;
    game.blurClock = 0.04f;
    game.RenderOffscreen(device);
    game.Render(device);
    EXPECT_EQ(ui.calls, std::vector<std::string>{"RenderRevivalModel"});
    EXPECT_TRUE(Lines("BeginRenderTarget").empty());
    EXPECT_EQ(CountLogLines(recording->GetLog(), "Draw"), 0u);
    // Comparing the list with its own first line holds only if the viewport was set exactly once.
    EXPECT_EQ(Lines("SetViewport"), std::vector<std::string>{Lines("SetViewport").front()});
    EXPECT_EQ(game.statisticsText, "");
    // The clock is not even reduced: at 0.04 a normal pass would have left 0.01.
    EXPECT_FLOAT_EQ(game.blurClock, 0.04f);
}

TEST_F(ClientRenderTest, AHalfViewDrawsTheWorldIntoItsHalf)
{
    Client& game = EnterTown();
    for (auto [mode, x, width] :
         {std::tuple{1, "0", "512"}, std::tuple{2, "512", "512"}, std::tuple{3, "0", "1024"}})
    {
        SCOPED_TRACE(mode);
        recording->ClearLog();
        game.camera->viewMode = mode;
        game.Render(device);
        // The part of the screen for the mode comes first, then the full screen is set again for
        // what follows the world.
        const std::vector<std::string> viewports = Lines("SetViewport");
        ASSERT_EQ(viewports.size(), 2u);
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the line begins with the text; the rest of the line is not compared.
        EXPECT_EQ(viewports[0].rfind(std::string("SetViewport ") + x + " 0 " + width + " 768", 0), 0u)
            << viewports[0];
        EXPECT_EQ(viewports[1].rfind("SetViewport 0 0 1024 768", 0), 0u) << viewports[1];
    }
}

TEST_F(ClientRenderTest, TheTownsShadowMapIsClearedToWhiteAndTheLightMapKept)
{
    sample->settings.SetInt(IntSetting::ProjectedShadows, 1);
    sample->settings.SetInt(IntSetting::ShadowDetail, 1);
    Client& game = EnterTown();
    // A shadow follows only a creature drawn in the frame before.
    game.Render(device);
    recording->ClearLog();
    game.RenderOffscreen(device);
    // A single target means that only the shadow map was drawn and the light map was left alone.
    EXPECT_EQ(Lines("BeginRenderTarget").size(), 1u);
    const std::vector<std::string> clears = Lines("Clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_NE(clears[0].find("0x00FFFFFF 1"), std::string::npos) << clears[0];
    Matrix projection;
    // Reads the projection the pass left on the device; in town it is a fixed box of 50 by 50,
    // whatever the camera shows.
    device->GetTransform(TransformType::Projection, projection);
    const Matrix town = MatrixOrthoLH(50.0f, 50.0f, 0.01f, 2000.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(projection.m[i / 4][i % 4], town.m[i / 4][i % 4]) << i;
    const size_t heroOnly = CountLogLines(recording->GetLog(), "Draw");

    // Every creature casts a shadow from 2 on: the pet and the town folk join the hero.
    sample->settings.SetInt(IntSetting::ShadowDetail, 2);
    // The creatures must be drawn once more first, as the shadow pass goes by the frame before.
    game.Render(device);
    recording->ClearLog();
    game.RenderOffscreen(device);
    EXPECT_GT(CountLogLines(recording->GetLog(), "Draw"), heroOnly);
    // Guards the comparison above: with no draws at all for the hero, any count would pass.
    EXPECT_GT(heroOnly, 0u);
}

TEST_F(ClientRenderTest, ADungeonDrawsTheShadowMapThenTheLightMap)
{
    sample->settings.SetInt(IntSetting::ProjectedShadows, 1);
    sample->settings.SetInt(IntSetting::ShadowDetail, 3);
    // A blur copy would begin a third target.
    sample->settings.SetInt(IntSetting::MotionBlur, 0);
    Client& game = EnterTown();
    ASSERT_EQ(game.EnterLevel(device, 1, true, false, false), EnterResult::Entered);
    recording->ClearLog();
    game.RenderOffscreen(device);
    const std::vector<std::string> targets = Lines("BeginRenderTarget");
    ASSERT_EQ(targets.size(), 2u);
    // The order matters as well as the number: the full target is filled first, the half one
    // second.
    EXPECT_EQ(targets[0].rfind("BeginRenderTarget " +
                                   recording->ResourceTag(game.shadowTarget->GetRenderTargetTexture()),
                               0),
              0u)
        << targets[0];
    EXPECT_EQ(targets[1].rfind("BeginRenderTarget " +
                                   recording->ResourceTag(game.shadowTargetHalf->GetRenderTargetTexture()),
                               0),
              0u)
        << targets[1];
    const std::vector<std::string> clears = Lines("Clear");
    ASSERT_EQ(clears.size(), 2u);
    for (const std::string& clear : clears)
        EXPECT_NE(clear.find("0x00FFFFFF 1"), std::string::npos) << clear;
    EXPECT_EQ(Lines("EndRenderTarget").size(), 2u);
    // Both passes leave blending off and the depth buffer on for the scene.
    const std::vector<std::string> blends = Lines("SetRenderState AlphaBlendEnable");
    ASSERT_FALSE(blends.empty());
    EXPECT_EQ(blends.back().rfind("SetRenderState AlphaBlendEnable 0", 0), 0u) << blends.back();
    // The space after ZEnable keeps out other states whose names merely begin that way.
    const std::vector<std::string> depthTests = Lines("SetRenderState ZEnable ");
    ASSERT_FALSE(depthTests.empty());
    EXPECT_EQ(depthTests.back().rfind("SetRenderState ZEnable 1", 0), 0u) << depthTests.back();
}

TEST_F(ClientRenderTest, TheStatisticsLinesComeBeforeTheLevelsText)
{
    Client& game = EnterTown();
    game.updateTime = 0.25f;
    game.level->counters.statisticsText = "\nLEVEL";
    game.Render(device);
    const std::string& text = game.statisticsText;
    EXPECT_GE(game.renderTime, 0.0f);
    // The render time is measured and differs on each run, so the expected line is built from the
    // field the client stored.
    ASSERT_EQ(text.rfind("Render Time : " + FloatToString(game.renderTime * 100.0f) + "\n", 0), 0u) << text;
    const size_t rest = text.find("\nEvent Time : ");
    ASSERT_NE(rest, std::string::npos);
    // Times are shown multiplied by 100, so 0.25 reads 25. The level's text brings its own line
    // break and is appended unchanged.
    EXPECT_EQ(text.substr(rest),
              "\nEvent Time : 25\nPatches : 0\nProps : " + std::to_string(game.level->counters.propsDrawn) +
                  "\nItem Seed : " + std::to_string(game.clockSeed) + "\nLEVEL");
}

TEST_F(ClientRenderTest, TheInterfaceDrawsInTheOverlayAndAnswersTheReset)
{
    Client& game = EnterTown();
    // An arbitrary value: it has to come out of the client just as the interface returned it.
    ui.restoreResult = 7;
    game.RenderUI(device);
    EXPECT_EQ(game.RestoreDeviceObjects(device), 7);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"Render", "RestoreDeviceObjects"}));
}
} // namespace
