/*
 * Plays out fights, talks and chest openings between a hero and one monster, stepping the
 * character code by hand and checking the state it leaves. Tests set ai.target and an AI state and
 * call Think, or work one layer lower with ChooseAttack, then StartAttack and UpdateTimers, or
 * PerformAttack directly. A running swing shows in attackTimer, and its strike in useOffHand
 * flipping or the monster's life falling below 100. Each table case builds a fresh world, so no
 * timer, hand or target carries over, and the random draws are scripted where the monster's life
 * is checked.
 */
#include "characters/Character.h"

#include "characters/Quest.h"
#include "tests/characters/FightFixtures.h"
#include "tests/characters/MovementFixtures.h"
#include "tests/support/RandScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace
{
// Turns the character to look along +z, where the fixture's monster stands from the hero.
void FaceAlongZ(Character& c)
{
    // A turn of zero looks along +z. UpdateAxes has to follow, so that the axes are taken from the
    // new matrix and not the old one.
    c.placement.world = MatrixRotationY(0.0f);
    c.UpdateAxes();
    // The render matrix carries the position without any turn, which agrees with the unrotated
    // world matrix set above.
    c.visuals.renderWorld =
        MatrixTranslation(c.placement.position.x, c.placement.position.y, c.placement.position.z);
}

struct Fight : FightWorld
{
    Fight()
    {
        FaceAlongZ(hero);
        // The base class is constructed before this body runs, so the level already exists when
        // the grid is made from it.
        hero.CreatePathGrid(*level);
    }
};
} // namespace

TEST(CharacterFightTest, ApproachGivesUpStrikesAndReplans)
{
    // A target beyond the follow radius is given up.
    {
        Fight f;
        f.monster.SetPosition({0.0f, 1.5f, 80.0f});
        f.hero.ai.target = &f.monster;
        f.hero.SetState(AiStates::kApproach);
        f.hero.Think(0.02f, *f.level);
        EXPECT_EQ(AiStates::kWander, f.hero.ai.aiState);
        EXPECT_EQ(nullptr, f.hero.ai.target);
    }
    // With Shift held the hero strikes at once, whatever the range.
    {
        Fight f;
        // The swing timer is taken from the length of a body animation, so the check on
        // attackTimer below needs a body.
        f.GiveBody(f.hero);
        f.monster.SetPosition({0.0f, 1.5f, 30.0f});
        f.hero.ai.target = &f.monster;
        // This flag is how the test holds Shift down. Without it a foe 30 away would be walked up
        // to first.
        f.hero.placement.faceDestination = true;
        f.hero.SetState(AiStates::kApproach);
        // Striking takes two calls: the first only moves the state from approach to engage, the
        // second starts the swing and drops back to idle with the timer running.
        f.hero.Think(0.02f, *f.level);
        EXPECT_EQ(AiStates::kEngage, f.hero.ai.aiState);
        f.hero.Think(0.02f, *f.level);
        EXPECT_EQ(AiStates::kIdle, f.hero.ai.aiState);
        EXPECT_GT(f.hero.combat.attackTimer, 0.0f);
    }
    // A re-plan waits for a goal that moved 16 or more, and for the re-path delay.
    struct Case
    {
        const char* name;
        float moved;
        float sincePlan;
        bool replans;
    };
    // Each row passes or fails one condition at a time: 15.9 and 16 sit on either side of the
    // distance limit with the delay long past, while 30 is far enough but comes only 1.0 after the
    // last request.
    const Case cases[] = {
        {"moved 15.9", 15.9f, 5.0f, false},
        {"moved 16", 16.0f, 5.0f, true},
        {"too soon", 30.0f, 1.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fight f;
        f.monster.SetPosition({0.0f, 1.5f, 40.0f});
        f.hero.ai.target = &f.monster;
        f.hero.SetState(AiStates::kApproach);
        f.hero.placement.moving = true;
        // The monster stands at x = 0, so the old goal is off by exactly the case's distance along
        // x. The 1.5 difference in height cannot tip a case: 15.9 with height counted is about
        // 15.97, still under 16.
        const Vec3 planned{c.moved, 0.0f, 40.0f};
        f.hero.placement.destinationPoint = planned;
        f.hero.placement.sincePathRequest = c.sincePlan;
        f.hero.Think(0.02f, *f.level);
        EXPECT_EQ(AiStates::kApproach, f.hero.ai.aiState);
        // A new plan overwrites the destination, while an untouched one keeps the very same float,
        // so exact comparison is enough to tell the two apart.
        EXPECT_EQ(c.replans, f.hero.placement.destinationPoint.x != planned.x);
    }
}

// A foe that steps aside while the hero walks up to him, less far than a re-plan waits for: the hero walks
// to where he stood, plans anew there at once and strikes him, never standing short of him longer than the
// frame his walk ends in, and never giving him up.
TEST(CharacterFightTest, AFoeSteppingAsideIsFollowedIntoReachAndStruck)
{
    Fight f;
    f.GiveBody(f.hero);
    f.monster.SetPosition({0.0f, 1.5f, 30.0f});
    f.hero.ai.target = &f.monster;
    f.hero.SetState(AiStates::kApproach);
    // The first call plans the walk to z = 30 while the foe still stands there. He must move only
    // afterwards, or the plan would already lead to his new place.
    f.hero.Think(0.02f, *f.level);
    ASSERT_TRUE(f.hero.placement.moving);
    // A sidestep of 10 is below the 16 that triggers a re-plan on the way, so the hero has to
    // finish the old walk first.
    f.monster.SetPosition({10.0f, 1.5f, 30.0f});
    bool struck = false;
    int standing = 0;
    int longestStand = 0;
    // 400 frames of 0.02 give the hero 8 seconds. The bound turns a hero who never strikes into a
    // failed check instead of an endless loop.
    for (int frame = 0; frame < 400 && !struck; ++frame)
    {
        f.hero.Update(f.hero.placement.position, 0.02f, *f.level);
        struck = f.hero.combat.attackTimer > 0.0f;
        ASSERT_EQ(&f.monster, f.hero.ai.target) << "given up at frame " << frame;
        // Counts as idle standing only when he neither swings nor walks and is still out of reach.
        // Waiting within reach is allowed.
        const bool stands = !struck && !f.hero.placement.moving && !f.hero.InReach();
        // Any frame that is not idle resets the run, so longestStand measures consecutive frames
        // and not their sum.
        standing = stands ? standing + 1 : 0;
        longestStand = std::max(longestStand, standing);
    }
    EXPECT_TRUE(struck);
    // One frame is allowed because the walk ends in one frame and the new plan is made in the
    // next.
    EXPECT_LE(longestStand, 1);
}

TEST(CharacterFightTest, TalkingToTownFolk)
{
    struct Case
    {
        const char* name;
        const char* giver;
        bool merchant;
        const char* masterQuestGiver;
        int32_t state;
    };
    // The state depends on role and on who gave the hero's master quest. "BREMEN" against "Bremen"
    // shows that the giver's name is matched without regard to case, and "Mira" that another
    // giver's quest leads to ordinary talk.
    const Case cases[] = {
        {"Bremen without a master quest", "Bremen", false, nullptr, AiStates::kMasterQuestTalk},
        {"Bremen with another's master quest", "Bremen", false, "Mira", AiStates::kTalk},
        {"the master quest's giver", "Bremen", false, "BREMEN", AiStates::kTalkQuestGiver},
        {"a merchant", "Olaf", true, nullptr, AiStates::kAtMerchant},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fight f;
        f.monster.SetName(c.giver);
        f.monster.party.alignment = Alignment::Good;
        f.monster.party.isMerchant = c.merchant;
        f.monster.party.isQuestGiver = !c.merchant;
        // A null giver means the hero has no master quest at all, which is a different case from
        // having somebody else's.
        if (c.masterQuestGiver)
        {
            f.hero.journey.masterQuest = std::make_unique<Quest>();
            f.hero.journey.masterQuest->giverName = c.masterQuestGiver;
        }
        f.hero.ai.target = &f.monster;
        f.hero.SetState(AiStates::kWalkToTrader);
        f.hero.Think(0.02f, *f.level);
        EXPECT_EQ(c.state, f.hero.ai.aiState);
        // Whatever the kind of talk, the person spoken to takes the hero as target in return.
        EXPECT_EQ(&f.hero, f.monster.ai.target);
    }
}

// The trap's line is said over whatever the narrator is saying, as it is for a barrel.
TEST(CharacterFightTest, OpeningATrappedChest)
{
    // The pairs are (hero opens, narrator busy). The monster needs no busy case, since its opening
    // must not make the hero's narrator speak at all.
    for (const auto& [hero, busy] : {std::pair{true, false}, std::pair{true, true}, std::pair{false, false}})
    {
        SCOPED_TRACE(std::to_string(hero) + " " + std::to_string(busy));
        Fight f;
        if (busy)
            f.hero.Say(NarratorEvents::kLowMana, true);
        Character& opener = hero ? f.hero : f.monster;
        auto source = MakeTemplate("Chest", ItemType::ChestSmall, 10);
        std::unique_ptr<Item> owned = MakeItem(*source);
        // The level takes ownership through the moved pointer, and the raw pointer it returns is
        // used from here on.
        Item* chest = f.level->AddItem(std::move(owned), opener.placement.position + Vec3{2.0f, 0.0f, 0.0f});
        chest->SetTrap(TrapKinds::kExplosion);
        opener.ai.interactionObject = chest;
        opener.SetState(AiStates::kUseObject);
        opener.Think(0.02f, *f.level);
        EXPECT_EQ(AiStates::kIdle, opener.ai.aiState);
        EXPECT_EQ(hero ? 1 : 0, f.hero.stats.statistics[kStatisticTrapsSprung]);
        EXPECT_EQ(hero ? 1 : 0, f.hero.stats.statistics[kStatisticChestsOpened]);
        const auto& queue = f.hero.narrator.narratorQueue;
        // The line counts as said if it is the last event or still waits in the queue. When the
        // monster opens the chest, neither may hold.
        EXPECT_EQ(hero, f.hero.narrator.lastNarratorEvent == NarratorEvents::kTrap ||
                            std::find(queue.begin(), queue.end(), NarratorEvents::kTrap) != queue.end());
    }
}

TEST(CharacterFightTest, ResetKeepsOwnEffectsSource)
{
    Fight f;
    f.hero.AddEffectCopy(*f.level,
                         *FightWorld::Effect(EffectTypes::kArmorBonus, 1.0f, Activations::kUsage, 30), 0,
                         &f.hero, false);
    f.hero.AddEffectCopy(*f.level,
                         *FightWorld::Effect(EffectTypes::kToHitBonus, 1.0f, Activations::kUsage, 30), 0,
                         &f.monster, false);
    f.hero.ai.target = &f.monster;
    f.hero.SetState(AiStates::kEngage);
    // Resetting drops the target but keeps both effects. Only the link back to another character
    // is cut: the armour bonus still names the hero as its source, the to-hit bonus no longer
    // names the monster.
    f.hero.ResetAI();
    EXPECT_EQ(AiStates::kIdle, f.hero.ai.aiState);
    EXPECT_EQ(nullptr, f.hero.ai.target);
    // Stops the test here if an effect is gone, because the loop below dereferences both entries.
    ASSERT_EQ(2, f.hero.GetEffectCount(Activations::kUsage));
    for (int32_t i = 0; i < 2; ++i)
    {
        const ItemEffect* effect = f.hero.GetEffectAt(Activations::kUsage, i);
        EXPECT_EQ(effect->type == EffectTypes::kArmorBonus ? &f.hero : nullptr, effect->source);
    }
}

TEST(CharacterFightTest, DualWieldingAlternatesAndReachesAsTheShorter)
{
    Fight f;
    Item* first = f.Equip(f.hero, Slots::kLeftHand, ItemType::Sword, 1, 2, 10.0f);
    Item* second = f.Equip(f.hero, Slots::kRightHand, ItemType::Sword, 1, 2, 6.0f);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(f.hero.IsDualWielding());
    f.hero.ChooseAttack();
    EXPECT_EQ(second, f.hero.combat.weaponInUse);
    // The reach is the smaller of 10 and 6 whichever hand is next, so the hero never stops at a
    // distance only the longer sword could cover.
    EXPECT_FLOAT_EQ(6.0f, f.hero.AttackReach());
    // The strike itself passes the turn to the other hand. ChooseAttack then only reads whose turn
    // it is, which is why the two calls alternate here.
    f.hero.PerformAttack(*f.level);
    f.hero.ChooseAttack();
    EXPECT_EQ(first, f.hero.combat.weaponInUse);
    EXPECT_FLOAT_EQ(6.0f, f.hero.AttackReach());
    f.hero.PerformAttack(*f.level);
    f.hero.ChooseAttack();
    EXPECT_EQ(second, f.hero.combat.weaponInUse);

    f.hero.CancelAttack();
    EXPECT_EQ(nullptr, f.hero.combat.currentAttack);
    EXPECT_EQ(nullptr, f.hero.GetAttackItem());
}

TEST(CharacterFightTest, SwingTimer)
{
    struct Case
    {
        const char* name;
        float attackSpeed;
        bool dual;
        float factor;
    };
    // The factor is 0.8 of the animation's length divided by the speed: +100 percent gives 0.8 / 2
    // = 0.4. At -500 the speed would be 1 - 5 = -4, so it is held at 0.2 and gives 0.8 / 0.2 = 4.
    // Two weapons take a further quarter off, 0.8 * 0.75 = 0.6.
    const Case cases[] = {
        {"plain", 0.0f, false, 0.8f},
        {"faster", 100.0f, false, 0.4f},
        {"held at a fifth", -500.0f, false, 4.0f},
        {"dual", 0.0f, true, 0.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fight f;
        f.GiveBody(f.hero);
        if (c.dual)
        {
            f.Equip(f.hero, Slots::kLeftHand, ItemType::Sword, 1, 2);
            f.Equip(f.hero, Slots::kRightHand, ItemType::Sword, 1, 2);
        }
        if (c.attackSpeed != 0.0f)
            FightWorld::Give(f.hero, EffectTypes::kPercentAttackSpeed, c.attackSpeed);
        f.hero.ai.target = &f.monster;
        f.hero.ChooseAttack();
        f.hero.StartAttack();
        const ModelInstance& body = *f.hero.visuals.bodyModel;
        const float length = body.GetAnimationLength(f.hero.combat.currentAttack->animationIndex);
        // With a length of zero the next check would compare zero with zero and hold for any
        // factor.
        ASSERT_GT(length, 0.0f);
        EXPECT_FLOAT_EQ(length * c.factor, f.hero.combat.attackTimer);
        // A running swing does not start again.
        f.hero.combat.attackTimer *= 0.5f;
        const float running = f.hero.combat.attackTimer;
        f.hero.StartAttack();
        EXPECT_FLOAT_EQ(running, f.hero.combat.attackTimer);
    }

    Fight f;
    // One more second would make 100.99, and the other timer already stands at 100. Both must end
    // at exactly 100, where they are capped.
    f.hero.ai.sinceWander = 99.99f;
    f.hero.placement.sincePathRequest = 100.0f;
    f.hero.UpdateTimers(1.0f, *f.level);
    EXPECT_FLOAT_EQ(100.0f, f.hero.ai.sinceWander);
    EXPECT_FLOAT_EQ(100.0f, f.hero.placement.sincePathRequest);

    // A summoned creature whose time runs out is dispelled, not killed.
    f.monster.effectState.summonTimeLeft = 0.01f;
    f.monster.UpdateTimers(0.02f, *f.level);
    EXPECT_TRUE(f.monster.removeFromLevel);
    EXPECT_EQ(AiStates::kDead, f.monster.ai.aiState);
}

TEST(CharacterFightTest, HitKeyStrikesOnce)
{
    // Different frame steps make the key and the timer's end fall at different points within a
    // frame, and the count must stay at one for each.
    for (float dt : {0.05f, 0.02f, 0.1f})
    {
        SCOPED_TRACE(dt);
        Fight f;
        f.GiveBody(f.hero, true);
        f.hero.ai.target = &f.monster;
        f.hero.ChooseAttack();
        f.hero.StartAttack();
        ASSERT_GT(f.hero.combat.attackTimer, 0.0f);
        int32_t strikes = 0;
        bool byKey = false;
        for (int32_t i = 0; i < 100 && f.hero.combat.attackTimer > 0.0f; ++i)
        {
            // A strike flips useOffHand, so comparing it before and after a frame detects one. Two
            // strikes within a frame would cancel out and fail the count of one as well.
            const bool hand = f.hero.combat.useOffHand;
            f.hero.visuals.bodyModel->Update(dt);
            f.hero.UpdateBreathAttack(*f.level);
            // Sampled before UpdateTimers, so a flip seen here comes from the animation key and
            // not from the timer running out.
            byKey = byKey || hand != f.hero.combat.useOffHand;
            f.hero.UpdateTimers(dt, *f.level);
            f.hero.visuals.bodyModel->ClearFiredKeys();
            strikes += hand != f.hero.combat.useOffHand ? 1 : 0;
        }
        EXPECT_EQ(1, strikes);
        EXPECT_TRUE(byKey);
        EXPECT_TRUE(f.hero.combat.swingFlag);
    }
    // Without a HIT key the end of the timer strikes.
    Fight f;
    f.GiveBody(f.hero);
    f.hero.ai.target = &f.monster;
    f.hero.ChooseAttack();
    f.hero.StartAttack();
    const bool hand = f.hero.combat.useOffHand;
    // Ten seconds outlast the swing in a single step, so its end must bring the strike.
    f.hero.UpdateTimers(10.0f, *f.level);
    EXPECT_NE(hand, f.hero.combat.useOffHand);
}

TEST(CharacterFightTest, OnlyHostilesAreStruck)
{
    struct Case
    {
        Alignment attacker;
        Alignment target;
        bool struck;
    };
    // Good strikes only Evil, while Evil and Neutral strike only Good; a neutral target is spared
    // by both sides.
    const Case cases[] = {
        {Alignment::Good, Alignment::Good, false},    {Alignment::Good, Alignment::Neutral, false},
        {Alignment::Good, Alignment::Evil, true},     {Alignment::Evil, Alignment::Good, true},
        {Alignment::Evil, Alignment::Neutral, false}, {Alignment::Neutral, Alignment::Good, true},
        {Alignment::Neutral, Alignment::Evil, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.attacker) * 10 + static_cast<int>(c.target));
        Fight f;
        f.hero.party.alignment = c.attacker;
        f.monster.party.alignment = c.target;
        f.hero.ai.target = &f.monster;
        f.hero.ChooseAttack();
        // Scripting the draws leaves the alignments as the only thing that differs between cases.
        ScopedRandScript script{0, 32767};
        f.hero.PerformAttack(*f.level);
        EXPECT_EQ(c.struck, f.monster.stats.life < 100.0f);
    }
}

TEST(CharacterFightTest, WallsStopBlowsAndArrows)
{
    struct Case
    {
        const char* name;
        float wallLeft;
        float wallRight;
        bool lands;
    };
    // The wall stands across the way at z = 3; the side probes pass 3 to either side, 5 further back.
    const Case cases[] = {
        {"open ground", 0.0f, 0.0f, true},
        {"a thin pillar", -0.5f, 0.5f, true},
        {"a wall", -20.0f, 20.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fight f;
        f.monster.SetPosition({0.0f, 1.5f, 10.0f});
        // Equal edges mean that no wall is built.
        if (c.wallLeft != c.wallRight)
        {
            AddQuad(*f.level, {c.wallLeft, -1.0f, 3.0f}, {c.wallLeft, 20.0f, 3.0f},
                    {c.wallRight, 20.0f, 3.0f}, {c.wallRight, -1.0f, 3.0f}, {0.0f, 0.0f, -1.0f});
            // The new quad has to be worked into the level's data before the blow is tested
            // against it.
            test_level::Rebuild(*f.level);
        }
        // The foe stands 10 away, so the reach is raised to 20 and only the wall can decide the
        // outcome.
        f.hero.combat.attacks[0]->strikeRadius = 20.0f;
        f.hero.ai.target = &f.monster;
        f.hero.ChooseAttack();
        ScopedRandScript script{0, 32767};
        f.hero.PerformAttack(*f.level);
        EXPECT_EQ(c.lands, f.monster.stats.life < 100.0f);
    }

    // An arrow ends at the wall, and so does its trail.
    Fight f;
    f.monster.SetPosition({0.0f, 1.5f, 10.0f});
    AddQuad(*f.level, {-20.0f, -1.0f, 6.0f}, {-20.0f, 20.0f, 6.0f}, {20.0f, 20.0f, 6.0f},
            {20.0f, -1.0f, 6.0f}, {0.0f, 0.0f, -1.0f});
    test_level::Rebuild(*f.level);
    Item* bow = f.Equip(f.hero, Slots::kLeftHand, ItemType::Bow, 5, 5, 30.0f);
    ASSERT_NE(nullptr, bow);
    f.hero.visuals.attachBones[2] = 0;
    f.hero.ai.target = &f.monster;
    f.hero.ChooseAttack();
    ScopedRandScript script{0, 32767};
    f.hero.PerformAttack(*f.level);
    EXPECT_FLOAT_EQ(100.0f, f.monster.stats.life);
    ASSERT_NE(nullptr, f.level->contents.trails.Head());
    // The trail runs from the hero at z = 0 to the wall at z = 6, not on to the foe at z = 10.
    EXPECT_NEAR(6.0f, f.level->contents.trails.Head()->element->length, 0.01f);
}

TEST(CharacterFightTest, SwingBreaksTheBarrelsInItsArcOnce)
{
    Fight f;
    ASSERT_NE(nullptr, f.Equip(f.hero, Slots::kLeftHand, ItemType::Sword, 1, 2, 6.0f));
    auto source = MakeTemplate("Barrel", ItemType::Container, 1);
    std::vector<Item*> barrels;
    // These lie 4 and about 4.47 from the hero, inside the sword's reach of 6 and ahead of him.
    // The one placed aside is about 6.32 away and behind him.
    for (float x : {0.0f, -2.0f, 2.0f})
    {
        Item* barrel = f.level->AddItem(MakeItem(*source), {x, 0.0f, 4.0f});
        barrel->destructible = true;
        barrel->unopened = true;
        barrels.push_back(barrel);
    }
    // One barrel off to the side, outside the swing.
    Item* aside = f.level->AddItem(MakeItem(*source), {-6.0f, 0.0f, -2.0f});
    aside->destructible = true;
    aside->unopened = true;
    // Only the middle barrel is aimed at; the other two must break because the arc covers them.
    f.hero.ai.interactionObject = barrels[0];
    f.hero.ChooseAttack();
    f.hero.PerformAttack(*f.level);
    // Exactly three: the barrel aimed at also lies in the arc and must not be counted twice.
    EXPECT_EQ(3, f.hero.stats.statistics[kStatisticBarrelsBroken]);
    for (const Item* barrel : barrels)
        EXPECT_FALSE(barrel->unopened);
    EXPECT_TRUE(aside->unopened);
}
