/*
 * Follows the revival dialog from the hero's death to its close. Opening it prices three offers,
 * starts the fade in and shows the figure Dorn. Choosing an offer heals the hero and his pet,
 * takes the price, sets the travel target and starts a fade out, and the dialog closes only when
 * that fade ends. Quit takes the same fade but leaves the hero dead and then asks for the main
 * menu. The remaining tests cover what an open dialog holds outside itself, namely the ambient
 * sound, the effects volume and Dorn's glows, all given back on closing.
 */
#include "ui/RevivalDialog.h"

#include "InterfaceFixture.h"
#include "app/FrontEndScreens.h"
#include "app/SoundManager.h"
#include "characters/CharacterTables.h"
#include "characters/ProgressTables.h"
#include "data/Inventory.h"
#include "engine/EngineLoaders.h"
#include "engine/effects/GlowManager.h"
#include "support/SkinnedBody.h"
#include "support/SoundFixtures.h"
#include "tools/formats/ParticleWriter.h"
#include "world/level/SpellInstanceList.h"
#include "world/level/VisitedLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace
{
// Length of one simulated frame in seconds. The fade tests count in these steps, so 2.5 seconds
// are 50 frames.
constexpr float kFrame = 0.05f;

class RevivalDialogTest : public InterfaceTest
{
  public:
    void SetUp() override
    {
        f.cache->SetEngineResources(&GetEngineLoaders());
        // Dorn with two glowing eyes and a bare hand, written before the interface loads him.
        test_bodies::WriteSkinnedBody(
            f.folder, "MONSTERS/DORN/dorn.sms", {"IDLE"}, {}, 30.0f, 2,
            {{"GLOWLEFTEYE", "DORNEYE"}, {"GLOWRIGHTEYE", "DORNEYE"}, {"HAND", "DORNEYE"}});
        const std::vector<uint8_t> hum = MakeWavBytes(MakeTone(22050, 1, 200, 110.0), 22050, 1);
        f.folder.Write("SOUNDS/AMBIENT/dorn.wav", std::string(hum.begin(), hum.end()));
        InterfaceTest::SetUp();
        MakeLevel();
        // These amounts are the basis of the prices expected below. The pet is left at 1 life so
        // that healing it can be seen.
        hero.SetState(AiStates::kDead);
        hero.stats.life = 0.0f;
        hero.stats.experience = 500;
        hero.stats.fame = 30;
        hero.inventory->AddGold(99);
        pet.stats.life = 1.0f;
    }

    RevivalDialog& Dialog() const { return ui->Get<WindowSlot::RevivalDialog>(); }

    // Depth and target start equal, so a target that still equals the depth means no offer has
    // moved the hero.
    void Open(int32_t depth)
    {
        level->depth = level->travel.targetDepth = depth;
        ui->StartRevival(f.device, level.get());
    }

    void Run(float seconds)
    {
        // Rounding keeps the frame count exact where the division lands just below a whole number,
        // which truncation would turn into one frame fewer.
        for (long frame = std::lround(seconds / kFrame); frame > 0; --frame)
            Frame(kFrame);
    }

    // The choose button of the offer (0-2), or Quit.
    void Choose(int offer) { PressAt(136, 512 + 85 * offer); }
    // Quit lies away from the column of choose buttons and has its own place on the screen.
    void Quit() { PressAt(940, 730); }

    // Walks the level's list of spell instances, which the offers test uses to see the light that
    // staying leaves behind.
    static int SpellInstances(const Level& level)
    {
        int count = 0;
        for (auto* node = level.contents.spellInstances.Head(); node; node = node->next)
            ++count;
        return count;
    }
};

TEST_F(RevivalDialogTest, TheOffersArePricedForTheHerosLevelFameAndPurse)
{
    const struct
    {
        const char* name;
        int32_t level, experience, rank, fame;
        uint32_t gold;
        // The values stand in the order fame, experience, gold. Staying costs a tenth of the
        // experience span of the hero's level, so level 3 pays (2379 - 1424) / 10 = 95, and fame
        // by rank, both capped at what the hero has. The nearby level costs a tenth of the purse
        // rounded down: 99 gold gives 9 and 5 gold gives 0.
        RevivalDialog::Price stay, nearby;
    } cases[] = {
        // Level 1 costs a tenth of 847, and never more than the hero has.
        {"level 1 with 500", 1, 500, 1, 30, 99, {30, 84, 0}, {0, 0, 9}},
        {"level 1 with 20", 1, 20, 1, 400, 0, {50, 20, 0}, {0, 0, 0}},
        {"rank 0", 3, 5000, 0, 0, 1000, {0, (2379 - 1424) / 10, 0}, {0, 0, 100}},
        {"rank 5", 2, 5000, 5, 9000, 5, {(8000 - 4000) / 10, (1424 - 847) / 10, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hero.stats.level = c.level;
        hero.stats.experience = c.experience;
        hero.stats.fameRank = c.rank;
        hero.stats.fame = c.fame;
        // Emptying the purse first makes the next line set the amount instead of adding to the
        // last case's gold.
        hero.inventory->RemoveGold(hero.inventory->GetGold());
        hero.inventory->AddGold(c.gold);
        Open(5);
        const RevivalDialog::Price& stay = Dialog().prices[0];
        const RevivalDialog::Price& nearby = Dialog().prices[1];
        EXPECT_EQ(stay.experience, c.stay.experience);
        EXPECT_EQ(stay.fame, c.stay.fame);
        EXPECT_EQ(stay.gold, 0);
        EXPECT_EQ(nearby.gold, c.nearby.gold);
        EXPECT_EQ(nearby.experience, 0);
        EXPECT_EQ(Dialog().prices[2].gold, 0);
        EXPECT_NE(Dialog().offerLabels[0]->GetText().find("\b" + std::to_string(c.stay.experience) +
                                                          " Experience\b"),
                  std::string::npos);
        EXPECT_NE(Dialog().offerLabels[1]->GetText().find("\b" + std::to_string(c.nearby.gold) + " Gold\b"),
                  std::string::npos);
    }
    // The third offer goes three levels up, so from depth 3 it reaches the town and its text says
    // so. From depth 7 it names the three levels instead.
    Open(3);
    EXPECT_NE(Dialog().offerLabels[2]->GetText().find("back to the town of \bGrove\b"), std::string::npos);
    Open(7);
    EXPECT_NE(Dialog().offerLabels[2]->GetText().find("\bthree levels\b upward"), std::string::npos);
}

TEST_F(RevivalDialogTest, DornRisesOutOfBlackIn255SecondsAndSpeaksOnceWithTheButtonsLiveThroughout)
{
    Open(5);
    EXPECT_TRUE(ui->IsRevivalOpen());
    EXPECT_EQ(Dialog().fade, 255.0f);
    // The buttons take a click from the first frame.
    WindowFixture::PointAt(Dialog(), 136, 512);
    EXPECT_EQ(Dialog().ClickedButton(true), 28);
    // Fifty frames leave a little of the fade and two more finish it. Dorn must stay silent until
    // the fade has reached 0.
    Run(2.5f);
    EXPECT_GT(Dialog().fade, 0.0f);
    EXPECT_FALSE(Said(48));
    Run(0.1f);
    EXPECT_EQ(Dialog().fade, 0.0f);
    EXPECT_EQ(Dialog().fadeSpeed, 0.0f);
    EXPECT_TRUE(Said(48));
    // Forgets the greeting just heard, so that the next second would show it if it were spoken
    // again.
    Hush();
    Run(1.0f);
    EXPECT_FALSE(Said(48));
}

TEST_F(RevivalDialogTest, EachOfferHealsTakesItsPriceAndSendsTheHeroWhereItSays)
{
    const struct
    {
        const char* name;
        int offer;
        int32_t depth;
        // A set, because the nearby offer may lead to either of two depths: from 2 it goes to 3 or
        // 4.
        std::set<int32_t> targets;
        uint32_t gold;
        int32_t experience, fame;
        int piles, lights;
    } cases[] = {
        {"stay", 0, 5, {5}, 99, 500 - 84, 0, 0, 1},
        // The nearby level lies deeper while the hero is no deeper than 2.
        {"nearby from 2", 1, 2, {3, 4}, 90, 500, 30, 0, 0},
        {"three up from 7", 2, 7, {4}, 0, 500, 30, 1, 0},
        {"the town from 3", 2, 3, {0}, 0, 500, 30, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The level is made anew for each case, so piles and lights left by an earlier offer are
        // not counted.
        MakeLevel();
        hero.SetState(AiStates::kDead);
        hero.stats.life = 0.0f;
        hero.stats.experience = 500;
        hero.stats.fame = 30;
        hero.inventory->RemoveGold(hero.inventory->GetGold());
        hero.inventory->AddGold(99);
        pet.stats.life = 1.0f;
        // A recognisable age, which the third offer is expected to stamp on the explored map.
        hero.age = 1234.0f;
        Open(c.depth);
        // Lets the opening fade run out first, so the closing fade measured below starts from 0.
        Run(2.6f);
        Choose(c.offer);
        EXPECT_TRUE(Said(49));
        EXPECT_TRUE(hero.IsAlive());
        EXPECT_EQ(hero.stats.life, static_cast<float>(hero.GetMaxLife()));
        EXPECT_EQ(pet.stats.life, static_cast<float>(pet.GetMaxLife()));
        // With the purse at 99, the nearby offer takes 9 and leaves 90. The third offer shows no
        // gold price, yet it empties the purse and leaves one pile in the level.
        EXPECT_EQ(hero.inventory->GetGold(), c.gold);
        EXPECT_EQ(hero.stats.experience, c.experience);
        EXPECT_EQ(hero.stats.fame, c.fame);
        EXPECT_EQ(c.targets.count(level->travel.targetDepth), 1u) << level->travel.targetDepth;
        // Staying must not trigger a journey, while both other offers leave at once.
        EXPECT_EQ(level->travel.travelImmediately, c.offer != 0);
        EXPECT_EQ(CountItems(*level), c.piles);
        EXPECT_EQ(SpellInstances(*level), c.lights);
        if (c.offer == 2)
        {
            EXPECT_EQ(level->grids.exploredMap->timeStamp, 1234.0f);
        }

        // The buttons are gone at once and the dialog closes with the fade.
        EXPECT_EQ(Dialog().fadeSpeed, 1.0f);
        WindowFixture::PointAt(Dialog(), 136, 512);
        EXPECT_EQ(Dialog().ClickedButton(true), -1);
        // The closing fade takes as long as the opening one: still open after 50 frames, closed
        // within two more.
        Run(2.5f);
        EXPECT_TRUE(ui->IsRevivalOpen());
        Run(0.1f);
        EXPECT_FALSE(ui->IsRevivalOpen());
        // A chosen offer continues the game, so unlike Quit it leaves no state change queued.
        EXPECT_EQ(f.stateQueue.PendingCount(), 0);
    }
}

TEST_F(RevivalDialogTest, TheNearbyLevelLiesEitherWayOnlyBelowDepthTwo)
{
    // The offset is never 0, so the offer cannot lead back to the same level. At depth 2 only the
    // deeper levels remain.
    for (const auto& [depth, offsets] : {std::pair{2, std::set<int32_t>{1, 2}}, {5, {-2, -1, 1, 2}}})
    {
        SCOPED_TRACE(depth);
        Open(depth);
        std::set<int32_t> seen;
        for (int frame = 0; frame < 200; ++frame)
        {
            // A frame of zero length lets the dialog pick again without moving the fade. With 200
            // samples it is very unlikely that one of the offsets is missed.
            Frame(0.0f);
            seen.insert(Dialog().nearbyOffset);
        }
        EXPECT_EQ(seen, offsets);
    }
}

TEST_F(RevivalDialogTest, AnOfferThePurseNoLongerCoversIsRefusedWithTheHerosVoice)
{
    Open(5);
    Run(0.2f);
    // The purse shrank after the offers were priced.
    hero.inventory->RemoveGold(95);
    // The offer was priced at 9 gold from a purse of 99, and only 4 are left now. Earlier speech
    // and sounds are cleared so that what follows belongs to the refused click.
    Hush();
    f.sound.ClearCalls();
    Choose(1);
    EXPECT_TRUE(Said(46));
    EXPECT_GE(f.sound.CountCalls("PlaySample"), 1);
    EXPECT_EQ(hero.inventory->GetGold(), 4u);
    EXPECT_FALSE(hero.IsAlive());
    // A negative speed is the opening fade, still running after 0.2 seconds. A refusal must not
    // turn it into the closing one.
    EXPECT_LT(Dialog().fadeSpeed, 0.0f);
    EXPECT_EQ(level->travel.targetDepth, 5);
    // The other offers still stand.
    Choose(0);
    EXPECT_TRUE(hero.IsAlive());
}

TEST_F(RevivalDialogTest, QuitFadesOutFirstAndOnlyThenAsksForTheMenus)
{
    Open(5);
    Run(2.6f);
    Quit();
    EXPECT_TRUE(Said(49));
    // The request waits for the end of the fade, so the queue stays empty right after the click
    // and through the next 50 frames.
    EXPECT_EQ(f.stateQueue.PendingCount(), 0);
    Run(2.5f);
    EXPECT_EQ(f.stateQueue.PendingCount(), 0);
    Run(0.1f);
    EXPECT_FALSE(ui->IsRevivalOpen());
    ASSERT_EQ(f.stateQueue.PendingCount(), 1);
    // The queue has to be updated before the requested screen can be read from it.
    f.stateQueue.Update(1.0f);
    EXPECT_EQ(f.stateQueue.currentParameter, front_end_screen::kMainMenu);
    // Quitting heals nobody, unlike the three offers.
    EXPECT_FALSE(hero.IsAlive());
}

TEST_F(RevivalDialogTest, ClosingStopsTheLoopEndsDornsGlowsAndGivesTheSoundsTheirVolumeBack)
{
    // The effect carries the name that the tags of Dorn's body refer to, so the manager can find
    // it for them.
    formats::EffectDescription eye;
    eye.name = "DORNEYE";
    eye.texture = {"NONE", "NONE", "NONE"};
    const std::string glowsPath =
        f.folder.Write("PARTICLES/glows.dat", formats::WriteGlowDefinitions({eye}).Str());
    GlowManager glows(f.device, f.cache.get(), &f.settings, glowsPath);
    // A volume of 80 differs clearly from the 5 used while the dialog is open, so the checks below
    // can tell lowered from restored.
    f.settings.SetInt(IntSetting::SfxVolume, 80);
    f.settings.SetInt(IntSetting::MasterVolume, 100);
    // This dialog is built apart from the interface so that it has the glow manager from the
    // start. It is declared after the manager and is therefore destroyed before it.
    RevivalDialog dialog(f.device, f.cache.get(), &f.settings, nullptr, &glows, &f.stateQueue);
    dialog.hero = &hero;
    f.sound.ClearCalls();

    dialog.Show(f.device, level.get());
    // Three tags name the effect, but only the two eyes get a glow and the hand stays bare.
    ASSERT_EQ(dialog.effects.tagGlows.size(), 2u);
    EXPECT_NE(dialog.ambientChannel, -1);
    dialog.Step({nullptr, kFrame, nullptr, level.get()});
    // The eyes follow their tags in Dorn's place below the level.
    EXPECT_EQ(dialog.effects.tagGlows[1].glow->position, (Vec3{1.0f, -99.0f, -25.0f}));
    EXPECT_EQ(f.sound.EffectsMasterVolume(), EffectsMasterVolume(5, 100));

    // Closing empties the glow list and resets the channel to -1, so both are kept here to look at
    // what became of them.
    Glow* eyeGlow = dialog.effects.tagGlows[0].glow;
    const int channel = dialog.ambientChannel;
    dialog.SetOpen(false);
    EXPECT_TRUE(eyeGlow->ended);
    EXPECT_TRUE(dialog.effects.tagGlows.empty());
    EXPECT_EQ(dialog.ambientChannel, -1);
    EXPECT_FALSE(f.sound.FindChannel(channel)->playing);
    EXPECT_EQ(f.sound.EffectsMasterVolume(), EffectsMasterVolume(80, 100));

    // Opened again, Dorn has its glows back.
    dialog.Show(f.device, level.get());
    EXPECT_EQ(dialog.effects.tagGlows.size(), 2u);
}

TEST_F(RevivalDialogTest, TheGamesManagersComeAfterTheInterfaceAndDornsGlowsEndBeforeTheyGo)
{
    formats::EffectDescription eye;
    eye.name = "DORNEYE";
    eye.texture = {"NONE", "NONE", "NONE"};
    const std::string glowsPath =
        f.folder.Write("PARTICLES/glows.dat", formats::WriteGlowDefinitions({eye}).Str());
    // Held by pointer so that the test can destroy the manager while the interface lives on.
    auto glows = std::make_unique<GlowManager>(f.device, f.cache.get(), &f.settings, glowsPath);
    // Opened while the interface has no managers yet: Dorn shows his eyes once they come.
    Open(5);
    EXPECT_TRUE(Dialog().effects.tagGlows.empty());
    // Handing over the managers reaches a dialog that is already open, which adds the glows it
    // could not make when it was shown.
    ui->SetEffectManagers(nullptr, glows.get());
    ASSERT_EQ(Dialog().effects.tagGlows.size(), 2u);
    Glow* eyeGlow = Dialog().effects.tagGlows[0].glow;

    // The game ends its managers while the dialog is still open: the eyes end first, and the dialog goes
    // on without them.
    ui->SetEffectManagers(nullptr, nullptr);
    EXPECT_TRUE(eyeGlow->ended);
    EXPECT_TRUE(Dialog().effects.tagGlows.empty());
    // The manager may go only after the interface has let go of it. The frames and the close that
    // follow would touch it if the dialog had kept a pointer.
    glows.reset();
    Run(0.5f);
    Dialog().SetOpen(false);
    EXPECT_FALSE(Dialog().open);
}

TEST_F(RevivalDialogTest, DornIsDrawnInItsOwnViewOnlyWhileTheDialogIsOpen)
{
    // With the dialog closed the call must not even set up the lights, so the recorded calls stay
    // empty.
    ui->RenderRevivalModel(f.device, game, MatrixIdentity(), MatrixIdentity());
    EXPECT_TRUE(game.calls.empty());
    Open(5);
    ui->RenderRevivalModel(f.device, game, MatrixIdentity(), MatrixIdentity());
    EXPECT_EQ(game.calls, std::vector<std::string>{"ApplyLighting"});
    // While it is open the location label is empty and the dialog covers the whole screen.
    WindowFixture::PointAt(Dialog(), 0, 767);
    EXPECT_TRUE(Dialog().IsMouseOver());
}
} // namespace
