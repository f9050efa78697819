#include "characters/Monster.h"

#include "data/MonsterTemplate.h"
#include "data/SoundSet.h"
#include "data/SpellTables.h"
#include "data/SpellTemplate.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "tests/characters/FightFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// An evil monster of a bare template beside the good hero of the fight world, on the open town floor.
struct MonsterAi : FightWorld
{
    MonsterAi()
    {
        GameSrand(1);
        ClearGameRandScript();
        brute.party.alignment = Alignment::Evil;
        brute.stats.maxLife = 100;
        brute.stats.life = 100.0f;
        brute.placement.canRun = true;
        brute.SetPosition({0.0f, 1.5f, 4.0f});
    }
    ~MonsterAi() { ClearGameRandScript(); }

    MonsterTemplate bare{"",    "",    "Brute", "",    static_cast<int32_t>(Alignment::Evil),
                         15.0f, 20.0f, 10.0f,   40.0f, 10.0f,
                         50.0f, 72.0f, 10,      20,    20,
                         5,     0,     16,      16,    16,
                         16};
    Monster brute{world.services, bare};
};

// The roll of RandomInt (0, 100) that answers the value.
int IntDraw(int value)
{
    return value;
}
} // namespace

// Life and maximum life are whole numbers divided as floats: a wound at exactly the threshold does not flee,
// a brave monster never does, and a coward below it flees on 50 of the 101 values of its roll.
TEST(MonsterAiTest, FleesBelowItsBraveryAtTheRollsRate)
{
    struct Case
    {
        float bravery;
        float life;
        double rate;
    };
    const Case cases[] = {{1.0f, 40.0f, 0.0},
                          {0.5f, 40.0f, 50.0 / 101.0},
                          {0.5f, 60.0f, 0.0},
                          {0.5f, 50.0f, 0.0},
                          {0.5f, 49.9f, 50.0 / 101.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bravery " << c.bravery << " life " << c.life);
        MonsterAi f;
        f.brute.ai.bravery = c.bravery;
        f.brute.stats.life = c.life;
        constexpr int kHits = 10000;
        int fled = 0;
        for (int i = 0; i < kHits; ++i)
        {
            f.brute.SetState(AiStates::kWander);
            f.brute.SetTarget(nullptr, true);
            f.brute.OnAttackedBy(&f.hero);
            if (f.brute.ai.aiState == AiStates::kFleeing)
            {
                ++fled;
                EXPECT_EQ(nullptr, f.brute.ai.target);
            }
        }
        EXPECT_NEAR(c.rate, static_cast<double>(fled) / kHits, 0.02);
        if (c.rate == 0.0)
        {
            EXPECT_EQ(0, fled);
        }
    }
}

// Who answers a blow, and how: a wanderer turns to approach its attacker; one of its own side, a dead one,
// itself or none is ignored, as is any blow while it flees or is away in town; a fighter changes its target
// only on its per-mille roll.
TEST(MonsterAiTest, AnswersABlowFromAnotherSide)
{
    MonsterAi f;
    f.brute.SetState(AiStates::kWander);
    f.brute.OnAttackedBy(&f.hero);
    EXPECT_EQ(AiStates::kApproach, f.brute.ai.aiState);
    EXPECT_EQ(&f.hero, f.brute.ai.target);

    for (const int32_t state : {AiStates::kFleeing, AiStates::kLeavingForTown, AiStates::kInTown})
    {
        SCOPED_TRACE(state);
        f.brute.SetTarget(nullptr, true);
        f.brute.ai.aiState = state;
        f.brute.OnAttackedBy(&f.hero);
        EXPECT_EQ(state, f.brute.ai.aiState);
        EXPECT_EQ(nullptr, f.brute.ai.target);
    }

    f.brute.SetTarget(nullptr, true);
    f.brute.SetState(AiStates::kWander);
    f.hero.party.alignment = Alignment::Evil;
    f.brute.OnAttackedBy(&f.hero);
    f.brute.OnAttackedBy(&f.brute);
    f.brute.OnAttackedBy(nullptr);
    EXPECT_EQ(AiStates::kWander, f.brute.ai.aiState);
    EXPECT_EQ(nullptr, f.brute.ai.target);
    f.hero.party.alignment = Alignment::Good;

    f.brute.SetTarget(&f.monster, true);
    f.brute.SetState(AiStates::kApproach);
    ScriptGameRand({999});
    f.brute.OnAttackedBy(&f.hero);
    EXPECT_EQ(AiStates::kApproach, f.brute.ai.aiState);
    EXPECT_EQ(&f.monster, f.brute.ai.target);
    ScriptGameRand({10, IntDraw(50)});
    f.brute.OnAttackedBy(&f.hero);
    EXPECT_EQ(AiStates::kEngage, f.brute.ai.aiState);
    EXPECT_EQ(&f.hero, f.brute.ai.target);
}

// Idle goes to wandering at once, so the wander runs on the next frame; the states a monster has no handler
// for, the fishing ones among them, leave it as it was. A mimic hides from the searches only while idle,
// wandering or in an idle animation.
TEST(MonsterAiTest, ThinkDispatchesByStateAndHidesAMimic)
{
    MonsterAi f;
    f.brute.identity.isMimic = true;
    f.brute.ai.aiState = AiStates::kIdle;
    f.brute.Think(0.1f, *f.level);
    EXPECT_EQ(AiStates::kWander, f.brute.ai.aiState);
    EXPECT_TRUE(f.brute.party.isStash);

    for (const int32_t state :
         {AiStates::kFishCast, AiStates::kFishWait, AiStates::kFishReel, AiStates::kFishDone})
    {
        SCOPED_TRACE(state);
        f.brute.ai.aiState = state;
        const Vec3 before = f.brute.placement.position;
        f.brute.Think(0.1f, *f.level);
        EXPECT_EQ(state, f.brute.ai.aiState);
        EXPECT_EQ(before.x, f.brute.placement.position.x);
        EXPECT_FALSE(f.brute.party.isStash);
    }
}

// Backing off ends with the walk: back to the fight with a target, else to wandering. A fleeing monster drops
// its target, runs, and at the end of each run goes back to wandering on half the rolls.
TEST(MonsterAiTest, RecoveryAndFleeingEndWhenTheWalkEnds)
{
    MonsterAi f;
    f.brute.SetTarget(&f.hero, true);
    f.brute.SetState(AiStates::kBackOff);
    f.brute.Think(0.1f, *f.level);
    EXPECT_EQ(AiStates::kEngage, f.brute.ai.aiState);
    EXPECT_TRUE(f.brute.placement.running);
    f.brute.SetTarget(nullptr, true);
    f.brute.SetState(AiStates::kBackOff);
    f.brute.UpdateRecover(0.1f, *f.level);
    EXPECT_EQ(AiStates::kWander, f.brute.ai.aiState);

    f.brute.SetTarget(&f.hero, true);
    f.brute.SetState(AiStates::kFleeing);
    ScriptGameRand({IntDraw(50)});
    f.brute.UpdateFlee(0.1f, *f.level);
    EXPECT_EQ(AiStates::kFleeing, f.brute.ai.aiState);
    EXPECT_EQ(nullptr, f.brute.ai.target);
    EXPECT_TRUE(f.brute.placement.running);
    ScriptGameRand({IntDraw(49)});
    f.brute.UpdateFlee(0.1f, *f.level);
    EXPECT_EQ(AiStates::kWander, f.brute.ai.aiState);
    EXPECT_LE(HorizontalDistance(f.brute.placement.destinationPoint, f.brute.placement.position),
              100.0f * 1.5f);
}

// A caster plans a spot on the ring 0.25 to 0.6 of its attention radius around the target; a fighter walks
// straight at it.
TEST(MonsterAiTest, AMageKeepsItsDistanceAndAFighterClosesIn)
{
    for (int seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE(seed);
        MonsterAi f;
        GameSrand(static_cast<unsigned>(seed));
        f.hero.SetPosition({30.0f, 1.5f, 0.0f});
        f.brute.ai.tactics = 1;
        f.brute.SetTarget(&f.hero, true);
        f.brute.SetState(AiStates::kApproach);
        f.brute.UpdateApproach(0.1f, *f.level);
        const float d = HorizontalDistance(f.brute.placement.destinationPoint, f.hero.placement.position);
        EXPECT_GE(d, 0.25f * f.brute.ai.attentionRadius - 0.01f);
        EXPECT_LE(d, 0.6f * f.brute.ai.attentionRadius + 0.01f);
    }
    MonsterAi f;
    f.hero.SetPosition({30.0f, 1.5f, 0.0f});
    f.brute.SetTarget(&f.hero, true);
    f.brute.SetState(AiStates::kApproach);
    f.brute.UpdateApproach(0.1f, *f.level);
    EXPECT_EQ(30.0f, f.brute.placement.destinationPoint.x);
    EXPECT_EQ(0.0f, f.brute.placement.destinationPoint.z);
}

// A follower gives up a target more than 35 from its master while approaching, and jumps 20 toward a master
// more than 64 away while wandering.
TEST(MonsterAiTest, AMasterKeepsItsFollowersClose)
{
    struct Case
    {
        float targetX;
        int32_t state;
    };
    for (const Case c : {Case{30.0f, AiStates::kApproach}, Case{36.0f, AiStates::kWander}})
    {
        SCOPED_TRACE(c.targetX);
        MonsterAi f;
        f.brute.party.alignment = Alignment::Good;
        f.brute.SetMaster(&f.hero);
        f.brute.party.alignment = Alignment::Good;
        f.monster.SetPosition({c.targetX, 1.5f, 0.0f});
        f.brute.SetPosition({0.0f, 1.5f, 40.0f});
        f.brute.placement.sincePathRequest = 0.0f;
        f.brute.SetTarget(&f.monster, true);
        f.brute.SetState(AiStates::kApproach);
        f.brute.UpdateApproach(0.1f, *f.level);
        EXPECT_EQ(c.state, f.brute.ai.aiState);
        EXPECT_EQ(c.state == AiStates::kApproach, f.brute.ai.target == &f.monster);
    }

    MonsterAi f;
    f.brute.SetMaster(&f.hero);
    f.hero.SetPosition({60.0f, 1.5f, 0.0f});
    f.brute.SetPosition({-40.0f, 1.5f, 0.0f});
    f.brute.SetState(AiStates::kWander);
    ScriptGameRand({999, 999});
    f.brute.UpdateWander(0.1f, *f.level);
    const float d = HorizontalDistance(f.brute.placement.position, f.hero.placement.position);
    EXPECT_GE(d, 100.0f - 20.0f - 12.5f);
    EXPECT_LE(d, 100.0f - 20.0f + 12.5f);
}

// A pet knocked down to 1 life gives up its fight and runs back to its master.
TEST(MonsterAiTest, AKnockedOutPetRunsToItsMaster)
{
    MonsterAi f;
    f.brute.party.isPet = true;
    f.brute.SetMaster(&f.hero);
    f.brute.stats.life = 1.0f;
    f.brute.SetTarget(&f.monster, true);
    f.brute.SetState(AiStates::kApproach);
    f.brute.UpdateApproach(0.1f, *f.level);
    EXPECT_EQ(AiStates::kWander, f.brute.ai.aiState);
    EXPECT_EQ(nullptr, f.brute.ai.target);

    f.hero.SetTarget(&f.monster, true);
    f.brute.UpdateWander(0.1f, *f.level);
    EXPECT_EQ(AiStates::kWander, f.brute.ai.aiState);
    EXPECT_EQ(nullptr, f.brute.ai.target);
    EXPECT_TRUE(f.brute.placement.running);
    EXPECT_LE(HorizontalDistance(f.brute.placement.destinationPoint, f.hero.placement.position),
              18.0f * 1.5f);
}

// Without a spell every picker leaves no active spell.
TEST(MonsterAiTest, WithoutSpellsNothingIsPicked)
{
    MonsterAi f;
    using Picker = bool (Monster::*)();
    for (const Picker pick :
         {&Monster::PickAttackSpell, &Monster::PickBuffSpell, &Monster::PickHealSpell,
          &Monster::PickHealOtherSpell, &Monster::PickSummonSpell, &Monster::PickBanishSpell})
    {
        EXPECT_FALSE((f.brute.*pick)());
        EXPECT_EQ(nullptr, f.brute.spells.activeSpell);
    }
}

namespace
{
// A charm spell of 5 mana that takes a while to chant, so that a cast shows as the spell being chanted.
std::unique_ptr<SpellTemplate> CharmSpell(MonsterAi& f, const std::string& name, bool summons)
{
    auto spell = std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, name, 0,
                                                 static_cast<int32_t>(SpellSphere::Charm),
                                                 static_cast<int32_t>(SpellTargetKind::Character),
                                                 static_cast<int32_t>(Alignment::Evil), 10.0f, 5, 5.0f);
    spell->sounds = std::make_unique<SoundSet>(&f.world.cache, &f.world.settings, &f.world.emitters);
    spell->summons = summons;
    return spell;
}
} // namespace

// The summon is for a monster without minions of its own; "Banish" for a target with two minions or one that
// was summoned, which is banished through its master. The rolls are scripted to succeed, so only the rule
// stands between the monster and the cast.
TEST(MonsterAiTest, SummonsAndBanishesOnlyWhereTheyMatter)
{
    struct Case
    {
        const char* what;
        bool banish;
        int ownMinions;
        int targetMinions;
        bool targetSummoned;
        bool casts;
    };
    const Case cases[] = {
        {"summon alone", false, 0, 0, false, true},
        {"summon with a minion", false, 1, 0, false, false},
        {"banish, one minion", true, 0, 1, false, false},
        {"banish, two minions", true, 0, 2, false, true},
        {"banish a summoned one", true, 0, 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonsterAi f;
        auto spell = CharmSpell(f, c.banish ? "Banish" : "Call", !c.banish);
        f.brute.spells.spellSlots[static_cast<size_t>(SpellSphere::Charm)][0] = spell.get();
        f.brute.stats.maxMana = 100;
        f.brute.stats.mana = 100.0f;
        Monster helper{f.world.services, f.bare};
        Monster summoned{f.world.services, f.bare};
        summoned.party.alignment = Alignment::Good;
        for (int i = 0; i < c.ownMinions; ++i)
            f.brute.party.minions.push_back(&helper);
        for (int i = 0; i < c.targetMinions; ++i)
            f.hero.party.minions.push_back(&helper);
        Character* target = &f.hero;
        if (c.targetSummoned)
        {
            summoned.effectState.summonTimeLeft = 10.0f;
            summoned.party.master = &f.hero;
            target = &summoned;
        }
        f.brute.SetTarget(target, true);
        f.brute.SetState(AiStates::kApproach);
        f.brute.placement.sincePathRequest = 0.0f;
        ScriptGameRand({0, 0});
        f.brute.UpdateApproach(0.1f, *f.level);
        EXPECT_EQ(c.casts, f.brute.spells.castSpell == spell.get());
        if (c.casts)
        {
            EXPECT_EQ(&f.hero, f.brute.spells.castTarget);
        }
        f.hero.party.minions.clear();
        f.brute.party.minions.clear();
        f.brute.SetTarget(nullptr, true);
    }
}

// A wanderer notices a foe of the other side near it and goes for it; one with a master leaves alone a foe
// more than 35 from the master.
TEST(MonsterAiTest, AWandererNoticesAFoeNearItsMaster)
{
    for (const bool withMaster : {false, true})
    {
        SCOPED_TRACE(withMaster);
        MonsterAi f;
        Character* foe =
            f.level->AddCharacter(std::make_unique<Character>(f.world.services), {0.0f, 1.5f, 2.0f});
        foe->party.alignment = Alignment::Good;
        foe->stats.maxLife = 100;
        foe->stats.life = 100.0f;
        f.brute.visuals.renderWorld = MatrixTranslation(0.0f, 1.5f, 4.0f);
        if (withMaster)
        {
            f.monster.SetPosition({60.0f, 1.5f, 0.0f});
            f.monster.visuals.renderWorld = MatrixTranslation(60.0f, 1.5f, 0.0f);
            f.brute.SetMaster(&f.monster);
            f.brute.party.alignment = Alignment::Evil;
        }
        f.brute.SetState(AiStates::kWander);
        ScriptGameRand({0, IntDraw(50), 999, 999, 999});
        f.brute.UpdateWander(0.1f, *f.level);
        EXPECT_EQ(withMaster ? nullptr : foe, f.brute.ai.target);
        EXPECT_EQ(withMaster ? AiStates::kWander : AiStates::kApproach, f.brute.ai.aiState);
    }
}
