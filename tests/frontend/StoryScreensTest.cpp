/*
 * Steps the story pages and the farewell screen frame by frame and checks their fades, movement,
 * narration and the transitions they ask for. Most checks count frames of a fixed step, because a
 * page offers its button only when its fade in has ended and asks for the next screen only when
 * its fade out has. FadeIn and Leave wrap those two halves. The last test runs the second page
 * over a world with loaded tables, where entering the page makes a quest that the client must also
 * hold.
 */
#include "BackdropFixture.h"
#include "NewGameFixture.h"
#include "app/SoundManager.h"
#include "characters/Quest.h"
#include "frontend/IntroPage2Screen.h"
#include "frontend/IntroPageScreen.h"
#include "frontend/RetireScreen.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

namespace screen = front_end_screen;

namespace
{
class StoryScreensTest : public NewGameScreensTest
{
  protected:
    void SetUp() override
    {
        // A generated tone takes the narrator's place, stored as WAV bytes under the .ogg name. It
        // is written before the base set-up, so the file is there before any screen is entered.
        const std::vector<uint8_t> voice = MakeWavBytes(MakeTone(22050, 1, 40), 22050, 1);
        f.folder.Write("SOUNDS/VOICES/NARRATOR/intro.ogg", std::string(voice.begin(), voice.end()));
        NewGameScreensTest::SetUp();
    }
    // Frames of the step until the page shows "Continue..."; how many it took.
    static int FadeIn(StoryPageScreen& page, float step)
    {
        int frames = 0;
        // The limit keeps a page that never shows its button from hanging the test; such a page
        // returns 100.
        while (!page.ContinueShown() && frames < 100)
        {
            page.Update(nullptr, step);
            ++frames;
        }
        return frames;
    }
    // Presses "Continue..." and runs frames until the page has asked for something.
    std::vector<Transition> Leave(StoryPageScreen& page)
    {
        FrontEndFixture::ClickAt(page, 850, 724);
        // The click only starts the fade out, so frames have to follow it. If nothing is asked for
        // within 20 frames, the loop gives up and the caller's comparison fails.
        for (int i = 0; i < 20 && f.stateQueue.PendingCount() == 0; ++i)
            page.Update(nullptr, FrontEnd::kMaxStep);
        return f.Asked();
    }
};

// The fade runs from 255 to 0 at 100 a second. Eight capped steps of 30 take off 240, which leaves
// 15 for the ninth.
TEST_F(StoryScreensTest, APageFadesInBeforeItOffersContinueAndFadesOutToWhatFollows)
{
    auto& page = Enter<IntroPageScreen>(screen::kIntroPage);
    float before = page.fade.level;
    for (int frame = 0; frame < 8; ++frame)
    {
        page.Update(nullptr, FrontEnd::kMaxStep);
        // A capped step moves the fade by 30 at most, and the button waits for the fade to end.
        EXPECT_NEAR(before - page.fade.level, 30.0f, 1e-3f);
        EXPECT_FALSE(page.ContinueShown());
        before = page.fade.level;
    }
    page.Update(nullptr, FrontEnd::kMaxStep);
    // The ninth step could take 30 but only 15 are left, so exact zero shows that the level stops
    // there instead of going below.
    EXPECT_EQ(page.fade.level, 0.0f);
    EXPECT_TRUE(page.ContinueShown());
    EXPECT_EQ(Leave(page), Menus({screen::kIntroPage2}));
    EXPECT_FALSE(page.ContinueShown());

    // A whole fade is 2.55 seconds at any frame rate; entered again, the page starts over.
    auto& second = Enter<IntroPage2Screen>(screen::kIntroPage2);
    // A step of 0.04 takes 4 off the level: 63 frames reach 252 of 255, and the 64th finishes.
    EXPECT_EQ(FadeIn(second, 0.04f), 64);
    EXPECT_EQ(Leave(second), (std::vector<Transition>{{AppStateQueue::kStateStartGame, 0}}));
    Enter<IntroPage2Screen>(screen::kIntroPage2);
    // Read through the reference from the first entry, so the test relies on the front end keeping
    // one object for this screen.
    EXPECT_EQ(second.fade.level, ScreenFade::kBlack);
    EXPECT_FALSE(second.ContinueShown());
}

TEST_F(StoryScreensTest, TheStoryRisesAndThePicturesSlideDownToTheirEnds)
{
    auto& page = Enter<IntroPageScreen>(screen::kIntroPage);
    // Ten steps of 0.1 add up to one second of movement, and the two offsets below are the places
    // reached by then.
    for (int frame = 0; frame < 10; ++frame)
        page.Update(nullptr, 0.1f);
    EXPECT_NEAR(page.textOffset, 690.0f, 1e-3f);
    EXPECT_NEAR(page.pictureOffset, 364.0f, 1e-3f);
    EXPECT_EQ(page.GetText()->GetY(), page.textOffset);
    // Long enough for both movements to finish; the exact comparisons after it show that they stop
    // on their end values and do not run past them.
    for (int frame = 0; frame < 300; ++frame)
        page.Update(nullptr, FrontEnd::kMaxStep);
    EXPECT_EQ(page.textOffset, IntroPageScreen::kTextEnd);
    EXPECT_EQ(page.pictureOffset, StoryPageScreen::kPictureEnd);
}

// The table follows a shift of 75 kept within 0 to 255: effects go down by it and the voice goes
// up. For 50 that gives -25, held at 0, and 125; for 200 it gives 125 and 275, held at 255. The
// master setting of 80 plays no part in these numbers, only in the volume restored on leaving.
TEST_F(StoryScreensTest, TheNarratorIsHeardOverLoweredEffectsUntilThePageIsLeftOnce)
{
    const struct
    {
        int effects;
        int lowered;
        int voice;
    } cases[] = {{50, 0, 125}, {200, 125, 255}, {100, 25, 175}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.effects);
        // Both volumes are set before the page is entered, because entering is what lowers the
        // effects and starts the voice.
        f.settings.SetInt(IntSetting::SfxVolume, c.effects);
        f.settings.SetInt(IntSetting::MasterVolume, 80);
        auto& page = Enter<IntroPageScreen>(screen::kIntroPage);
        EXPECT_EQ(f.sound.EffectsMasterVolume(), c.lowered);
        const int channel = page.narrationChannel;
        const FakeSoundLibrary::Channel* voice = f.sound.FindChannel(channel);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->volume, c.voice);
        EXPECT_TRUE(voice->absolute);

        FadeIn(page, FrontEnd::kMaxStep);
        Leave(page);
        // The channel number was saved before leaving, so the stopped channel can still be looked
        // up.
        EXPECT_FALSE(f.sound.FindChannel(channel)->playing);
        EXPECT_EQ(f.sound.EffectsMasterVolume(), EffectsMasterVolume(c.effects, 80));
        // The manager leaves the page too when it switches; that changes nothing more.
        f.sound.ClearCalls();
        frontEnd->SwitchScreen(screen::kIntroPage2);
        EXPECT_EQ(f.sound.CountCalls("SetEffectsMasterVolume"), 0);
        EXPECT_EQ(f.sound.CountCalls("StopChannel"), 0);
    }

    // Without a free channel the page runs silent, and leaving stops nothing.
    f.sound.SetChannelLimit(0);
    auto& page = Enter<IntroPageScreen>(screen::kIntroPage);
    EXPECT_EQ(page.narrationChannel, -1);
    f.sound.ClearCalls();
    page.OnLeave();
    EXPECT_EQ(f.sound.CountCalls("StopChannel"), 0);
}

// Two full fades are counted at 30 a frame. The choices appear on the ninth frame, and after the
// click the transition is asked for on the ninth frame again, not earlier.
TEST_F(StoryScreensTest, TheFarewellWaitsForItsFadeAndLeadsWhereTheChoiceSays)
{
    const struct
    {
        int button;
        int next;
    } cases[] = {{RetireScreen::kRetireForever, screen::kMainMenu},
                 {RetireScreen::kCreateDescendant, screen::kDescendantDifficulty}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        // The button's number makes the summary differ between the two passes, so text left from
        // the first cannot satisfy the second.
        client->retirementSummary = "Summary " + std::to_string(c.button);
        auto& farewell = Enter<RetireScreen>(screen::kRetirement);
        farewell.Render(f.device);
        EXPECT_EQ(farewell.GetText()->GetText(), RetireScreen::FarewellText() + client->retirementSummary);
        for (int frame = 0; frame < 8; ++frame)
        {
            farewell.Update(nullptr, FrontEnd::kMaxStep);
            ASSERT_FALSE(farewell.ChoicesShown());
        }
        farewell.Update(nullptr, FrontEnd::kMaxStep);
        ASSERT_TRUE(farewell.ChoicesShown());
        ASSERT_TRUE(Click(farewell, c.button));
        EXPECT_FALSE(farewell.ChoicesShown());
        for (int frame = 0; frame < 8; ++frame)
            farewell.Update(nullptr, FrontEnd::kMaxStep);
        EXPECT_TRUE(f.Asked().empty());
        farewell.Update(nullptr, FrontEnd::kMaxStep);
        EXPECT_EQ(f.Asked(), Menus({c.next}));
        // One more frame after the request shows that a finished fade does not ask again.
        farewell.Update(nullptr, FrontEnd::kMaxStep);
        EXPECT_TRUE(f.Asked().empty());
    }
}

// The second page over a game that has loaded the sample tables, so its master quests are real.
class MasterQuestTest : public BackdropTest
{
  protected:
    AppStateQueue stateQueue;
};

TEST_F(MasterQuestTest, EachEntryOfTheSecondPageMakesAMasterQuestTheGameKeepsACopyOf)
{
    FrontEnd frontEnd(device, &world->sample.cache, &world->sample.settings, world->client.get(), &stateQueue,
                      world->music.get());
    auto* page = static_cast<IntroPage2Screen*>(frontEnd.GetScreen(screen::kIntroPage2));
    // Holds copies, because the second entry makes another quest and the comparison at the end
    // needs both.
    std::vector<Quest> made;
    for (int entry = 0; entry < 2; ++entry)
    {
        frontEnd.SwitchScreen(screen::kIntroPage2);
        ASSERT_NE(page->GetMasterQuest(), nullptr);
        made.push_back(*page->GetMasterQuest());
        EXPECT_EQ(made.back().kind, 6u);
        EXPECT_EQ(made.back().giverName, "Bremen");
        // Drawn from 40 to 50, and the generator adds up to 2 more.
        EXPECT_GE(made.back().depth, 40u);
        EXPECT_LE(made.back().depth, 52u);
        ASSERT_NE(world->client->choices.masterQuest, nullptr);
        EXPECT_EQ(world->client->choices.masterQuest->offerText, made.back().offerText);
        page->Render(device);
        EXPECT_EQ(page->GetText()->GetText(), made.back().offerText);
    }
    // Text and gold are joined so that a difference in either one is enough to tell the two quests
    // apart.
    EXPECT_NE(made[0].offerText + std::to_string(made[0].rewardGold),
              made[1].offerText + std::to_string(made[1].rewardGold));
}
} // namespace
