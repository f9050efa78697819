/*
 * Checks that the options screen offers only permitted choices, writes them into the settings and
 * shows them again. Make builds a fresh cache and screen over the test's own settings and chosen
 * card; ChooseItem and ClickVirtual then act as the player would. A choice that changes something
 * sets the screen's rebuild flag, and the next render brings the captions and the gamma ramp up to
 * date and clears it. Tests that write a setting directly therefore have to raise the flag or
 * refresh the values themselves. The display starts at 1024 x 768, where cursor and layout
 * coordinates are the same, so most clicks use layout numbers directly.
 */
#include "frontend/OptionsScreen.h"

#include "FrontEndFixture.h"
#include "app/FrontEndScreens.h"
#include "frontend/DropDownList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A card whose capabilities the test chooses.
class ChosenHardware : public HardwareInfo
{
  public:
    ChosenHardware() { detected = true; }
    // The index is not checked, and a negative one would become a huge size_t, so pass a Cap
    // constant.
    void SetCap(int index, bool value) { caps[static_cast<size_t>(index)] = value; }
};

class OptionsScreenTest : public ::testing::Test
{
  protected:
    OptionsScreenTest()
    {
        settings.SetInt(IntSetting::ScreenWidth, 1024);
        settings.SetInt(IntSetting::ScreenHeight, 768);
        f.folder.Write("MENUS/logo.png", PngBytes(512, 256, 0xFF806040u));
        f.folder.Write("MENUS/logoa.png", PngBytes(512, 256, 0xFFFFFFFFu));
        f.folder.Write("MENUS/dropdown.png", PngBytes(256, 256, 0xFF806040u));
        f.folder.Write("MENUS/dropdowna.png", PngBytes(256, 256, 0xFFFFFFFFu));
        // Relies on the mode flags being consecutive numbers. With all of them on, the resolution
        // list has its full eight entries, and the places used by the tests count on that.
        for (int flag = IntSetting::Mode640x460; flag <= IntSetting::Mode1920x1200; ++flag)
            settings.SetInt(flag, 1);
        settings.SetInt(IntSetting::ProjectedShadows, 1);
        settings.SetInt(IntSetting::ShadowResolution, 256);
        settings.SetInt(IntSetting::ShowTips, 1);
        for (const int setting : {IntSetting::ShadowDetail, IntSetting::ParticleDetail, IntSetting::Fsaa,
                                  IntSetting::Vsync, IntSetting::AnimatedFog, IntSetting::MotionBlur})
            settings.SetInt(setting, 0);
        // Taking the flag also clears it, so a mode change left by the sizes set above is not
        // mistaken for one made by a test.
        settings.TakeVideoModeChanged();
    }

    // The screen as the manager makes it and shows it, on a card of the test's choice.
    OptionsScreen& Make()
    {
        // The old screen goes first, because it still points to the cache that the next line
        // replaces.
        screen.reset();
        cache = std::make_unique<RefManager>(&settings, &hardware, f.folder.Path());
        screen = std::make_unique<OptionsScreen>(cache.get(), &settings, &f.stateQueue, nullptr);
        screen->Create(f.device);
        screen->OnEnter();
        // The first render leaves the captions made and the rebuild flag down, which is the state
        // the tests start from.
        screen->Render(f.device);
        return *screen;
    }

    // A click at a point of the virtual screen, whatever the display's size.
    void ClickVirtual(float x, float y)
    {
        FrontEndFixture::ClickAt(
            *screen, static_cast<int>(std::ceil(x * settings.GetInt(IntSetting::ScreenWidth) / 1024.0f)),
            static_cast<int>(std::ceil(y * settings.GetInt(IntSetting::ScreenHeight) / 768.0f)));
    }

    // Opens the option's list by its box, lets it lay out its items, and clicks the item at that place.
    void ChooseItem(int option, int place)
    {
        const UiButton* box = screen->ValueBoxOf(option);
        ClickVirtual(box->GetX() + 10, box->GetY() + 10);
        screen->Render(f.device);
        const DropDownLayout& layout = screen->ListOf(option)->GetLayout();
        ClickVirtual(layout.x + 10,
                     layout.y + layout.boxHeight + layout.itemHeight * static_cast<float>(place) + 5);
    }

    std::vector<std::string> Items(int option) const
    {
        std::vector<std::string> texts;
        screen->ListOf(option)->open = true;
        screen->Render(f.device);
        // The head of the list is the item added last, so each text is put in front to get the
        // order from top to bottom.
        for (auto* node = screen->ListOf(option)->GetItemButtons().Head(); node; node = node->next)
            texts.insert(texts.begin(), node->element->GetCaption()->GetText());
        screen->ListOf(option)->open = false;
        return texts;
    }

    std::string Caption(int option) const { return screen->ValueBoxOf(option)->GetCaption()->GetText(); }

    FrontEndFixture f;
    ChosenHardware hardware;
    // On the test's own card.
    Settings settings{hardware, f.folder.Path(), f.folder.Path()};
    std::unique_ptr<RefManager> cache;
    std::unique_ptr<OptionsScreen> screen;
};

TEST_F(OptionsScreenTest, ListsOfferOnlyWhatTheCardAndTheSettingsAllow)
{
    struct Case
    {
        const char* what;
        // The setting switched off for this row, or -1 for none.
        int flag;
        bool renderTargets;
        int option;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"every mode",
         -1,
         true,
         OptionsScreen::kResolution,
         {"640x480", "800x600", "1024x768", "1152x864", "1280x1024", "1600x1200", "1280x768(wide)",
          "1920x1200(wide)"}},
        {"a mode the display lacks",
         IntSetting::Mode1152x864,
         true,
         OptionsScreen::kResolution,
         {"640x480", "800x600", "1024x768", "1280x1024", "1600x1200", "1280x768(wide)", "1920x1200(wide)"}},
        {"shadows", -1, true, OptionsScreen::kShadows, {"Off", "Player Only", "Characters Only", "All"}},
        {"no projected shadows", IntSetting::ProjectedShadows, true, OptionsScreen::kShadows, {"Off"}},
        {"blur on a card with render targets", -1, true, OptionsScreen::kLightBlur, {"Off", "On"}},
        {"blur without render targets", -1, false, OptionsScreen::kLightBlur, {"Off"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared before Make, so that the new screen is built under the limit, and set back to 1
        // afterwards for the rows that follow.
        if (c.flag >= 0)
            settings.SetInt(c.flag, 0);
        hardware.SetCap(Cap::RenderTargetTextures, c.renderTargets);
        Make();
        EXPECT_EQ(Items(c.option), c.items);
        if (c.flag >= 0)
            settings.SetInt(c.flag, 1);
    }
}

TEST_F(OptionsScreenTest, AChosenItemGoesIntoTheSettingsAndClosesTheLists)
{
    struct Case
    {
        const char* what;
        int option;
        int place;
        int setting;
        int expected;
        // False where the chosen item is already the current value: picking it closes the list but
        // asks for no rebuild.
        bool rebuilds;
    };
    const Case cases[] = {
        // The display is 1024 x 768 here.
        {"the current mode", OptionsScreen::kResolution, 2, IntSetting::ScreenWidth, 1024, false},
        {"a wider mode", OptionsScreen::kResolution, 4, IntSetting::ScreenWidth, 1280, true},
        {"the shadow size", OptionsScreen::kShadowDetail, 2, IntSetting::ShadowResolution, 512, true},
        {"the current shadow size", OptionsScreen::kShadowDetail, 1, IntSetting::ShadowResolution, 256,
         false},
        {"particles", OptionsScreen::kParticles, 2, IntSetting::ParticleDetail, 2, true},
        {"antialiasing", OptionsScreen::kAntialiasing, 1, IntSetting::Fsaa, 1, true},
        {"vsync", OptionsScreen::kVsync, 1, IntSetting::Vsync, 1, true},
        {"fog", OptionsScreen::kFog, 1, IntSetting::AnimatedFog, 1, true},
        {"blur", OptionsScreen::kLightBlur, 1, IntSetting::MotionBlur, 1, true},
    };
    hardware.SetCap(Cap::RenderTargetTextures, true);
    Make();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The previous row left its sizes put back behind the screen's back. This render brings
        // the captions in line and lowers the flag, so the check below sees only what this choice
        // did.
        screen->rebuild = true;
        screen->Render(f.device);
        ChooseItem(c.option, c.place);
        EXPECT_EQ(settings.GetInt(c.setting), c.expected);
        EXPECT_EQ(screen->rebuild, c.rebuilds);
        EXPECT_FALSE(screen->AnyDropDownOpen());
        screen->Render(f.device);
        EXPECT_EQ(Caption(c.option), Items(c.option)[static_cast<size_t>(c.place)]);
        // The rows for the current mode and the current shadow size hold only if 1024 x 768 and
        // 256 are in force again; after the 512 row, for example, place 1 would be a real change.
        // The other settings appear in one row each and need no reset.
        settings.SetInt(IntSetting::ScreenWidth, 1024);
        settings.SetInt(IntSetting::ScreenHeight, 768);
        settings.SetInt(IntSetting::ShadowResolution, 256);
        settings.TakeVideoModeChanged();
    }
}

TEST_F(OptionsScreenTest, AModeOfTheSameWidthStillChangesTheDisplay)
{
    settings.SetInt(IntSetting::ScreenWidth, 1280);
    settings.SetInt(IntSetting::ScreenHeight, 1024);
    settings.TakeVideoModeChanged();
    Make();
    // Place 6 is 1280x768(wide). The width stays at 1280 and only the height goes from 1024 to
    // 768, so a comparison of widths alone would miss the change.
    ChooseItem(OptionsScreen::kResolution, 6);
    EXPECT_EQ(settings.GetInt(IntSetting::ScreenWidth), 1280);
    EXPECT_EQ(settings.GetInt(IntSetting::ScreenHeight), 768);
    EXPECT_TRUE(settings.TakeVideoModeChanged());
}

TEST_F(OptionsScreenTest, TheShadowKindIsHeldToWhatTheSettingsAllow)
{
    // A card without render targets projects no shadows: the limits, applied again, take the new kind back
    // to "Off".
    Make();
    // Changed only after Make, so the list still offers its fourth kind, "All", at place 3 and the
    // choice can be made at all.
    hardware.SetCap(Cap::RenderTargetTextures, false);
    ChooseItem(OptionsScreen::kShadows, 3);
    EXPECT_EQ(settings.GetInt(IntSetting::ShadowDetail), 0);
    EXPECT_EQ(settings.GetInt(IntSetting::ProjectedShadows), 0);
    EXPECT_TRUE(screen->rebuild);
}

TEST_F(OptionsScreenTest, OpeningAnotherBoxOnlyClosesTheOpenList)
{
    Make();
    const UiButton* shadows = screen->ValueBoxOf(OptionsScreen::kShadows);
    FrontEndFixture::ClickAt(*screen, 160, 360);
    // The rest means nothing unless the list really opened, so the test stops here if it did not.
    ASSERT_TRUE(screen->ListOf(OptionsScreen::kResolution)->open);
    // The fog box lies clear of the open list.
    FrontEndFixture::ClickAt(*screen, 460, 600);
    EXPECT_FALSE(screen->AnyDropDownOpen());
    // The click on the fog box was spent on closing the list. With nothing open, a click on a box
    // opens its own list again.
    FrontEndFixture::ClickAt(*screen, static_cast<int>(shadows->GetX()) + 10,
                             static_cast<int>(shadows->GetY()) + 10);
    EXPECT_TRUE(screen->ListOf(OptionsScreen::kShadows)->open);
}

// The values lie between the known ones, past the end, below zero and at the largest int, so
// neither a failed search nor a value used as a position may reach outside the texts. The rows do
// not disturb each other, as each reads only the caption of its own option.
TEST_F(OptionsScreenTest, ASettingOutsideItsListShowsTheFirstText)
{
    struct Case
    {
        int setting;
        int value;
        int option;
        const char* caption;
    };
    const Case cases[] = {
        {IntSetting::ScreenWidth, 1000, OptionsScreen::kResolution, "640x480"},
        {IntSetting::ShadowResolution, 300, OptionsScreen::kShadowDetail, "Low"},
        {IntSetting::ParticleDetail, 7, OptionsScreen::kParticles, "Low"},
        {IntSetting::Fsaa, -1, OptionsScreen::kAntialiasing, "Off"},
        {IntSetting::AnimatedFog, 2147483647, OptionsScreen::kFog, "Plain"},
    };
    Make();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        settings.SetInt(c.setting, c.value);
        screen->RefreshValues(f.device);
        EXPECT_EQ(Caption(c.option), c.caption);
    }
}

TEST_F(OptionsScreenTest, ASliderFollowsTheHeldButtonAlongItsTrack)
{
    Make();
    // The music track runs from x 550 to 806 at y 230 to 264.
    FrontEndFixture::PointAt(*screen, 700, 247);
    screen->OnMouseMessage(msg::kLButtonDown, 0);
    screen->Update(nullptr, 0.016f);
    // The value is the distance from the left end of the track: 700 - 550 = 150.
    EXPECT_EQ(settings.GetInt(IntSetting::MusicVolume), 150);
    const struct
    {
        // With the cursor level with the track, x is held to its ends: 500 gives 0 and 900 gives
        // 256. At y 200 the cursor is off the track, so the 256 stays, although x 600 alone would
        // give 50. At 620 the slider follows again, with 70.
        int x, y, expected;
    } moves[] = {{500, 247, 0}, {900, 250, 256}, {600, 200, 256}, {620, 240, 70}};
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.x);
        FrontEndFixture::PointAt(*screen, move.x, move.y);
        screen->Update(nullptr, 0.016f);
        EXPECT_EQ(settings.GetInt(IntSetting::MusicVolume), move.expected);
    }
    EXPECT_EQ(screen->Knob(1).GetX(), 620.0f);
    // Let go, the slider no longer follows.
    screen->OnMouseMessage(msg::kLButtonUp, 0);
    FrontEndFixture::PointAt(*screen, 560, 247);
    screen->Update(nullptr, 0.016f);
    // Position 560 would have given 10 if the slider still followed.
    EXPECT_EQ(settings.GetInt(IntSetting::MusicVolume), 70);
    EXPECT_FALSE(screen->Dragging(1));
}

TEST_F(OptionsScreenTest, BrightnessSetsTheDisplaysRampFromTheSetting)
{
    Make();
    // The brightness track starts at x 150, y 670; a move of the knob has the ramp made again.
    FrontEndFixture::ClickAt(*screen, 250, 680);
    // The click is 100 units from the start of the track: 250 - 150.
    EXPECT_EQ(settings.GetInt(IntSetting::GammaRamp), 100);
    EXPECT_TRUE(screen->rebuild);
    for (const int brightness : {0, 256})
    {
        SCOPED_TRACE(brightness);
        settings.SetInt(IntSetting::GammaRamp, brightness);
        // The setting was written directly and not by the slider, so the flag is raised by hand;
        // the ramp is made again only in a render that finds it up.
        screen->rebuild = true;
        screen->RenderScene(f.device);
        EXPECT_FALSE(screen->rebuild);
        GammaRamp ramp;
        f.device->GetGammaRamp(ramp);
        // A larger setting gives a smaller exponent and so a brighter picture: 0 gives 331 / 255,
        // about 1.30, and 256 gives 75 / 255, about 0.29. Entry 128 then comes to about 0.41 or
        // 0.82 of the full 65535, while entries 0 and 255 stay at the ends.
        const double exponent = (331.0 - brightness) / 255.0;
        for (int i = 0; i < 256; ++i)
        {
            const double expected = 65535.0 * std::pow(i / 255.0, exponent);
            // A difference of one allows for either way of turning the curve into whole numbers.
            // Green and blue must match red exactly, so that the picture takes on no tint.
            ASSERT_NEAR(ramp.red[i], expected, 1.0) << i;
            ASSERT_EQ(ramp.green[i], ramp.red[i]);
            ASSERT_EQ(ramp.blue[i], ramp.red[i]);
        }
    }
}

TEST_F(OptionsScreenTest, TheTipsBoxTogglesAndDoneLeads)
{
    Make();
    // The setting starts at 1, so the first click turns the tips off and the second turns them on
    // again.
    for (const int expected : {0, 1})
    {
        FrontEndFixture::ClickAt(*screen, 790, 55);
        EXPECT_EQ(settings.GetInt(IntSetting::ShowTips), expected);
    }
    settings.SetInt(IntSetting::ShowTips, 0);
    FrontEndFixture::ClickAt(*screen, 800, 660);
    // A request becomes the current state only when the queue is updated; a step of zero is
    // enough, so Done asks for no delay.
    f.stateQueue.Update(0.0f);
    EXPECT_EQ(f.stateQueue.currentState, AppStateQueue::kStateEnterMenus);
    EXPECT_EQ(f.stateQueue.currentParameter, front_end_screen::kMainMenu);
}
} // namespace
