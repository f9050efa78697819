/*
 * Drives the hero's fishing from the cast through the bite to reeling in, against small generated
 * bodies, poles and sounds. SetUp leaves the hero in the cast state, after which the tests choose
 * the animation, call UpdateFishing, SetHook or StopFishing, and let PullIn run the reeling
 * handlers. What happens depends on the animation playing, on the bite's clock and on random
 * draws, so the tests set the first two and either script the draws or use the seeded generator.
 * Splashes are checked through the recorded sound calls and particle bursts.
 */
#include "characters/Character.h"

#include "data/SoundSet.h"
#include "platform/core/Random.h"
#include "support/RandScript.h"
#include "tests/characters/BodyFixtures.h"
#include "world/level/Level.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The hero at a fishing hole, with the seeded generator: bites, set-hooks, stops, and the splashes at the end
// of the line.
namespace
{
// The particle table in SetUp maps the effect names to these numbers. They only have to differ, so
// that the bursts can be told apart.
constexpr int kWaterSplash = 4;
constexpr int kPuddle = 5;

class CharacterFishingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fixed seed makes the hook rates, which are measured over thousands of tries, come out
        // the same on each run.
        GameSrand(11);
        world.WriteStandardSounds();
        for (const char* name : {"SOUNDS/castsplash.wav", "SOUNDS/pullsplash.wav", "SOUNDS/fishsplash.wav"})
            world.WriteSound(name);
        world.WriteBox("HERO/collision.mdl", {-2.5f, 0.0f, -2.5f}, {2.5f, 6.0f, 2.5f});
        world.particles.types = {{"WATERSPLASH", kWaterSplash}, {"FISHPUDDLE", kPuddle}};
        // The body and both poles share these clips, so an animation started on the hero has its
        // counterpart on the pole. The splash keys sit in the cast and the pull.
        const std::vector<body::Clip> clips = {{"IDLE", {}, 2},
                                               {"FISHCAST", {{1.0f, "CASTSPLASH"}}, 4},
                                               {"FISHIDLE", {}, 2},
                                               {"FISHBITE", {}, 30},
                                               {"FISHPULL", {{1.0f, "PULLSPLASH"}}, 4}};
        body::WriteTaggedBody(world, "HERO/body.sms", {}, clips);
        // The two poles differ only in their tag: this one has the FISH tag that places the
        // splashes, the next has a TIP instead.
        body::WriteTaggedBody(world, "POLE/pole.sms", {"FISH"}, clips);
        body::WriteTaggedBody(world, "BARE/pole.sms", {"TIP"}, clips);
        body::WriteTaggedBody(world, "FISH/fish.sms", {}, body::Clips({"SWIM"}));

        hero = std::make_unique<Character>(world.services);
        hero->BuildVisuals("HERO/body.sms", "", "", "", "", "HERO/collision.mdl", "");
        UsePole("POLE/pole.sms");
        hero->visuals.fishModel = std::make_unique<ModelInstance>(world.device, world.cache, world.settings,
                                                                  "FISH/fish.sms", "", "");
        hero->soundBank->Add(SoundEvents::kCastSplash, "SOUNDS/castsplash.wav", false);
        hero->soundBank->Add(SoundEvents::kPullSplash, "SOUNDS/pullsplash.wav", false);
        hero->soundBank->Add(SoundEvents::kFishSplash, "SOUNDS/fishsplash.wav", false);
        // The splash test expects the particles at this x and z, so the two must be changed
        // together.
        hero->visuals.renderWorld = MatrixTranslation(12.0f, 0.0f, 14.0f);
        hero->SetState(AiStates::kFishCast);
        level = &world.TestLevel();
    }

    void UsePole(const std::string& path)
    {
        hero->visuals.poleModel =
            std::make_unique<ModelInstance>(world.device, world.cache, world.settings, path, "", "");
    }

    bool Plays(const char* name) const { return hero->visuals.bodyModel->IsAnimationPlaying(name); }

    // Frames until the body idles again, at most a few seconds of them.
    void PullIn(int32_t handlerState)
    {
        // 100 frames of 0.05 make at most 5 seconds. If the state never changes the loop still
        // ends, and the caller's check on the state fails.
        for (int frame = 0; frame < 100 && hero->ai.aiState == handlerState; ++frame)
        {
            // The animation moves on first, so that the handler sees this frame's keys and whether
            // the pull has ended.
            hero->Animate(0.05f);
            if (handlerState == AiStates::kFishWait)
                hero->UpdateReelingCatch(0.05f, *level);
            else
                hero->UpdateReelingIn(0.05f, *level);
        }
    }

    // Declared before the hero so that it is destroyed after him, since he is built on its
    // services. The level pointer is borrowed from this world as well.
    CharacterWorld world;
    std::unique_ptr<Character> hero;
    Level* level = nullptr;
};

TEST_F(CharacterFishingTest, NoBiteWhileTheCastOrABitePlays)
{
    for (const char* playing : {"FISHCAST", "FISHBITE"})
    {
        SCOPED_TRACE(playing);
        hero->PlayAnimation(playing, false, 1.0f);
        hero->fishing.biteTime = 0.25f;
        hero->fishing.biteSpeed = 0.5f;
        // The bite roll comes up every time.
        ScopedRandScript script({0, 0, 0, 0, 0, 0});
        // With a step of zero the clock can change only if a new bite restarts it, so an unchanged
        // 0.25 proves that none began.
        hero->UpdateFishing(0.0f, *level);
        EXPECT_TRUE(Plays(playing));
        EXPECT_FLOAT_EQ(0.25f, hero->fishing.biteTime);
    }

    hero->PlayAnimation("FISHIDLE", true, 1.0f);
    {
        // The first draw brings up the bite, and the last keeps rings off the water.
        ScopedRandScript script({0, 32767, 0, 999});
        hero->UpdateFishing(0.1f, *level);
    }
    EXPECT_TRUE(Plays("FISHBITE"));
    EXPECT_TRUE(hero->fishing.fishBiting);
    EXPECT_FLOAT_EQ(1.0f, hero->fishing.biteSpeed);
    // The bite sets the clock to zero and the same call then adds its step of 0.1.
    EXPECT_FLOAT_EQ(0.1f, hero->fishing.biteTime) << "the clock runs from the bite's own frame";
    EXPECT_TRUE(Plays("FISHBITE") && hero->visuals.poleModel->IsAnimationPlaying("FISHBITE"));
}

TEST_F(CharacterFishingTest, TheHookTakesByTheBitesClock)
{
    struct Case
    {
        const char* what;
        float biteSpeed;
        float intoTheBite;
        double expected;
        double within;
    };
    // The chance falls evenly from 1 at the bite to 0 at three quarters: 1 - 0.5 / 0.75 = 1/3. The
    // outer rows allow no deviation, as every try or none must hook; the middle one allows 0.03,
    // over three standard deviations for 3000 tries.
    const Case cases[] = {
        {"at the bite", 1.0f, 0.0f, 1.0, 0.0},
        {"half a second into a fast bite", 1.0f, 0.5f, 1.0 / 3.0, 0.03},
        {"past three quarters", 1.0f, 0.8f, 0.0, 0.0},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.what);
        constexpr int kTries = 3000;
        int hooked = 0;
        for (int i = 0; i < kTries; ++i)
        {
            // SetHook leaves the hero in the waiting state, so each try has to put him back to
            // fishing.
            hero->SetState(AiStates::kFishCast);
            hero->PlayAnimation("FISHBITE", false, t.biteSpeed);
            hero->fishing.biteTime = 0.0f;
            hero->fishing.biteSpeed = t.biteSpeed;
            // No new bite and no rings in this frame: only the clock moves.
            {
                ScopedRandScript script({32767, 999});
                hero->UpdateFishing(t.intoTheBite, *level);
            }
            // The script's scope has ended, so this roll comes from the seeded generator and the
            // rate is a real one.
            hero->SetHook();
            hooked += hero->fishing.fishHooked ? 1 : 0;
            ASSERT_EQ(AiStates::kFishWait, hero->ai.aiState);
        }
        EXPECT_NEAR(t.expected, hooked / static_cast<double>(kTries), t.within);
    }
    EXPECT_TRUE(hero->visuals.fishModel->IsPlaying()) << "the fish on the line swims";
}

TEST_F(CharacterFishingTest, ASetHookWithoutABitePullsInNothing)
{
    hero->PlayAnimation("FISHIDLE", true, 1.0f);
    hero->SetHook();
    EXPECT_FALSE(hero->fishing.fishHooked);
    EXPECT_EQ(AiStates::kFishWait, hero->ai.aiState);
    EXPECT_TRUE(Plays("FISHPULL"));
    // The empty line is pulled in through the same waiting state as a catch, and only the end of
    // the pull finishes it.
    PullIn(AiStates::kFishWait);
    EXPECT_EQ(AiStates::kFishDone, hero->ai.aiState);
    EXPECT_FALSE(hero->fishing.fishHooked);
}

TEST_F(CharacterFishingTest, StoppingReelsInAndLetsTheHoleGo)
{
    // The hero only points at the hole. It lives on this test's stack and goes before he does, so
    // the pointer must be null by the end.
    Item hole(world.services);
    for (const int32_t from : {AiStates::kFishCast, AiStates::kFishWait})
    {
        SCOPED_TRACE(from);
        hero->SetState(from);
        hero->ai.interactionObject = &hole;
        hero->PlayAnimation("FISHIDLE", true, 1.0f);
        hero->StopFishing();
        EXPECT_EQ(AiStates::kFishReel, hero->ai.aiState);
        PullIn(AiStates::kFishReel);
        EXPECT_EQ(AiStates::kIdle, hero->ai.aiState);
        EXPECT_EQ(nullptr, hero->ai.interactionObject);
    }
}

TEST_F(CharacterFishingTest, SplashesSitOnTheWaterAtTheEndOfTheLine)
{
    for (const bool tagged : {true, false})
    {
        SCOPED_TRACE(tagged ? "a pole with a line's end" : "a pole without one");
        UsePole(tagged ? "POLE/pole.sms" : "BARE/pole.sms");
        hero->SetState(AiStates::kFishCast);
        hero->PlayAnimation("FISHCAST", false, 1.0f);
        // One step plays the cast past its splash key, which UpdateFishing then acts on.
        hero->Animate(0.05f);
        // Cleared on each pass, so that setup and the previous pole do not add to the counts.
        world.particles.bursts.clear();
        world.sound.ClearCalls();
        {
            // No bite, no ring.
            ScopedRandScript script({0, 32767, 999});
            hero->UpdateFishing(0.05f, *level);
        }
        EXPECT_EQ(1, world.sound.CountCalls("PlaySample")) << "the cast's splash sounds either way";
        if (!tagged)
        {
            // Without the FISH tag there is no place to put the particles, so none are made,
            // though the sound still plays.
            EXPECT_TRUE(world.particles.bursts.empty());
            continue;
        }
        // 20 splash bursts come first, then 3 puddles, which is why the type below changes at
        // index 20.
        ASSERT_EQ(23u, world.particles.bursts.size());
        for (size_t i = 0; i < world.particles.bursts.size(); ++i)
        {
            const TableParticles::Burst& p = world.particles.bursts[i];
            EXPECT_EQ(i < 20 ? kWaterSplash : kPuddle, p.type) << i;
            // The tag at (0, 1, 0) or so, moved by the hero's placement, dropped onto the water.
            EXPECT_FLOAT_EQ(12.0f, p.position.x);
            EXPECT_FLOAT_EQ(14.0f, p.position.z);
            EXPECT_FLOAT_EQ(level->WaterHeightAt(p.position), p.position.y);
        }
    }
}
} // namespace
