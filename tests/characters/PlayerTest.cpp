/*
 * Builds a Player in a fresh CharacterWorld and checks what its constructor set up: starting
 * numbers, the punch, the models and the loaded samples. Model and sound files must be written
 * before the Player is built, because the constructor is what loads them. The punch ties the parts
 * together: its animation index comes from the body model and is in turn the key to its strike and
 * attack sounds.
 */
#include "characters/Player.h"

#include "data/Attack.h"
#include "data/Inventory.h"
#include "data/ItemTemplate.h"
#include "data/SoundSet.h"
#include "engine/model/ModelInstance.h"
#include "tests/characters/CharacterFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Ignores case but nothing else: the whole path has to match, slashes included. An empty list
// gives false.
bool HasPath(const std::vector<std::string>& paths, const std::string& wanted)
{
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::string& path) { return StringToUpper(path) == StringToUpper(wanted); });
}
} // namespace

TEST(PlayerTest, TheNewHero)
{
    CharacterWorld world;
    world.WriteHeroModels();
    Player hero(world.services, 0, 0, 0);

    EXPECT_TRUE(hero.IsHero());
    EXPECT_EQ("Player", hero.identity.name);
    EXPECT_EQ("PLAYER", hero.identity.templateName);
    EXPECT_EQ("Human", hero.identity.family);
    EXPECT_EQ(25, hero.stats.strength);
    EXPECT_EQ(20, hero.stats.dexterity);
    EXPECT_EQ(25, hero.stats.vitality);
    EXPECT_EQ(10, hero.stats.magic);
    EXPECT_EQ(10, hero.stats.armor);
    EXPECT_EQ(20, hero.stats.toHit);
    EXPECT_EQ(13.0f, hero.placement.walkSpeed);
    EXPECT_EQ(22.0f, hero.placement.runSpeed);
    EXPECT_EQ(0.5f, hero.placement.repathDelay);
    EXPECT_EQ(122, hero.stats.maxLife);
    EXPECT_EQ(122.0f, hero.stats.life);
    EXPECT_EQ(122, hero.BaseMaxLife());
    EXPECT_EQ(21, hero.stats.maxMana);
    EXPECT_EQ(21.0f, hero.stats.mana);
    EXPECT_FALSE(hero.combat.dropsLoot);
    for (int32_t type = 0; type < kItemTypeCount; ++type)
        EXPECT_TRUE(hero.inventory->IsTypeAllowed(type)) << type;

    // Fatal on failure, since the next line reads the first attack.
    ASSERT_EQ(1u, hero.combat.attacks.size());
    const Attack& punch = *hero.combat.attacks[0];
    EXPECT_EQ("PUNCH", punch.animationName);
    EXPECT_FALSE(punch.armed);
    EXPECT_EQ(6.0f, punch.attackRadius);
    EXPECT_EQ(8.0f, punch.strikeRadius);
    EXPECT_EQ(1, punch.damageMin);
    EXPECT_EQ(2, punch.damageMax);
    EXPECT_EQ(DamageTypes::kCrushing, punch.damageType);
    ASSERT_NE(nullptr, hero.visuals.bodyModel);
    // The index is found by looking PUNCH up in the body model, so it depends on the animations
    // WriteHeroModels gives that body.
    EXPECT_EQ(2, punch.animationIndex);
    EXPECT_TRUE(hero.visuals.bodyModel->IsAnimationPlaying("IDLE"));

    // Changing the stats alone does nothing to maxLife; RecomputeMaxLife has to be called after
    // them.
    hero.stats.vitality = 30;
    hero.stats.level = 5;
    hero.RecomputeMaxLife();
    EXPECT_EQ(158, hero.stats.maxLife);
    EXPECT_EQ(158, hero.BaseMaxLife());
    // A higher maximum does not heal: life stays at 122 of 158.
    EXPECT_EQ(122.0f, hero.stats.life);
    // A lower maximum does cut life. At level 5, going from 30 vitality to 10 takes the maximum
    // from 158 to 78, 4 for each point, and life drops from 122 to 78 with it.
    hero.stats.vitality = 10;
    hero.RecomputeMaxLife();
    EXPECT_EQ(78.0f, hero.stats.life);

    // 0.3 is below the repathDelay of 0.5 checked above and 10 is well past it, so after a change
    // of state the hero need not wait out the delay before asking for a path.
    hero.placement.sincePathRequest = 0.3f;
    hero.SetState(AiStates::kApproach);
    EXPECT_EQ(AiStates::kApproach, hero.ai.aiState);
    EXPECT_EQ(10.0f, hero.placement.sincePathRequest);
}

// Without a body there is no punch to look up; everything else of the hero is there.
TEST(PlayerTest, HeroWithoutModelFiles)
{
    CharacterWorld world;
    const Player hero(world.services, 1, 0, 0);
    ASSERT_EQ(1u, hero.combat.attacks.size());
    // The punch is still in the list, with -1 standing for an animation that was not found.
    EXPECT_EQ(-1, hero.combat.attacks[0]->animationIndex);
    // The same radius is expected when the models are there, so it does not depend on having them.
    EXPECT_EQ(1.5f, hero.placement.collisionRadius);
    EXPECT_EQ(122.0f, hero.stats.life);
}

// Head and hair count from 0 in the constructor but from 1 in the file names: hair 2 of gender 1
// is hairfemale3.mdl. The lower body is one file for both genders.
TEST(PlayerTest, ModelFilesByGenderHeadAndHair)
{
    struct Case
    {
        int32_t gender, head, hair;
        const char* upper;
        const char* headPath;
        const char* hairPath;
    };
    const Case cases[] = {
        {0, 0, 0, "PLAYER/upper.sms", "PLAYER/head1.mdl", "PLAYER/hair1.mdl"},
        {1, 0, 2, "PLAYER/femaleupper.sms", "PLAYER/headfemale1.mdl", "PLAYER/hairfemale3.mdl"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.upper);
        // A new world for each case, so no model of the case before can be found in it.
        CharacterWorld world;
        world.WriteHeroModels();
        const Player hero(world.services, test.gender, test.head, test.hair);
        // These are fatal because the path checks below read through the pointers.
        ASSERT_NE(nullptr, hero.visuals.bodyModel);
        ASSERT_NE(nullptr, hero.UpperBodyModel());
        ASSERT_NE(nullptr, hero.HeadModel());
        ASSERT_NE(nullptr, hero.HairModel());
        ASSERT_NE(nullptr, hero.visuals.poleModel);
        ASSERT_NE(nullptr, hero.visuals.fishModel);
        EXPECT_EQ("PLAYER/lower.sms", hero.visuals.bodyModel->GetPath());
        EXPECT_EQ(test.upper, hero.UpperBodyModel()->GetPath());
        EXPECT_EQ(test.headPath, hero.HeadModel()->GetPath());
        EXPECT_EQ(test.hairPath, hero.HairModel()->GetPath());
        // GetPath is compared exactly, so the doubled slashes are part of what is expected and
        // tidying the path would fail here.
        EXPECT_EQ("PLAYER//POLE//pole.sms", hero.visuals.poleModel->GetPath());
        EXPECT_EQ("PLAYER//FISH//fish.sms", hero.visuals.fishModel->GetPath());
        // Nothing has been put on the hero, so the models that come with worn gear are null.
        EXPECT_EQ(nullptr, hero.GlovesModel());
        EXPECT_EQ(nullptr, hero.ArmorModel());
        EXPECT_EQ(nullptr, hero.BootsModel());
        // The collision box reaches 2.5 along x.
        EXPECT_EQ(1.5f, hero.placement.collisionRadius);
        ASSERT_NE(nullptr, FromId<StaticMesh>(hero.visuals.collisionMeshId));
        // The two formats load differently: the .sms pole has a skinned model, the .mdl head a
        // static mesh.
        EXPECT_NE(nullptr, hero.visuals.poleModel->GetSkinnedModel());
        EXPECT_NE(nullptr, hero.HeadModel()->GetStaticMesh());
    }
}

TEST(PlayerTest, SamplesOfTheHero)
{
    for (const int32_t gender : {0, 1})
    {
        SCOPED_TRACE(gender);
        CharacterWorld world;
        world.WriteHeroModels();
        world.WriteHeroSounds();
        const Player hero(world.services, gender, 0, 0);

        const std::vector<std::string> loaded = world.LoadedSamples();
        // An exact total, so a sample too many or too few fails even when no line below names it.
        EXPECT_EQ(5u + 145u, loaded.size());
        EXPECT_TRUE(HasPath(loaded, "SOUNDS/VOICES/NARRATOR/Stamina5.ogg"));
        // The numbered takes of this line end at 7, and the mana check below shows that numbering
        // does not start at 0.
        EXPECT_TRUE(HasPath(loaded, "SOUNDS/VOICES/NARRATOR/packfull7.ogg"));
        EXPECT_FALSE(HasPath(loaded, "SOUNDS/VOICES/NARRATOR/packfull8.ogg"));
        EXPECT_FALSE(HasPath(loaded, "SOUNDS/VOICES/NARRATOR/mana0.ogg"));
        // Holds on both passes: the hero of gender 1 is expected to load the male death sound too.
        EXPECT_TRUE(HasPath(loaded, "SOUNDS/DEATH/maledeath.wav"));
        EXPECT_FALSE(HasPath(loaded, "SOUNDS/DEATH/femaledeath.wav"));

        const SoundSet& bank = *hero.soundBank;
        EXPECT_EQ(3u, bank.Samples(SoundEvents::kStep).size());
        for (const int32_t event : {SoundEvents::kDeath, SoundEvents::kFishCast, SoundEvents::kCastSplash,
                                    SoundEvents::kPullSplash, SoundEvents::kFishSplash})
            EXPECT_EQ(1u, bank.Samples(event).size()) << event;
        // The counts come from the table itself, so a changed line is followed here, while the
        // total and the packfull limits above have to be adjusted by hand.
        for (const NarratorLine& line : kNarratorLines)
            EXPECT_EQ(static_cast<std::size_t>(line.count), bank.Samples(line.event).size()) << line.stem;
        // Strike and attack sounds are filed under the animation index, so this part needs the
        // models as well as the sounds; without a body the index would be -1.
        const int32_t punch = hero.combat.attacks[0]->animationIndex;
        EXPECT_EQ(3u, hero.combat.strikeSounds->Samples(punch).size());
        EXPECT_EQ(1u, hero.combat.attackSounds->Samples(punch).size());
        // No miss sound is registered for the punch or for anything else.
        EXPECT_EQ(0, hero.combat.missSounds->EventCount());
    }
}
