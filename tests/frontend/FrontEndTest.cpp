/*
 * Drives a FrontEnd whose logo and main menu slots hold recording screens, so a test can compare
 * the manager's calls, in order, with a list of strings. Both recorders write to one shared list,
 * which a test clears just before the step it measures. Drawing is judged separately, from the
 * device's own log. The remaining slots keep the screens the manager made itself, and those leave
 * no notes.
 */
#include "frontend/FrontEnd.h"

#include "FrontEndFixture.h"
#include "app/Material.h"
#include "frontend/MenuScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace screen = front_end_screen;

namespace
{
class FrontEndTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        frontEnd =
            std::make_unique<FrontEnd>(f.device, f.cache.get(), &f.settings, nullptr, &f.stateQueue, nullptr);
        // The logo is already current here, so this swaps out the current screen without entering
        // the new one.
        logo = Install(screen::kLogo, "logo", false);
        menu = Install(screen::kMainMenu, "menu", true);
        // Drops whatever was noted while setting up, so each test starts with an empty list.
        calls.clear();
    }

    // The manager takes ownership of the screen; the returned pointer is taken before the move and
    // is good only while the screen stays in its slot.
    RecordingScreen* Install(int index, const char* name, bool backdrop)
    {
        auto made = std::make_unique<RecordingScreen>(f, name, calls, backdrop);
        RecordingScreen* kept = made.get();
        frontEnd->ReplaceScreen(index, std::move(made));
        return kept;
    }

    // Counts the log lines that start with "Draw"; rfind with position 0 is a prefix test, so the
    // word further along a line does not count.
    int Draws()
    {
        const std::vector<std::string>& log = f.device->GetLog();
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [](const std::string& line) { return line.rfind("Draw", 0) == 0; }));
    }

    // The order matters: members are destroyed from the last up, so the manager and its screens go
    // before the list and the fixture they refer to.
    FrontEndFixture f;
    std::vector<std::string> calls;
    std::unique_ptr<FrontEnd> frontEnd;
    RecordingScreen* logo = nullptr;
    RecordingScreen* menu = nullptr;
};

TEST_F(FrontEndTest, EveryNumberOfTheTableHasAScreenAndTheLogoIsCurrentWithoutBeingEntered)
{
    // A manager of its own, because the fixture's has two slots replaced.
    const FrontEnd fresh(f.device, f.cache.get(), &f.settings, nullptr, &f.stateQueue, nullptr);
    EXPECT_EQ(fresh.currentScreen, screen::kLogo);
    // Runs from one below the table to one past its last index, so both ends are checked as well
    // as any gaps.
    for (int index = -1; index <= screen::kTableSize; ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(fresh.GetScreen(index) != nullptr, screen::IsScreen(index));
    }
}

TEST_F(FrontEndTest, SwitchingLeavesTheOldScreenEntersTheNewAndClearsTheManagersInput)
{
    // A button and a key are held first; otherwise the IsHeld checks after the switch would pass
    // without any clearing.
    frontEnd->OnMouseMessage(msg::kLButtonDown, 0);
    frontEnd->OnKeyMessage(msg::kKeyDown, 'A');
    calls.clear();
    frontEnd->SwitchScreen(screen::kMainMenu);
    EXPECT_EQ(calls, (std::vector<std::string>{"logo OnLeave", "menu OnEnter"}));
    EXPECT_EQ(frontEnd->currentScreen, screen::kMainMenu);
    EXPECT_FALSE(frontEnd->mouse.IsHeld(0));
    EXPECT_FALSE(frontEnd->keyboard.IsHeld('A'));
    calls.clear();
    // Entering again calls OnEnter alone: the screen is not left first.
    frontEnd->ReenterScreen();
    EXPECT_EQ(calls, std::vector<std::string>{"menu OnEnter"});
}

TEST_F(FrontEndTest, ANumberThatNamesNoScreenChangesNothing)
{
    for (const int index : {-1, 4, 15, 16, 99})
    {
        SCOPED_TRACE(index);
        frontEnd->SwitchScreen(index);
        EXPECT_EQ(frontEnd->currentScreen, screen::kLogo);
        // An empty list means the number is checked before the old screen is told to leave.
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(frontEnd->ReplaceScreen(index, nullptr), nullptr);
    }
}

TEST_F(FrontEndTest, SwitchingPurgesWhatNobodyHolds)
{
    const ResourceId dropped = f.cache->AddTexture(f.device, "", "", true, false);
    const ResourceId held = f.cache->AddTexture(f.device, "", "", true, false);
    // Of two textures made alike, one loses its reference, so the switch has to tell them apart.
    f.cache->ReleaseTexture(dropped);
    frontEnd->SwitchScreen(screen::kMainMenu);
    EXPECT_EQ(f.cache->Materials().FindId(dropped), nullptr);
    EXPECT_NE(f.cache->Materials().FindId(held), nullptr);
    f.cache->ReleaseTexture(held);
}

TEST_F(FrontEndTest, TheCurrentScreenAloneRunsAndItsStepIsCapped)
{
    // Steps up to 0.3 s pass unchanged and longer ones are cut: 2.0 s arrives as 0.3 s.
    const struct
    {
        float seconds;
        float step;
    } cases[] = {{0.016f, 0.016f}, {0.3f, 0.3f}, {2.0f, 0.3f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        calls.clear();
        frontEnd->Update(f.device, nullptr, c.seconds);
        EXPECT_EQ(calls, std::vector<std::string>{"logo Update"});
        EXPECT_FLOAT_EQ(logo->lastStep, c.step);
    }
    // -1 is the recorder's starting value, so the menu has had no Update at all.
    EXPECT_FLOAT_EQ(menu->lastStep, -1.0f);
}

TEST_F(FrontEndTest, MessagesReachTheCurrentScreenAndTheManager)
{
    frontEnd->OnKeyMessage(msg::kKeyDown, 'Q');
    frontEnd->OnMouseMessage(msg::kRButtonDown, 0);
    // The screen is told once per message, and the manager keeps key and button states of its own
    // beside the screen's.
    EXPECT_EQ(calls, (std::vector<std::string>{"logo OnKeyMessage", "logo OnMouseMessage"}));
    EXPECT_TRUE(logo->keyboard.WasPressed('Q'));
    EXPECT_TRUE(logo->mouse.WasPressed(1));
    EXPECT_TRUE(frontEnd->keyboard.WasPressed('Q'));
    EXPECT_TRUE(frontEnd->mouse.WasPressed(1));
    // The frame clears the pressed flags; held ones stay.
    frontEnd->Update(f.device, nullptr, 0.016f);
    EXPECT_FALSE(frontEnd->mouse.WasPressed(1));
    EXPECT_TRUE(frontEnd->mouse.IsHeld(1));
    EXPECT_FALSE(menu->keyboard.WasPressed('Q'));
}

TEST_F(FrontEndTest, ThePointerFollowsTheScaledCursorWhileTheCustomCursorIsOn)
{
    f.settings.SetInt(IntSetting::ScreenWidth, 800);
    f.settings.SetInt(IntSetting::ScreenHeight, 600);
    for (const int custom : {1, 0})
    {
        SCOPED_TRACE(custom);
        f.settings.SetInt(IntSetting::CustomCursor, custom);
        frontEnd->mouse.cursorX = 400;
        frontEnd->mouse.cursorY = 300;
        frontEnd->Update(f.device, nullptr, 0.016f);
        // The cursor is in screen pixels and the pointer in virtual units: 400 * 1024 / 800 = 512
        // and 300 * 768 / 600 = 384. The 48 wide image is not scaled along.
        EXPECT_FLOAT_EQ(frontEnd->GetPointerImage().GetX(), 512.0f);
        EXPECT_FLOAT_EQ(frontEnd->GetPointerImage().GetY(), 384.0f);
        EXPECT_FLOAT_EQ(frontEnd->GetPointerImage().GetWidth(), 48.0f);
        f.device->ClearLog();
        calls.clear();
        frontEnd->Render(f.device);
        EXPECT_EQ(calls, std::vector<std::string>{"logo Render"});
        // The recording logo draws nothing, so the only draw is the pointer's: one with the custom
        // cursor on, none with it off.
        EXPECT_EQ(Draws(), custom);
    }
}

TEST_F(FrontEndTest, TheBackdropDrawsTheScreensSceneOnlyForAScreenThatShowsIt)
{
    // Without Enter the backdrop would stay empty for any screen, and the check on the logo would
    // prove nothing.
    frontEnd->Enter(f.device);
    frontEnd->RenderBackdrop(f.device);
    EXPECT_TRUE(calls.empty());
    frontEnd->SwitchScreen(screen::kMainMenu);
    calls.clear();
    frontEnd->RenderBackdrop(f.device);
    EXPECT_EQ(calls, std::vector<std::string>{"menu RenderScene"});
}

TEST_F(FrontEndTest, BeforeTheInitialLoadTheBackdropDrawsNothingNotEvenTheScreensScene)
{
    // The menu does show a backdrop, so only the Enter call left out here can explain the empty
    // result.
    frontEnd->SwitchScreen(screen::kMainMenu);
    calls.clear();
    f.device->ClearLog();
    frontEnd->RenderOffscreen(f.device);
    frontEnd->RenderBackdrop(f.device);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Draws(), 0);
}

TEST_F(FrontEndTest, ADeviceResetRestoresEveryScreen)
{
    frontEnd->RestoreDevice(f.device);
    // The menu is restored although the logo is current, and it comes first.
    EXPECT_EQ(calls, (std::vector<std::string>{"menu RestoreDevice", "logo RestoreDevice"}));
}
} // namespace
