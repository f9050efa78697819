#include "characters/Monster.h"

#include "app/CacheList.h"
#include "data/MonsterTemplate.h"
#include "data/SoundSet.h"
#include "data/SpellTables.h"
#include "data/SpellTemplate.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "tests/characters/FightFixtures.h"
#include "tests/support/RandScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// The noticing roll is drawn by every wanderer, a neutral one that never notices anyone too: the roaming
// roll after it reads the next number. A foe stands beside it and is left alone.
TEST(MonsterAiTest, ANeutralWandererDrawsTheNoticingRollToo)
{
    for (const bool neutral : {false, true})
    {
        SCOPED_TRACE(neutral);
        MonsterAi f;
        f.brute.party.alignment = neutral ? Alignment::Neutral : Alignment::Evil;
        // Far from everyone: noticing passes on 0 and finds nobody; roaming fails on 999.
        f.brute.SetPosition({60.0f, 1.5f, -60.0f});
        f.brute.visuals.renderWorld = MatrixTranslation(60.0f, 1.5f, -60.0f);
        f.brute.SetState(AiStates::kWander);
        f.brute.placement.destinationPoint = {60.0f, 0.0f, -60.0f};
        const ScopedRandScript draws{0, 999, 999, 999};
        f.brute.UpdateWander(0.1f, *f.level);
        // No walk was planned: the place it was last sent to stays.
        EXPECT_EQ((Vec3{60.0f, 0.0f, -60.0f}), f.brute.placement.destinationPoint);
        EXPECT_EQ(AiStates::kWander, f.brute.ai.aiState);
        EXPECT_EQ(nullptr, f.brute.ai.target);
    }
}

namespace
{
// A body of IDLE and the unique idles ROAR and SCRATCH, each three frames at 10 a second, and a bank whose
// unique-idle event has one sample.
void GiveIdleBody(MonsterAi& f, Monster& m)
{
    test_bodies::WriteSkinnedBody(f.world.folder, "IDLER/body.sms", {"IDLE", "ROAR", "SCRATCH", "DIE1"}, {},
                                  10.0f, 3);
    m.visuals.bodyModel = std::make_unique<ModelInstance>(f.world.device, f.world.cache, f.world.settings,
                                                          "IDLER/body.sms", "", "");
    f.world.WriteSound("SOUNDS/idle.wav");
    m.soundBank->Add(SoundEvents::kUniqueIdle, "SOUNDS/idle.wav", false);
}

// How many of the library's channels play the character's unique-idle sample.
int IdleSoundsPlaying(const MonsterAi& f, const Monster& m)
{
    const std::vector<ResourceId>& samples = m.soundBank->Samples(SoundEvents::kUniqueIdle);
    if (samples.empty())
        return 0;
    int playing = 0;
    for (int channel = 0; const FakeSoundLibrary::Channel* c = f.world.sound.FindChannel(channel); ++channel)
        playing += c->playing && c->sample == FromId<SoundSample>(samples[0]);
    return playing;
}
} // namespace

// A wanderer standing still for more than 10 seconds starts one of its unique idles on its per-mille roll,
// with its sound, once the body has that animation; IDLE follows it. The draws: no noticing, no roaming,
// the idle's roll, then which idle.
TEST(MonsterAiTest, AWandererStartsAUniqueIdleWithItsSound)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> idles;
        bool moving;
        float sinceWander;
        int idleRoll;
        const char* started;
    };
    const Case cases[] = {
        {"the second of two", {"ROAR", "SCRATCH"}, false, 10.5f, 1, "SCRATCH"},
        {"the only one", {"ROAR"}, false, 10.5f, 0, "ROAR"},
        {"the roll of 2", {"ROAR"}, false, 10.5f, 2, nullptr},
        {"10 seconds are not enough", {"ROAR"}, false, 10.0f, 0, nullptr},
        {"walking", {"ROAR"}, true, 10.5f, 0, nullptr},
        {"no unique idles", {}, false, 10.5f, 0, nullptr},
        {"the body lacks it", {"HOWL"}, false, 10.5f, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonsterAi f;
        GiveIdleBody(f, f.brute);
        f.brute.identity.uniqueIdles = c.idles;
        f.brute.SetState(AiStates::kWander);
        f.brute.placement.moving = c.moving;
        f.brute.placement.destinationPoint = f.brute.placement.position;
        f.brute.ai.sinceWander = c.sinceWander;
        f.brute.ai.sinceIdleAnimation = 3.0f;
        f.world.sound.ClearCalls();
        const ScopedRandScript draws{999, 999, c.idleRoll, 1};
        f.brute.UpdateWander(0.1f, *f.level);
        if (!c.started)
        {
            EXPECT_EQ(AiStates::kWander, f.brute.ai.aiState);
            EXPECT_EQ("", f.brute.currentIdleAnimation);
            EXPECT_EQ(0, f.world.sound.CountCalls("PlaySample"));
            EXPECT_EQ(c.sinceWander, f.brute.ai.sinceWander);
            EXPECT_EQ(3.0f, f.brute.ai.sinceIdleAnimation);
            continue;
        }
        EXPECT_EQ(AiStates::kIdleAnimation, f.brute.ai.aiState);
        EXPECT_EQ(c.started, f.brute.currentIdleAnimation);
        EXPECT_TRUE(f.brute.visuals.bodyModel->IsAnimationPlaying(c.started));
        EXPECT_TRUE(f.brute.visuals.bodyModel->IsAnimationQueued("IDLE"));
        EXPECT_EQ(1, f.world.sound.CountCalls("PlaySample"));
        EXPECT_EQ(1, IdleSoundsPlaying(f, f.brute));
        EXPECT_EQ(0.0f, f.brute.ai.sinceWander);
        EXPECT_EQ(0.0f, f.brute.ai.sinceIdleAnimation);
    }
}

// The idle animation lasts while the body plays it, then the monster wanders again; a follower whose master
// walked more than 20 away breaks it off for IDLE at once, and so does a blow.
TEST(MonsterAiTest, AnIdleAnimationEndsWithTheClipTheMastersLeavingOrABlow)
{
    const auto startIdle = [](MonsterAi& f)
    {
        GiveIdleBody(f, f.brute);
        f.brute.currentIdleAnimation = "ROAR";
        f.brute.BlendAnimation("ROAR", false, 0.25f, 1.0f);
        f.brute.QueueAnimation("IDLE", true, 0.25f, 1.0f);
        f.brute.SetState(AiStates::kIdleAnimation);
    };
    {
        MonsterAi f;
        startIdle(f);
        ModelInstance& body = *f.brute.visuals.bodyModel;
        int frames = 0;
        for (; f.brute.ai.aiState == AiStates::kIdleAnimation && frames < 20; ++frames)
        {
            body.Update(0.1f);
            f.brute.Think(0.1f, *f.level);
            EXPECT_EQ(body.IsAnimationPlaying("ROAR"), f.brute.ai.aiState == AiStates::kIdleAnimation);
        }
        EXPECT_EQ(AiStates::kWander, f.brute.ai.aiState);
        EXPECT_GE(frames, 3) << "the clip lasts 0.3 seconds";
        EXPECT_TRUE(body.IsAnimationPlaying("IDLE"));
    }
    for (const float masterAt : {20.0f, 20.5f})
    {
        SCOPED_TRACE(masterAt);
        MonsterAi f;
        f.monster.party.alignment = Alignment::Evil;
        f.brute.SetMaster(&f.monster);
        startIdle(f);
        f.monster.SetPosition({masterAt, 1.5f, 4.0f});
        f.brute.UpdateIdleAnimation(0.1f, *f.level);
        const bool left = masterAt > 20.0f;
        EXPECT_EQ(left ? AiStates::kWander : AiStates::kIdleAnimation, f.brute.ai.aiState);
        EXPECT_EQ(left, f.brute.visuals.bodyModel->IsAnimationPlaying("IDLE"));
    }
    MonsterAi f;
    startIdle(f);
    ScriptGameRand({IntDraw(50), IntDraw(50)});
    f.brute.OnAttackedBy(&f.hero);
    EXPECT_EQ(AiStates::kApproach, f.brute.ai.aiState);
    EXPECT_EQ(&f.hero, f.brute.ai.target);
    EXPECT_TRUE(f.brute.visuals.bodyModel->IsAnimationPlaying("IDLE"));
}

// Close to its target, a fighter of reach 10 or more backs off on 40 of the 101 values of its roll, once its
// last walk was planned more than a second ago and the target stands nearer than a quarter of the reach: it
// runs to a spot 0.75 to 1 reach from the target and engages again where the walk ends. Otherwise, facing
// the target, it strikes.
TEST(MonsterAiTest, AFighterTooCloseBacksOffToStrikeAgain)
{
    struct Case
    {
        const char* what;
        int roll;
        float sincePathRequest;
        float reach;
        float distance;
        bool backsOff;
    };
    const Case cases[] = {
        {"backs off", 39, 1.5f, 12.0f, 2.5f, true},
        {"the roll of 40", 40, 1.5f, 12.0f, 2.5f, false},
        {"a walk planned a second ago", 39, 1.0f, 12.0f, 2.5f, false},
        {"a reach below 10", 39, 1.5f, 9.5f, 2.0f, false},
        {"at a quarter of the reach", 39, 1.5f, 12.0f, 3.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonsterAi f;
        f.brute.combat.attacks.push_back(
            std::make_unique<Attack>("PUNCH", false, c.reach, c.reach + 2.0f, 10, 10, 0, 1.0f));
        f.GiveBody(f.brute);
        f.brute.SetPosition({0.0f, 1.5f, c.distance});
        f.brute.UpdateAxes();
        f.brute.CreatePathGrid(*f.level);
        f.brute.SetTarget(&f.hero, true);
        f.brute.TurnTowardPoint(f.hero.placement.position, 10.0f);
        ASSERT_TRUE(f.brute.IsFacingTarget());
        f.brute.SetState(AiStates::kEngage);
        f.brute.placement.sincePathRequest = c.sincePathRequest;
        ScriptGameRand({IntDraw(c.roll)});
        f.brute.UpdateEngage(0.1f, *f.level);
        EXPECT_EQ(&f.hero, f.brute.ai.target);
        if (!c.backsOff)
        {
            EXPECT_EQ(AiStates::kEngage, f.brute.ai.aiState);
            EXPECT_TRUE(f.brute.IsAttacking());
            EXPECT_FALSE(f.brute.placement.moving);
            continue;
        }
        EXPECT_EQ(AiStates::kBackOff, f.brute.ai.aiState);
        EXPECT_FALSE(f.brute.IsAttacking());
        ASSERT_TRUE(f.brute.placement.moving);
        const float away = HorizontalDistance(f.brute.placement.destinationPoint, f.hero.placement.position);
        EXPECT_GE(away, 0.75f * c.reach - 0.01f);
        EXPECT_LE(away, c.reach + 0.01f);

        f.brute.Think(0.1f, *f.level);
        EXPECT_EQ(AiStates::kBackOff, f.brute.ai.aiState);
        EXPECT_TRUE(f.brute.placement.running);
        f.brute.StopMoving();
        f.brute.Think(0.1f, *f.level);
        EXPECT_EQ(AiStates::kEngage, f.brute.ai.aiState);
    }
}

namespace
{
// A defense spell of 5 mana, for the GOOD and so, from an EVIL caster, for the EVIL, released at once, that
// heals 30 when the effect pass comes.
std::unique_ptr<SpellTemplate> HealSpell(MonsterAi& f, SpellTargetKind kind)
{
    auto spell = std::make_unique<SpellTemplate>(
        nullptr, nullptr, nullptr, "Mend", 0, static_cast<int32_t>(SpellSphere::Defense),
        static_cast<int32_t>(kind), static_cast<int32_t>(Alignment::Good), 10.0f, 5, 0.0f);
    spell->sounds = std::make_unique<SoundSet>(&f.world.cache, &f.world.settings, &f.world.emitters);
    spell->AddEffect(
        FightWorld::Effect(EffectTypes::kHpRecharge, 30.0f, Activations::kUsage, kDurationInstant));
    return spell;
}
} // namespace

// Below half its life a monster heals itself, and while approaching it heals a minion below half its life,
// each on the picker's roll and per mille 5, and only when its mana pays. Its own wound comes first; a heal
// for the caster alone is never spent on a minion; while engaging it tends no minion.
TEST(MonsterAiTest, AHurtMonsterHealsItselfAndItsMinions)
{
    enum class Healed
    {
        Nobody,
        Itself,
        Minion
    };
    struct Case
    {
        const char* what;
        SpellTargetKind kind;
        int32_t state;
        float ownLife;
        float minionLife;
        float mana;
        int castRoll;
        Healed healed;
    };
    using K = SpellTargetKind;
    const Case cases[] = {
        {"itself, approaching", K::Character, AiStates::kApproach, 49.0f, 100.0f, 100.0f, 4, Healed::Itself},
        {"itself, engaging", K::Character, AiStates::kEngage, 49.0f, 100.0f, 100.0f, 4, Healed::Itself},
        {"itself, a heal for the caster", K::User, AiStates::kApproach, 49.0f, 100.0f, 100.0f, 4,
         Healed::Itself},
        {"at half its life", K::Character, AiStates::kApproach, 50.0f, 100.0f, 100.0f, 0, Healed::Nobody},
        {"the roll of 5", K::Character, AiStates::kApproach, 49.0f, 100.0f, 100.0f, 5, Healed::Nobody},
        {"4.9 mana, taken as 4", K::Character, AiStates::kApproach, 49.0f, 100.0f, 4.9f, 0, Healed::Nobody},
        {"a minion, approaching", K::Character, AiStates::kApproach, 100.0f, 49.0f, 100.0f, 4,
         Healed::Minion},
        {"a minion, engaging", K::Character, AiStates::kEngage, 100.0f, 49.0f, 100.0f, 0, Healed::Nobody},
        {"a minion, a heal for the caster", K::User, AiStates::kApproach, 100.0f, 49.0f, 100.0f, 0,
         Healed::Nobody},
        {"both hurt", K::Character, AiStates::kApproach, 49.0f, 49.0f, 100.0f, 0, Healed::Itself},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonsterAi f;
        f.brute.combat.attacks.push_back(
            std::make_unique<Attack>("PUNCH", false, 6.0f, 8.0f, 10, 10, 0, 1.0f));
        auto heal = HealSpell(f, c.kind);
        f.brute.spells.spellSlots[static_cast<size_t>(SpellSphere::Defense)][0] = heal.get();
        f.brute.stats.maxMana = 100;
        f.brute.stats.mana = c.mana;
        f.brute.stats.life = c.ownLife;
        Monster minion{f.world.services, f.bare};
        minion.stats.maxLife = 100;
        minion.stats.life = c.minionLife;
        minion.SetPosition({4.0f, 1.5f, 4.0f});
        f.brute.AddMinion(&minion);
        f.brute.SetTarget(&f.hero, true);
        f.brute.SetState(c.state);
        f.brute.placement.sincePathRequest = 0.0f;
        ScriptGameRand({0, c.castRoll});
        if (c.state == AiStates::kApproach)
            f.brute.UpdateApproach(0.1f, *f.level);
        else
            f.brute.UpdateEngage(0.1f, *f.level);

        Monster* healed = c.healed == Healed::Itself   ? &f.brute
                          : c.healed == Healed::Minion ? &minion
                                                       : nullptr;
        EXPECT_EQ(healed ? heal.get() : nullptr, f.brute.spells.castSpell);
        EXPECT_EQ(healed, f.brute.spells.castTarget);
        EXPECT_FLOAT_EQ(healed ? c.mana - 5.0f : c.mana, f.brute.stats.mana);
        f.brute.UpdateEffects(*f.level, 0.1f);
        minion.UpdateEffects(*f.level, 0.1f);
        EXPECT_FLOAT_EQ(c.ownLife + (healed == &f.brute ? 30.0f : 0.0f), f.brute.stats.life);
        EXPECT_FLOAT_EQ(c.minionLife + (healed == &minion ? 30.0f : 0.0f), minion.stats.life);
        f.brute.party.minions.clear();
        f.brute.SetTarget(nullptr, true);
    }
}

// A mimic lying in wait, idle, wandering or in an idle animation once its frame's thinking is done, is passed
// over by the searches that find creatures by sight: a wanderer's noticing, and the look a strike without a
// target takes (no near radius, 30 degrees, its strike radius). Out of those states it is found, and a blow
// rouses it for the next search.
TEST(MonsterAiTest, AMimicLyingInWaitIsSkippedByTheSearches)
{
    struct Case
    {
        const char* what;
        int32_t state;
        bool hidden;
    };
    const Case cases[] = {
        {"idle", AiStates::kIdle, true},
        {"wandering", AiStates::kWander, true},
        {"in an idle animation", AiStates::kIdleAnimation, true},
        {"approaching", AiStates::kApproach, false},
        {"fleeing", AiStates::kFleeing, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonsterAi f;
        auto* mimic = static_cast<Monster*>(
            f.level->AddCharacter(std::make_unique<Monster>(f.world.services, f.bare), {0.0f, 1.5f, 8.0f}));
        mimic->identity.isMimic = true;
        mimic->party.alignment = Alignment::Good;
        mimic->stats.maxLife = 100;
        mimic->stats.life = 100.0f;
        GiveIdleBody(f, *mimic);
        mimic->currentIdleAnimation = "ROAR";
        mimic->BlendAnimation("ROAR", false, 0.25f, 1.0f);
        mimic->SetTarget(c.state == AiStates::kApproach ? &f.brute : nullptr, true);
        mimic->placement.sincePathRequest = 0.0f;
        mimic->placement.moving = c.state == AiStates::kFleeing;
        mimic->SetState(c.state);
        // Its own rolls: no noticing, no roaming, no idle.
        ScriptGameRand({999, 999, 999});
        mimic->Think(0.1f, *f.level);
        ClearGameRandScript();
        EXPECT_EQ(c.state == AiStates::kIdle ? AiStates::kWander : c.state, mimic->ai.aiState);
        EXPECT_EQ(c.hidden, mimic->party.isStash);

        f.brute.visuals.renderWorld = MatrixTranslation(0.0f, 1.5f, 4.0f);
        EXPECT_EQ(
            c.hidden ? nullptr : mimic,
            f.level->FindVisibleCharacter(f.brute.visuals.renderWorld, Alignment::Good, 0.0f, 30.0f, 8.0f));
        f.brute.SetState(AiStates::kWander);
        ScriptGameRand({0, IntDraw(50), 999, 999, 999});
        f.brute.UpdateWander(0.1f, *f.level);
        ClearGameRandScript();
        EXPECT_EQ(c.hidden ? nullptr : mimic, f.brute.ai.target);
        if (!c.hidden)
            continue;

        ScriptGameRand({IntDraw(50)});
        mimic->OnAttackedBy(&f.brute);
        mimic->Think(0.1f, *f.level);
        ClearGameRandScript();
        EXPECT_FALSE(mimic->party.isStash);
        EXPECT_EQ(mimic, f.level->FindVisibleCharacter(f.brute.visuals.renderWorld, Alignment::Good, 0.0f,
                                                       30.0f, 8.0f));
    }
}
