/*
 * Runs Character::Update one step at a time and judges it by the numbered steps it reports and by
 * the state it leaves behind. UpdateFight::Step attaches a spy for one call and hands back the
 * numbers, which the tests compare with a run from 1 to the step where Update should stop. In
 * these tests a full pass reports 26 steps, while being dead, in town, too far away or given no
 * time ends it sooner. Fights are built afresh for separate cases, so a death in one does not
 * reach the next.
 */
#include "characters/Character.h"

#include "data/TipDatabase.h"
#include "tests/characters/FightFixtures.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
// Keeps the numbers in the order they arrive, so a skipped, repeated or swapped step makes the
// comparison fail.
struct StepSpy final : UpdateObserver
{
    void OnUpdateStep(int32_t step) override { steps.push_back(step); }
    std::vector<int32_t> steps;
};

// Counts from 1 to last inclusive: StepsUpTo(6) gives 1, 2, 3, 4, 5, 6. A negative last would turn
// into a huge size in the cast.
std::vector<int32_t> StepsUpTo(int32_t last)
{
    std::vector<int32_t> steps(static_cast<size_t>(last));
    std::iota(steps.begin(), steps.end(), 1);
    return steps;
}

// Walks the whole list, so it counts what lies in the level whoever left it there. The drop tests
// rely on the level starting with no items.
int32_t LevelItemCount(const Level& level)
{
    int32_t n = 0;
    for (auto* node = level.contents.items.Head(); node; node = node->next)
        ++n;
    return n;
}

struct UpdateFight : FightWorld
{
    // One step of the character with the hero's position as the reference point.
    std::vector<int32_t> Step(Character& c, float dt = 0.02f)
    {
        StepSpy spy;
        // The spy lives on this call's stack, so the pointer has to be cleared before returning or
        // a later Update would call into a dead object.
        c.updateObserver = &spy;
        c.Update(hero.placement.position, dt, *level);
        c.updateObserver = nullptr;
        return spy.steps;
    }
};
} // namespace

TEST(CharacterUpdateTest, StepsRunInOrder)
{
    UpdateFight f;
    EXPECT_EQ(StepsUpTo(26), f.Step(f.monster));
    EXPECT_TRUE(f.monster.placement.linked);
    EXPECT_TRUE(f.monster.placement.collidable);

    // A dead character stops after step 1, but that step still takes it out of the level and out
    // of collision.
    f.monster.SetState(AiStates::kDead);
    EXPECT_EQ(StepsUpTo(1), f.Step(f.monster));
    EXPECT_FALSE(f.monster.placement.linked);
    EXPECT_FALSE(f.monster.placement.collidable);

    Character pet{f.world.services};
    pet.SetState(AiStates::kInTown);
    EXPECT_EQ(StepsUpTo(2), f.Step(pet));
}

TEST(CharacterUpdateTest, StillStepNeitherMovesFacesNorDies)
{
    UpdateFight f;
    // The target stands 10 units along x and the hero's life is zero, so both a turn and a death
    // are due. The step without time must leave both undone.
    f.monster.SetPosition({10.0f, 1.5f, 0.0f});
    f.hero.ai.target = &f.monster;
    f.hero.stats.life = 0.0f;
    const Vec3 forward = f.hero.placement.forward;
    EXPECT_EQ(StepsUpTo(18), f.Step(f.hero, 0.0f));
    EXPECT_EQ(AiStates::kIdle, f.hero.ai.aiState);
    EXPECT_FLOAT_EQ(forward.x, f.hero.placement.forward.x);
    EXPECT_TRUE(f.hero.placement.linked);
    EXPECT_TRUE(f.hero.placement.collidable);

    // A real step faces the target and notices the death.
    f.Step(f.hero);
    EXPECT_EQ(AiStates::kDying, f.hero.ai.aiState);
}

TEST(CharacterUpdateTest, Activity)
{
    struct Case
    {
        const char* name;
        Vec3 position;
        bool active;
    };
    // The limit of 64 is inclusive and measured on the ground: 500 up and 64 along z still counts
    // as 64 away.
    const Case cases[] = {
        {"64 away", {64.0f, 1.5f, 0.0f}, true},
        {"64.01 away", {64.01f, 1.5f, 0.0f}, false},
        {"height does not count", {0.0f, 500.0f, 64.0f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UpdateFight f;
        f.monster.SetPosition(c.position);
        // Target, timer and link are set beforehand so that going inactive has something to clear;
        // otherwise the checks below would pass without it.
        f.monster.ai.target = &f.hero;
        f.monster.combat.attackTimer = 1.0f;
        f.monster.LinkToLevel(*f.level);
        const std::vector<int32_t> steps = f.Step(f.monster);
        EXPECT_EQ(c.active, f.monster.ai.active);
        EXPECT_EQ(c.active ? StepsUpTo(26) : StepsUpTo(6), steps);
        if (!c.active)
        {
            EXPECT_EQ(nullptr, f.monster.ai.target);
            EXPECT_FLOAT_EQ(0.0f, f.monster.combat.attackTimer);
            EXPECT_FALSE(f.monster.placement.linked);
        }
    }

    UpdateFight f;
    Character minion{f.world.services};
    // A minion 500 units off is active because its leader is, not because of its own distance.
    f.monster.AddMinion(&minion);
    minion.SetPosition({500.0f, 1.5f, 0.0f});
    f.monster.ai.active = true;
    minion.UpdateActiveFlag(f.hero.placement.position);
    EXPECT_TRUE(minion.ai.active);
    f.monster.ai.active = false;
    f.monster.SetPosition({500.0f, 1.5f, 0.0f});
    // A dying monster is active at 500 units too. Its flag was set to false first, so the true
    // below has to come from the call.
    f.monster.SetState(AiStates::kDying);
    f.monster.UpdateActiveFlag(f.hero.placement.position);
    EXPECT_TRUE(f.monster.ai.active);
}

TEST(CharacterUpdateTest, HeroCountsDepthAndGetsTips)
{
    UpdateFight f;
    f.Step(f.hero);
    EXPECT_EQ(0, f.hero.stats.statistics[kStatisticDeepestDepth]);
    f.level->depth = 3;
    f.Step(f.hero);
    EXPECT_EQ(3, f.hero.stats.statistics[kStatisticDeepestDepth]);

    for (int32_t showTips : {1, 0})
    {
        SCOPED_TRACE(showTips);
        UpdateFight t;
        formats::BlockTextWriter writer;
        writer.Line("CONTEXT_TIP", "HEALTHLOW", "Drink a potion.");
        writer.Line("CONTEXT_TIP", "LEVELUP", "Spend your points.");
        t.world.folder.Write("TIPS/tips.dat", writer.Str());
        TipDatabase tips("TIPS/tips.dat");
        t.world.services.tips = &tips;
        t.world.settings.SetInt(IntSetting::ShowTips, showTips);
        // At 20 of 100 life the tip must stay unseen, and at 14.5 it must appear, so the threshold
        // lies between the two.
        t.hero.stats.life = 20.0f;
        t.Step(t.hero);
        EXPECT_FALSE(tips.shown[static_cast<int>(TipContext::HealthLow)]);
        t.hero.stats.life = 14.5f;
        t.hero.stats.statPoints = 2;
        t.Step(t.hero);
        EXPECT_EQ(showTips == 1, tips.shown[static_cast<int>(TipContext::HealthLow)]);
        EXPECT_EQ(showTips == 1, tips.shown[static_cast<int>(TipContext::LevelUp)]);
        // The database is declared after the fight and destroyed before it, so the services must
        // let go of it here.
        t.world.services.tips = nullptr;
    }
}

TEST(CharacterUpdateTest, KnockedOutPetLosesPoisonAndDeadMinionsLeave)
{
    UpdateFight f;
    Character pet{f.world.services};
    pet.party.isPet = true;
    f.hero.AddMinion(&pet);
    pet.stats.life = 1.0f;
    pet.AddEffectCopy(*f.level, *FightWorld::Effect(EffectTypes::kHpRecharge, -1.0f, Activations::kUsage, 30),
                      0, nullptr, false);
    pet.GetEffectAt(Activations::kUsage, 0)->name = "POISON";
    // Proves the effect can be found by the name just given, so that its absence after the step
    // means it was removed.
    ASSERT_TRUE(pet.HasEffectNamed("POISON"));
    f.Step(pet);
    EXPECT_FALSE(pet.HasEffectNamed("POISON"));

    Character first{f.world.services}, second{f.world.services}, living{f.world.services};
    for (Character* c : {&first, &second, &living})
        f.monster.AddMinion(c);
    // The two that leave stand next to each other at the front, which would catch a removal loop
    // that skips the neighbour of an erased entry.
    first.SetState(AiStates::kDead);
    second.SetState(AiStates::kDying);
    f.Step(f.monster);
    ASSERT_EQ(1u, f.monster.party.minions.size());
    EXPECT_EQ(&living, f.monster.party.minions[0]);
}

TEST(CharacterUpdateTest, Deaths)
{
    // A summoned creature is dispelled: no dying, no drops.
    {
        UpdateFight f;
        f.monster.effectState.summonTimeLeft = 5.0f;
        // The sword gives the creature something to drop, so an empty level afterwards means that
        // dropping was skipped.
        ASSERT_NE(nullptr, f.Equip(f.monster, Slots::kLeftHand, ItemType::Sword, 1, 2));
        f.monster.stats.life = 0.0f;
        f.Step(f.monster);
        EXPECT_TRUE(f.monster.removeFromLevel);
        EXPECT_EQ(AiStates::kDead, f.monster.ai.aiState);
        EXPECT_EQ(0, LevelItemCount(*f.level));
    }
    // The hero counts the death and keeps its things.
    {
        UpdateFight f;
        f.hero.combat.dropsLoot = false;
        ASSERT_NE(nullptr, f.Equip(f.hero, Slots::kLeftHand, ItemType::Sword, 1, 2));
        f.hero.stats.life = 0.0f;
        f.Step(f.hero);
        EXPECT_EQ(AiStates::kDying, f.hero.ai.aiState);
        EXPECT_EQ(1, f.hero.stats.statistics[kStatisticDeaths]);
        EXPECT_EQ(0, LevelItemCount(*f.level));
        // Without a DIE animation the death ends at the next think, with the hero's last words.
        f.hero.narrator.narratorQueue = {20, 21, 22};
        f.Step(f.hero);
        EXPECT_EQ(AiStates::kDead, f.hero.ai.aiState);
        const std::deque<int32_t>& queue = f.hero.narrator.narratorQueue;
        // Event 19 may already have been taken from the queue or may still wait as its one entry;
        // both are accepted. Either way the earlier lines are gone.
        EXPECT_TRUE(f.hero.narrator.lastNarratorEvent == 19 || queue == std::deque<int32_t>{19});
        EXPECT_EQ(queue.end(), std::find(queue.begin(), queue.end(), 21));
        EXPECT_FALSE(f.hero.placement.linked);
        EXPECT_FALSE(f.hero.placement.collidable);
    }
    // A monster that drops everything leaves its plain sword; one that does not keeps it.
    for (bool everything : {true, false})
    {
        SCOPED_TRACE(everything);
        UpdateFight f;
        f.monster.combat.dropsEverything = everything;
        ASSERT_NE(nullptr, f.Equip(f.monster, Slots::kFirstBackpack, ItemType::Sword, 1, 2));
        f.monster.stats.life = 0.0f;
        f.Step(f.monster);
        EXPECT_EQ(AiStates::kDying, f.monster.ai.aiState);
        EXPECT_EQ(-1, f.monster.combat.deathAnimation);
        EXPECT_EQ(everything ? 1 : 0, LevelItemCount(*f.level));
        EXPECT_EQ(0, f.hero.stats.statistics[kStatisticDeaths]);
    }
}

TEST(CharacterUpdateTest, LightPhaseStaysInItsTurn)
{
    UpdateFight f;
    f.monster.light.hasLight = true;
    f.monster.light.lightRadius = 4.0f;
    // Floats near 1.0e9 lie 64 apart, so taking off one turn at a time would not change the value
    // at all. A NaN left in place fails both range checks, since its comparisons are false.
    for (float phase :
         {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1.0e9f})
    {
        SCOPED_TRACE(phase);
        for (int32_t pulse : {0, 1})
        {
            f.monster.light.lightPulse = pulse;
            f.monster.light.lightPhase = phase;
            f.Step(f.monster);
            EXPECT_GE(f.monster.light.lightPhase, 0.0f);
            EXPECT_LT(f.monster.light.lightPhase, 6.2831855f);
            // With a radius of 4, the current radius must be at least twice that, pulsing or not.
            EXPECT_GE(f.monster.light.lightCurrentRadius, 8.0f);
        }
    }
}
