#include "characters/Character.h"

#include "app/SoundManager.h"
#include "data/SoundSet.h"
#include "tests/characters/CharacterFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr float kStep = 0.5f;
constexpr int32_t kLevelUp = 20;
constexpr int32_t kNewQuest = 29;
constexpr int32_t kSilent = 25;

// A hero with one recorded line for the level-up and the new-quest events, nothing for the poison event; the
// test reads what the fake sound library was told.
struct Narration
{
    explicit Narration(int effects, int master = 100)
    {
        world.settings.SetInt(IntSetting::SfxVolume, effects);
        world.settings.SetInt(IntSetting::MasterVolume, master);
        world.WriteSound("SOUNDS/VOICES/NARRATOR/levelup1.ogg");
        world.WriteSound("SOUNDS/VOICES/NARRATOR/newquest1.ogg");
        hero.identity.headIndex = 0;
        hero.soundBank->Add(kLevelUp, "SOUNDS/VOICES/NARRATOR/levelup1.ogg", false);
        hero.soundBank->Add(kNewQuest, "SOUNDS/VOICES/NARRATOR/newquest1.ogg", false);
        world.sound.ClearCalls();
    }

    std::vector<long long> Arguments(const std::string& call, std::size_t argument) const
    {
        std::vector<long long> values;
        for (const FakeSoundLibrary::Call& c : world.sound.Calls())
            if (c.name == call)
                values.push_back(c.args[argument]);
        return values;
    }
    std::vector<long long> MasterVolumes() const { return Arguments("SetEffectsMasterVolume", 0); }
    std::vector<long long> LineVolumes() const { return Arguments("SetChannelVolumeAbsolute", 1); }
    int Plays() const { return world.sound.CountCalls("PlaySample"); }

    CharacterWorld world;
    Character hero{world.services};
};
} // namespace

// Lines of two forced events said in one step play one slot apart; the effects come back up when the
// second slot is over.
TEST(CharacterNarratorTest, TwoForcedEventsPlayOneSlotApart)
{
    Narration n(100);
    n.hero.Say(kLevelUp, true);
    n.hero.Say(kNewQuest, true);
    EXPECT_EQ(1, n.Plays());
    EXPECT_EQ(std::vector<long long>{102}, n.MasterVolumes());
    // The second Say runs the narrator once more, which keeps the playing line loud.
    EXPECT_EQ((std::vector<long long>{175, 175}), n.LineVolumes());
    EXPECT_EQ(kLevelUp, n.hero.narrator.lastNarratorEvent);

    std::vector<int> playsAt;
    for (int step = 1; step <= 10; ++step)
    {
        const int before = n.Plays();
        n.hero.UpdateNarrator(kStep);
        if (n.Plays() != before)
            playsAt.push_back(step);
        if (step == 9)
        {
            EXPECT_EQ(kNewQuest, n.hero.narrator.lastNarratorEvent);
        }
    }
    EXPECT_EQ(std::vector<int>{5}, playsAt);
    EXPECT_EQ((std::vector<long long>{102, 102, 255}), n.MasterVolumes());
    EXPECT_EQ(kNoNarratorEvent, n.hero.narrator.lastNarratorEvent);
    EXPECT_EQ(-1, n.hero.narrator.narratorChannel);
    EXPECT_TRUE(n.hero.narrator.narratorQueue.empty());
}

TEST(CharacterNarratorTest, WhatIsDroppedAndWhatPlays)
{
    Narration n(100);
    n.hero.Say(kLevelUp, true);
    n.hero.Say(kNewQuest, false);
    n.hero.Say(kLevelUp, true);
    EXPECT_EQ(1, n.Plays());
    EXPECT_TRUE(n.hero.narrator.narratorQueue.empty());

    for (int step = 0; step < 5; ++step)
        n.hero.UpdateNarrator(kStep);
    EXPECT_EQ(kNoNarratorEvent, n.hero.narrator.lastNarratorEvent);
    // Free again: the same event plays, and so does an unforced one once its slot has passed.
    n.hero.Say(kLevelUp, true);
    EXPECT_EQ(2, n.Plays());
    for (int step = 0; step < 6; ++step)
        n.hero.UpdateNarrator(kStep);
    n.hero.Say(kNewQuest, false);
    EXPECT_EQ(3, n.Plays());

    Character monster(n.world.services);
    monster.soundBank->Add(kLevelUp, "SOUNDS/VOICES/NARRATOR/levelup1.ogg", false);
    n.world.sound.ClearCalls();
    monster.Say(kLevelUp, true);
    EXPECT_TRUE(monster.narrator.narratorQueue.empty());
    EXPECT_TRUE(n.world.sound.Calls().empty());
}

// The effects drop by 60 points of the effects volume and return to the sound manager's own level; the line
// is 75 points louder than the effects, at most full.
TEST(CharacterNarratorTest, VolumesFollowTheSettings)
{
    struct Case
    {
        int effects;
        int master;
        std::vector<long long> masterVolumes;
        std::vector<long long> lineVolumes;
    };
    const Case cases[] = {
        {100, 100, {102, 255}, {175, 175, 175, 175, 175}},
        {30, 100, {0, 76}, {105, 105, 105, 105, 105}},
        {100, 60, {61, 153}, {175, 175, 175, 175, 175}},
        {0, 100, {0, 0}, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.effects);
        Narration n(test.effects, test.master);
        n.hero.Say(kLevelUp, true);
        for (int step = 0; step < 5; ++step)
            n.hero.UpdateNarrator(kStep);
        EXPECT_EQ(test.masterVolumes, n.MasterVolumes());
        EXPECT_EQ(test.lineVolumes, n.LineVolumes());
        EXPECT_EQ(test.effects > 0 ? 1 : 0, n.Plays());
        EXPECT_EQ(kNoNarratorEvent, n.hero.narrator.lastNarratorEvent);
        EXPECT_EQ(test.masterVolumes.back(), EffectsMasterVolume(test.effects, test.master));
    }
}

// An event without recordings still takes its slot with the effects turned down, and the narrator touches
// no channel it did not start.
TEST(CharacterNarratorTest, EventWithoutLinesDucksAndRestoresOnly)
{
    Narration n(100);
    n.hero.Say(kSilent, true);
    for (int step = 0; step < 5; ++step)
        n.hero.UpdateNarrator(kStep);
    EXPECT_EQ(0, n.Plays());
    EXPECT_EQ((std::vector<long long>{102, 255}), n.MasterVolumes());
    EXPECT_TRUE(n.LineVolumes().empty());
    EXPECT_EQ(-1, n.hero.narrator.narratorChannel);
    n.hero.UpdateNarrator(kStep);
    EXPECT_EQ(2u, n.MasterVolumes().size());
}

// The narrator lowers the effects through the sound library of the character's services, never through
// whichever library the process holds; a character made without one says its lines and sets no volume.
TEST(CharacterNarratorTest, TheVolumesGoToTheLibraryOfTheServices)
{
    Narration n(100);
    FakeSoundLibrary elsewhere;
    elsewhere.Init(44100, 16, 0);
    {
        ScopedSoundLibrary process{elsewhere};
        n.hero.Say(kLevelUp, true);
    }
    EXPECT_EQ(std::vector<long long>{102}, n.MasterVolumes());
    EXPECT_EQ(0, elsewhere.CountCalls("SetEffectsMasterVolume"));

    GameServices without = n.world.services;
    without.sound = nullptr;
    Character quiet(without);
    quiet.identity.headIndex = 0;
    n.world.sound.ClearCalls();
    quiet.Say(kLevelUp, true);
    quiet.UpdateNarrator(kStep * 10.0f);
    EXPECT_TRUE(n.MasterVolumes().empty());
}
