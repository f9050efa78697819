/*
 * Checks the Character on its own: the values it is built with, the questions it answers about
 * itself, a few of its timed updates, and what its destructor gives back. Each test makes a
 * CharacterWorld and constructs its characters from that world's services. Sound files, particle
 * types and settings are read during construction, so they have to be in place beforehand. After
 * that the tests set fields directly, instead of playing out the events that would lead to such a
 * state, and call the method in question.
 */
#include "characters/Character.h"

#include "characters/Monster.h"
#include "characters/Quest.h"
#include "data/Attack.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplate.h"
#include "data/SoundSet.h"
#include "engine/scene/Path.h"
#include "tests/characters/CharacterFixtures.h"
#include "tests/data/RecordingServices.h"
#include "world/level/VisitedLevel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::unique_ptr<MonsterTemplate> MakeTemplate(const std::string& name)
{
    // The arguments go by position; the third is the name, the only one the Monster checks below
    // look for.
    return std::make_unique<MonsterTemplate>("", "", name, "", 2, 15.0f, 20.0f, 10.0f, 40.0f, 10.0f, 50.0f,
                                             72.0f, 10, 10, 10, 5, 0, 16, 16, 16, 16);
}
} // namespace

TEST(CharacterTest, ConstructionGivesTheDefaults)
{
    CharacterWorld world;
    world.WriteStandardSounds();
    const Character c(world.services);

    EXPECT_EQ(1, c.stats.level);
    EXPECT_EQ(1, c.stats.fameRank);
    for (const int32_t stat : {c.stats.strength, c.stats.dexterity, c.stats.vitality, c.stats.magic})
        EXPECT_EQ(16, stat);
    EXPECT_EQ(16.0f, c.stats.life);
    EXPECT_EQ(16, c.stats.maxLife);
    EXPECT_EQ(50.0f, c.stats.stamina);
    EXPECT_EQ(50, c.stats.maxStamina);
    EXPECT_EQ(0.0f, c.stats.mana);
    EXPECT_EQ(0, c.stats.maxMana);
    EXPECT_EQ(20, c.stats.toHit);
    EXPECT_EQ(Alignment::Good, c.party.alignment);
    EXPECT_EQ(-1, c.identity.headIndex);
    EXPECT_FALSE(c.IsHero());
    EXPECT_EQ("UNKNOWN", c.identity.name);
    EXPECT_EQ(15.0f, c.placement.walkSpeed);
    EXPECT_EQ(22.0f, c.placement.runSpeed);
    EXPECT_EQ(48.0f, c.ai.attentionRadius);
    EXPECT_EQ(2.0f, c.placement.repathDelay);
    EXPECT_EQ(1.5f, c.placement.collisionRadius);
    // Only the value listed last differs from 0. The outer parentheses keep the macro from taking
    // the comma between the template arguments for its own.
    EXPECT_EQ((std::array<int32_t, DamageTypes::kCount>{0, 0, 0, 0, 0, 0, 0, 100}), c.stats.resistances);
    EXPECT_EQ(kCharacterBackpackCells + Slots::kFirstBackpack, c.inventory->GetSlotCount());
    EXPECT_EQ(-1, c.narrator.narratorChannel);
    EXPECT_EQ(kNoNarratorEvent, c.narrator.lastNarratorEvent);
    // Half a turn about the vertical axis: facing down the z axis.
    EXPECT_NEAR(-1.0f, c.placement.world.m[0][0], 1e-6f);
    EXPECT_NEAR(-1.0f, c.placement.world.m[2][2], 1e-6f);
    // A new character already has a path, though an empty one. ASSERT stops the test here on null,
    // since the next line dereferences it.
    ASSERT_NE(nullptr, c.placement.path);
    EXPECT_EQ(0.0f, c.placement.path->TotalLength());
    for (const int32_t event : {SoundEvents::kSpellFailed, SoundEvents::kBlock, SoundEvents::kCriticalHit,
                                SoundEvents::kGold, SoundEvents::kLevelUp})
        EXPECT_EQ(1u, c.soundBank->Samples(event).size()) << event;
    // Five events with one sample each and five loads in total, so construction loads no further
    // sample.
    EXPECT_EQ(5u, world.LoadedSamples().size());

    const auto rat = MakeTemplate("Rat");
    const Monster monster(world.services, *rat);
    // A Monster departs from the Character's defaults: its maximum stamina is -1 where a plain
    // Character has 50.
    EXPECT_EQ(-1, monster.stats.maxStamina);
    EXPECT_EQ("Rat", monster.identity.templateName);
    EXPECT_EQ("Rat", monster.identity.ownTemplateName);
}

// A sound file that is not there leaves its event silent; the others load.
TEST(CharacterTest, MissingStandardSoundLeavesItsEventEmpty)
{
    CharacterWorld world;
    // Four of the five standard files; the critical hit's is held back.
    for (const char* name : {"SOUNDS/SPELLS/fail.wav", "SOUNDS/BATTLE/block.wav", "SOUNDS/ITEMS/gold.wav",
                             "SOUNDS/FX/levelup.wav"})
        world.WriteSound(name);
    const Character c(world.services);
    EXPECT_TRUE(c.soundBank->Samples(SoundEvents::kCriticalHit).empty());
    EXPECT_EQ(1u, c.soundBank->Samples(SoundEvents::kBlock).size());
    EXPECT_EQ(1u, c.soundBank->Samples(SoundEvents::kLevelUp).size());
}

TEST(CharacterTest, ParticlesAreLookedUpByName)
{
    struct Case
    {
        int redBlood;
        int32_t blood;
    };
    for (const Case& test : {Case{1, 10}, Case{0, 11}})
    {
        SCOPED_TRACE(test.redBlood);
        CharacterWorld world;
        // The numbers are distinct, so a mixed-up lookup shows. Names the table lacks resolve to
        // -1, as for the hit spark and the dust. The red blood setting chooses between the first
        // two entries: 1 gives 10, 0 gives 11.
        world.particles.types = {
            {"BLOOD", 10}, {"STARBLOOD", 11}, {"FIRE", 12}, {"BIGFIRESPARK", 13}, {"ELECTRIC", 14}};
        world.settings.SetInt(IntSetting::RedBlood, test.redBlood);
        const Character c(world.services);
        EXPECT_EQ(test.blood, c.combat.bloodParticle);
        EXPECT_EQ(-1, c.combat.hitSparkParticle);
        EXPECT_EQ(-1, c.combat.dustParticle);
        // FIRE lands at index 4 and ELECTRIC at index 6. Among the sparks only index 4 is filled,
        // from BIGFIRESPARK; the lightning-like entry at 6 has a particle but no spark.
        EXPECT_EQ((std::array<int32_t, DamageTypes::kCount>{-1, -1, -1, -1, 12, -1, 14, -1}),
                  c.combat.damageTypeParticles);
        EXPECT_EQ((std::array<int32_t, DamageTypes::kCount>{-1, -1, -1, -1, 13, -1, -1, -1}),
                  c.combat.damageTypeSparks);
    }
}

TEST(CharacterTest, StateQueries)
{
    CharacterWorld world;
    Character master(world.services);
    struct Case
    {
        const char* name;
        bool pet;
        bool withMaster;
        float life;
        int32_t state;
        bool alive, available, fleeingPet, canAct;
    };
    // Being alive, available and able to act are separate answers: a pet on its way to town or in
    // it is alive, yet neither available nor able to act. A pet counts as fleeing only with a
    // master and low life: here 1.9 flees, exactly 2.0 does not, and neither does a masterless pet
    // at 1.9. The kFleeing state alone does not make a fleeing pet, as the last row shows, and
    // leaves the character able to act.
    const Case cases[] = {
        {"pet with master at 2.0", true, true, 2.0f, 0, true, true, false, true},
        {"pet with master at 1.9", true, true, 1.9f, 0, true, true, true, false},
        {"pet without master at 1.9", true, false, 1.9f, 0, true, true, false, true},
        {"not a pet at 1.0", false, true, 1.0f, 0, true, true, false, true},
        {"leaving for town", true, true, 10.0f, AiStates::kLeavingForTown, true, false, false, false},
        {"in town", true, true, 10.0f, AiStates::kInTown, true, false, false, false},
        {"dying", false, false, 10.0f, AiStates::kDying, false, false, false, false},
        {"dead", false, false, 10.0f, AiStates::kDead, false, false, false, false},
        {"fleeing", false, false, 10.0f, AiStates::kFleeing, true, true, false, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Character c(world.services);
        c.party.isPet = test.pet;
        c.party.master = test.withMaster ? &master : nullptr;
        c.stats.life = test.life;
        c.ai.aiState = test.state;
        EXPECT_EQ(test.alive, c.IsAlive());
        EXPECT_EQ(test.available, c.IsAvailable());
        EXPECT_EQ(test.fleeingPet, c.IsFleeingPet());
        EXPECT_EQ(test.canAct, c.CanAct());
    }
}

// Reach is measured on x and z alone, the boundary counting as near.
TEST(CharacterTest, NearTheObjectAndTheTarget)
{
    CharacterWorld world;
    struct Case
    {
        float distance;
        bool nearObject;
        bool nearTarget;
    };
    // The object's reach ends at 7 and the target's at 8, so each limit is tried exactly and 0.01
    // beyond.
    for (const Case& test : {Case{7.0f, true, true}, Case{7.01f, false, true}, Case{8.0f, false, true},
                             Case{8.01f, false, false}})
    {
        SCOPED_TRACE(test.distance);
        Character c(world.services);
        c.placement.position = {3.0f, 1.0f, -2.0f};
        // The factors form a unit step (0.36 + 0.64 = 1), so the flat distance equals the tested
        // one: for 7 the offset is 4.2 on x and 5.6 on z. The height differs by 100, which would
        // put everything out of reach if y counted.
        const Vec3 there{3.0f + test.distance * 0.6f, 101.0f, -2.0f + test.distance * 0.8f};
        // Asked before either pointer is set: having no object or no target must answer false
        // rather than dereference null.
        EXPECT_FALSE(c.IsNearInteractionObject());
        EXPECT_FALSE(c.IsNearTarget());
        const auto object = std::make_unique<Item>(world.services);
        object->position = there;
        c.ai.interactionObject = object.get();
        Character target(world.services);
        target.placement.position = there;
        c.ai.target = &target;
        EXPECT_EQ(test.nearObject, c.IsNearInteractionObject());
        EXPECT_EQ(test.nearTarget, c.IsNearTarget());
    }
}

TEST(CharacterTest, CastingEndsWhenTheTimerRunsOut)
{
    CharacterWorld world;
    // The first timer, 0.01, is shorter than the 0.1 step, yet the character is still casting
    // after the call. The end is judged by the timer as it stood on entry, without taking the step
    // off first. Exactly 0 already counts as run out.
    for (const float timer : {0.01f, 0.0f, -0.5f})
    {
        SCOPED_TRACE(timer);
        Character c(world.services);
        c.SetState(AiStates::kCasting);
        c.spells.castTimer = timer;
        c.UpdateCasting(0.1f, world.TestLevel());
        EXPECT_EQ(timer > 0.0f ? AiStates::kCasting : AiStates::kIdle, c.ai.aiState);
    }
}

// The pet on its way runs when it or its master can, and is in town once it stops.
TEST(CharacterTest, LeavingForTownEntersTheTownOnceStopped)
{
    CharacterWorld world;
    Character master(world.services);
    Character pet(world.services);
    pet.party.master = &master;
    pet.SetState(AiStates::kLeavingForTown);
    pet.placement.moving = true;

    pet.UpdateLeavingForTown(0.1f, world.TestLevel());
    // Neither of the two can run yet, so the pet walks. Running is decided again on a later
    // update: once the master can run, the next call sets the flag without the pet being sent
    // anew.
    EXPECT_FALSE(pet.placement.running);
    EXPECT_EQ(AiStates::kLeavingForTown, pet.ai.aiState);
    master.placement.canRun = true;
    pet.UpdateLeavingForTown(0.1f, world.TestLevel());
    EXPECT_TRUE(pet.placement.running);

    pet.placement.moving = false;
    pet.UpdateLeavingForTown(0.1f, world.TestLevel());
    EXPECT_EQ(AiStates::kInTown, pet.ai.aiState);
}

TEST(CharacterTest, RunningNeedsTheCharacterOrItsMasterToRun)
{
    CharacterWorld world;
    Character master(world.services);
    Character c(world.services);
    // A request to run is dropped, not remembered: without canRun of its own or a master who has
    // it, the flag stays false, and the call must be repeated once the master is there.
    c.SetRunning(true);
    EXPECT_FALSE(c.placement.running);
    c.party.master = &master;
    master.placement.canRun = true;
    c.SetRunning(true);
    EXPECT_TRUE(c.placement.running);
    c.SetRunning(false);
    EXPECT_FALSE(c.placement.running);

    c.placement.position = {4.0f, 2.0f, 9.0f};
    c.placement.moving = true;
    // Stopping also moves the path anchor to where the character stands.
    c.StopMoving();
    EXPECT_FALSE(c.placement.moving);
    EXPECT_EQ(c.placement.position, c.placement.pathAnchor);
}

TEST(CharacterTest, AxesAreTheRowsOfTheWorldMatrix)
{
    CharacterWorld world;
    Character c(world.services);
    // For a quarter turn the rows are (0, 0, -1), (0, 1, 0) and (1, 0, 0), which become right, up
    // and forward. Reading the columns instead would flip the signs of right.z and forward.x.
    c.placement.world = MatrixRotationY(math::kPi * 0.5f);
    c.UpdateAxes();
    EXPECT_NEAR(-1.0f, c.placement.right.z, 1e-6f);
    EXPECT_NEAR(1.0f, c.placement.up.y, 1e-6f);
    EXPECT_NEAR(1.0f, c.placement.forward.x, 1e-6f);
}

// What the character owns goes with it (the sanitizer build checks that nothing leaks and nothing is freed
// twice) and every cache reference it held is given back; its minions and master are not touched.
TEST(CharacterTest, DestructionFreesWhatItOwnsAndLeavesItsParty)
{
    CharacterWorld world;
    // Made before the files are there, so every sample and model in the cache is the doomed character's.
    Character master(world.services);
    Character minion(world.services);
    world.WriteStandardSounds();
    world.WriteBox("PLAYER/collision.mdl", {-2.5f, 0.0f, -2.5f}, {2.5f, 6.0f, 2.5f});
    world.WriteSkinned("PLAYER/lower.sms", {"IDLE"});
    world.WriteBox("UI/goodring.mdl", {-1.0f, 0.0f, -1.0f}, {1.0f, 0.1f, 1.0f});
    RecordingLevel level;
    {
        // The inner scope ends this character's life before the cache is counted again. Until then
        // it collects quests, a visited level, effects, an item and an attack, so that the
        // destructor has each of these to free.
        auto c = std::make_unique<Character>(world.services);
        master.AddMinion(c.get());
        c->AddMinion(&minion);
        auto quest = std::make_unique<Quest>();
        quest->rewardItem = std::make_unique<ItemRecord>();
        quest->rewardItem->effects[0].push_back(std::make_unique<ItemEffect>(0, true, 0, -1000, 2.0f, 0.0f));
        c->journey.quests.push_back(std::move(quest));
        c->journey.masterQuest = std::make_unique<Quest>();
        c->journey.visitedLevels.push_back(std::make_unique<VisitedLevel>(3, 8, 8));
        c->effectState.effects[0].push_back(std::make_unique<ItemEffect>(5, true, 0, 10, 1.0f, 0.0f));
        c->effectState.templateEffects[1].push_back(
            std::make_unique<ItemEffect>(5, true, 1, -900, 1.0f, 0.0f));
        auto carried = std::make_unique<Item>(world.services);
        carried->type = static_cast<int32_t>(ItemType::Generic);
        // The item's type is allowed first, so that AddItemAuto can accept it.
        c->inventory->SetTypeAllowed(carried->type, true);
        ASSERT_TRUE(c->inventory->AddItemAuto(carried, level));
        c->combat.attacks.push_back(std::make_unique<Attack>("BITE", false, 3.0f, 4.0f, 1, 2, 0, 1.0f));
        c->BuildVisuals("PLAYER/lower.sms", "", "", "", "", "PLAYER/collision.mdl", "");
        // The collision box is 5 wide, yet the radius keeps the 1.5 set at construction.
        EXPECT_EQ(1.5f, c->placement.collisionRadius);
        EXPECT_EQ(5u, world.cache.Samples().Size());
        // The collision box and the ring of its side.
        EXPECT_EQ(2u, world.cache.StaticMeshes().Size());
    }
    // Reading the name shows that the master is still intact. Its minion list and the minion's
    // master link still hold the destroyed character's address, so they are counted or compared
    // with null, not followed.
    EXPECT_EQ("UNKNOWN", master.identity.name);
    EXPECT_EQ(1u, master.party.minions.size());
    EXPECT_NE(nullptr, minion.party.master);

    // Purging drops the entries that nobody refers to any more, so a reference the character had
    // kept would leave a count above 0.
    world.cache.PurgeAll();
    EXPECT_EQ(0u, world.cache.Samples().Size());
    EXPECT_EQ(0u, world.cache.StaticMeshes().Size());
    EXPECT_EQ(0u, world.cache.SkinnedModels().Size());
    EXPECT_EQ(0u, world.cache.SkinnedMeshes().Size());
}
