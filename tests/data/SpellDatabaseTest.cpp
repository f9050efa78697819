/*
 * Writes small spell tables to a temporary folder, loads them through SpellDatabase and checks the
 * templates, sphere lists and lookups that come out. The fixture points the program directory at
 * its own folder, so the relative file name given to the database resolves there. Load saves a
 * finished writer and builds the database from it, while LoadBlock wraps the keys of a single
 * spell and hands over to Load. The particle table is shared by the loads of one test and records
 * the names it was asked for, so a test that checks that record loads just once.
 */
#include "data/SpellDatabase.h"

#include "RecordingServices.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/SoundEmitterList.h"
#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "data/SoundSet.h"
#include "platform/core/Paths.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using formats::BlockTextWriter;

namespace
{
// A template stores its sphere as a plain int32_t and bySphere is indexed by the same number, so
// the enum values are cast once here.
constexpr int32_t kAttack = static_cast<int32_t>(SpellSphere::Attack);
constexpr int32_t kDefense = static_cast<int32_t>(SpellSphere::Defense);
constexpr int32_t kCharm = static_cast<int32_t>(SpellSphere::Charm);

class SpellDatabaseTest : public ::testing::Test
{
  protected:
    // Must run before a database is built, because the file name passed to it is relative to this
    // directory.
    void SetUp() override { SetProgramDirectoryForTesting(dir.Path()); }
    // The setting outlives the fixture object, so it is reset here to keep this test's folder from
    // leaking into the next test.
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // Collaborators that a test does not pass stay null. Only the icon and sound test supplies a
    // cache and a sound list.
    std::unique_ptr<SpellDatabase> Load(const BlockTextWriter& writer, RefManager* resources = nullptr,
                                        SoundEmitterList* soundList = nullptr)
    {
        // EXPECT is needed here rather than ASSERT, since the fatal macros return without a value
        // and do not compile in a function that returns one. A failed save therefore still goes on
        // to the load.
        EXPECT_TRUE(writer.Ok()) << writer.Str();
        EXPECT_TRUE(writer.Save(dir.Path() + "SPELLS/spells.dat"));
        // The file was saved with a forward slash and is opened with a backslash, so every load
        // through this helper also relies on both separators being accepted.
        return std::make_unique<SpellDatabase>(nullptr, resources, nullptr, &particles, soundList,
                                               "SPELLS\\spells.dat");
    }

    // The callback writes inside an open SPELL block. It may open nested blocks, but must close
    // each one, or the Close below ends the wrong block.
    std::unique_ptr<SpellDatabase> LoadBlock(const std::function<void(BlockTextWriter&)>& keys)
    {
        BlockTextWriter writer;
        writer.Open("SPELL");
        keys(writer);
        writer.Close();
        return Load(writer);
    }

    // The sphere lists hold raw pointers to templates owned by the database's list of all spells.
    // Copying the names makes them comparable as values, but the database must still be alive
    // during the call.
    static std::vector<std::string> Names(const std::vector<SpellTemplate*>& list)
    {
        std::vector<std::string> names;
        for (const SpellTemplate* spell : list)
            names.push_back(spell->name);
        return names;
    }

    TempFolder dir;
    // Gives EMBERS the id 4 and frost the id 9. SMOKE is left out on purpose, so that a cast line
    // can ask for a name without an id.
    TableParticles particles{{{"EMBERS", 4}, {"frost", 9}}};
};
} // namespace

TEST_F(SpellDatabaseTest, SphereListsInFileOrder)
{
    BlockTextWriter writer;
    writer.Open("SPELL").Line("NAME", "Spark").Line("SPHERE", "ATTACK").Close();
    writer.Open("SPELL").Line("NAME", "Befriend").Line("SPHERE", "CHARM").Close();
    // Written in small letters to show that sphere names match in either case. Flare must join
    // Spark in the attack list, not fall back to charm.
    writer.Open("SPELL").Line("NAME", "Flare").Line("SPHERE", "attack").Close();
    const auto db = Load(writer);
    ASSERT_EQ(3u, db->all.size());
    std::vector<std::string> all;
    for (const auto& spell : db->all)
        all.push_back(spell->name);
    EXPECT_EQ((std::vector<std::string>{"Spark", "Befriend", "Flare"}), all);
    // Befriend stands between the two attack spells in the file, so the list must skip it and
    // still keep Spark before Flare.
    EXPECT_EQ((std::vector<std::string>{"Spark", "Flare"}), Names(db->bySphere[kAttack]));
    EXPECT_TRUE(db->bySphere[kDefense].empty());
    EXPECT_EQ(std::vector<std::string>{"Befriend"}, Names(db->bySphere[kCharm]));
}

// A sphere that is not recognised does not drop the spell. It is stored as charm and also filed in
// the charm list, so the field and the list agree.
TEST_F(SpellDatabaseTest, AnUnknownSphereIsCharm)
{
    const auto db = LoadBlock([](BlockTextWriter& w) { w.Line("SPHERE", "FIRE"); });
    ASSERT_EQ(1u, db->all.size());
    EXPECT_EQ(kCharm, db->all[0]->sphere);
    EXPECT_EQ(1u, db->bySphere[kCharm].size());
}

// A block without keys still counts as a spell, so every field needs a usable default.
TEST_F(SpellDatabaseTest, AnEmptyBlockGivesTheDefaults)
{
    const auto db = LoadBlock([](BlockTextWriter&) {});
    ASSERT_EQ(1u, db->all.size());
    const SpellTemplate& spell = *db->all[0];
    EXPECT_EQ("", spell.name);
    EXPECT_EQ("", spell.description);
    EXPECT_EQ(kCharm, spell.sphere);
    EXPECT_EQ(static_cast<int32_t>(SpellTargetKind::User), spell.target);
    EXPECT_EQ(static_cast<int32_t>(Alignment::All), spell.targetAlignment);
    // A missing MANA key reads as 10, unlike the cast time and range, which default to zero.
    EXPECT_EQ(10, spell.mana);
    EXPECT_EQ(0.0f, spell.castTime);
    EXPECT_EQ(0.0f, spell.range);
    EXPECT_EQ(0.0f, spell.sfxDurationBonus);
    EXPECT_EQ(0u, spell.icon);
    EXPECT_FALSE(spell.heals);
    EXPECT_FALSE(spell.summons);
    EXPECT_TRUE(spell.effects.empty() && spell.payloadEffects.empty() && spell.sfx.empty() &&
                spell.payloadSfx.empty() && spell.requirementTypes.empty() && spell.castParticles.empty());
    // The sound set exists even when the block has no SOUND line, so it can be used here without a
    // null check.
    EXPECT_EQ(0, spell.sounds->EventCount());
}

// The two flags depend on sphere and effect type together: heals needs defense with HPRECHARGE,
// summons needs charm with SUMMON. Either kind of effect block can set them. The attack payload
// heal has the right type but the wrong sphere, so both flags stay false.
TEST_F(SpellDatabaseTest, HealingAndSummoningSpells)
{
    struct Case
    {
        const char* what;
        const char* sphere;
        const char* block;
        const char* type; // null: no TYPE key, which reads HPRECHARGE
        bool heals, summons;
    };
    const Case cases[] = {
        {"defense payload heal", "DEFENSE", "PAYLOADEFFECT", "HPRECHARGE", true, false},
        {"attack payload heal", "ATTACK", "PAYLOADEFFECT", "HPRECHARGE", false, false},
        {"defense effect without type", "DEFENSE", "EFFECT", nullptr, true, false},
        {"charm summon", "CHARM", "EFFECT", "SUMMON", false, true},
        {"charm payload summon", "CHARM", "PAYLOADEFFECT", "summon", false, true},
        {"defense summon", "DEFENSE", "EFFECT", "SUMMON", false, false},
        {"charm heal", "CHARM", "EFFECT", "HPRECHARGE", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case saves over the same spells.dat and loads a new database, so no flag can carry
        // over from the case before.
        const auto db = LoadBlock(
            [&c](BlockTextWriter& w)
            {
                // The sphere is written ahead of the effect blocks in every case, so these cases
                // say nothing about a file that gives it afterwards.
                w.Line("SPHERE", c.sphere).Open(c.block);
                if (c.type)
                    w.Line("TYPE", c.type);
                w.Close();
                // A later effect of another type never clears the flag.
                w.Open("EFFECT").Line("TYPE", "STRENGTH").Close();
            });
        const SpellTemplate& spell = *db->all[0];
        EXPECT_EQ(c.heals, spell.heals);
        EXPECT_EQ(c.summons, spell.summons);
    }
}

// Types and values are parallel lists. The short LEVEL line must be left out of both, or WISDOM's
// 4 would no longer sit beside its type 0.
TEST_F(SpellDatabaseTest, MeetsRequirementsAsksEveryRequirementInOrder)
{
    const auto db = LoadBlock(
        [](BlockTextWriter& w)
        {
            w.Line("REQUIRES", "skillattackmagic", 3)
                .Line("REQUIRES", "LEVEL", 12)
                .Line("REQUIRES", "LEVEL") // short: skipped
                .Line("REQUIRES", "WISDOM", 4);
        });
    const SpellTemplate& spell = *db->all[0];
    EXPECT_EQ((std::vector<int32_t>{19, 4, 0}), spell.requirementTypes);
    EXPECT_EQ((std::vector<int32_t>{3, 12, 4}), spell.requirementValues);
    // What the character should be asked, built from the pairs above: type 19 with 3, type 4 with
    // 12, type 0 with 4.
    const std::vector<RecordingCharacter::Requirement> asked{{19, 3, false}, {4, 12, false}, {0, 4, false}};

    struct Case
    {
        std::vector<bool> answers;
        bool meets;
    };
    // One case fails the first answer and one the last, so a result taken from a single
    // requirement would not pass both.
    const Case cases[] = {
        {{true, true, true}, true}, {{false, true, true}, false}, {{true, true, false}, false}};
    for (const Case& c : cases)
    {
        // A new character for each case, because the asked list grows with every call and is
        // compared as a whole.
        RecordingCharacter character;
        character.meets = c.answers;
        EXPECT_EQ(c.meets, spell.MeetsRequirements(character));
        // No early stop: a failed first requirement still asks the others.
        EXPECT_EQ(asked, character.asked);
    }

    const auto none = LoadBlock([](BlockTextWriter&) {});
    RecordingCharacter character;
    // With no requirements there is nothing to fail, so the answer is true and the character is
    // not consulted.
    EXPECT_TRUE(none->all[0]->MeetsRequirements(character));
    EXPECT_TRUE(character.asked.empty());
}

// Ids and vectors are parallel lists here too. An unknown particle keeps its place with the id -1,
// so the later entries still line up with their vectors.
TEST_F(SpellDatabaseTest, CastParticlesByName)
{
    const auto db = LoadBlock(
        [](BlockTextWriter& w)
        {
            w.Line("CAST_PARTICLE", "EMBERS", 1, 2.5f, -3)
                .Line("CAST_PARTICLE", "SMOKE", 0, 1, 0)
                .Line("CAST_PARTICLE", "frost", 1, 1) // short: skipped
                .Line("CAST_PARTICLE", "frost", 0, 0, 4);
        });
    const SpellTemplate& spell = *db->all[0];
    EXPECT_EQ((std::vector<int32_t>{4, -1, 9}), spell.castParticles);
    ASSERT_EQ(3u, spell.castParticleVectors.size());
    EXPECT_EQ(Vec3(1, 2.5f, -3), spell.castParticleVectors[0]);
    EXPECT_EQ(Vec3(0, 0, 4), spell.castParticleVectors[2]);
    // The name frost appears once although two lines use it: the line with only two numbers is
    // dropped before its name is looked up.
    EXPECT_EQ((std::vector<std::string>{"EMBERS", "SMOKE", "frost"}), particles.asked);
}

// A key with a single value takes its first line, so Second Name is ignored, while every complete
// SFX line adds an entry.
TEST_F(SpellDatabaseTest, KeysReadOnceAndEveryLine)
{
    const auto db = LoadBlock(
        [](BlockTextWriter& w)
        {
            w.Line("NAME", "Ice Lance")
                .Line("NAME", "Second Name")
                .Line("SPHERE", "ATTACK")
                .Line("TARGET", "projectile")
                .Line("TARGET_ALIGNMENT", "evil")
                .Line("MANA", 7)
                .Line("CAST_TIME", 0.75f)
                .Line("RANGE", 40)
                .Line("SFX_DURATION_BONUS", 0.5f)
                .Line("DESCRIPTION", "Cold\\nand sharp\\n\\bfast\\b")
                .Line("SFX", "PROJECTILECHARACTER", 2, 2, 30, 0, "SPELLS/lance.mdl")
                .Line("SFX", "stationary", 1, 1, 0, 0.5f, "SPELLS/burst.mdl", 1, 1)
                .Line("SFX", "STATIONARY", 1, 1, 0, 0.5f) // short: skipped
                .Line("PAYLOADSFX", "WOBBLE", 1, 0, 0, 0, "SPELLS/chill.mdl", 1);
            // POSITIVE is set to 0 here to prove that it is not read: the effect must still come
            // out positive.
            w.Open("EFFECT")
                .Line("TYPE", "PERCENTSPEED")
                .Line("POSITIVE", 0)
                .Line("SFX_DURATION_BONUS", 2)
                .Line("CHANCE_OF_SUCCESS_BONUS", 3)
                .Line("SFX", "FOLLOWTARGET", 4, 1, 0, 0, "SPELLS/frost.mdl", 0, 1)
                .Close();
            // Carries the same SFX_DURATION_BONUS of 2 as the block above, because the two kinds
            // of block treat that key differently.
            w.Open("PAYLOADEFFECT")
                .Line("TYPE", "HP")
                .Line("SFX_DURATION_BONUS", 2)
                .Line("CHANCE_OF_SUCCESS_BONUS_PERCENT", 6)
                .Close();
        });
    const SpellTemplate& spell = *db->all[0];
    EXPECT_EQ("Ice Lance", spell.name);
    EXPECT_EQ(kAttack, spell.sphere);
    EXPECT_EQ(static_cast<int32_t>(SpellTargetKind::Projectile), spell.target);
    EXPECT_EQ(static_cast<int32_t>(Alignment::Evil), spell.targetAlignment);
    EXPECT_EQ(7, spell.mana);
    EXPECT_FLOAT_EQ(0.75f, spell.castTime);
    EXPECT_FLOAT_EQ(40.0f, spell.range);
    EXPECT_FLOAT_EQ(0.5f, spell.sfxDurationBonus);
    // The file holds a backslash followed by a letter. The n pair becomes a line break, while the
    // b pair stays as two characters.
    EXPECT_EQ("Cold\nand sharp\n\\bfast\\b", spell.description);

    // Two of the three SFX lines remain, since the last one stops after five values and has no
    // model.
    ASSERT_EQ(2u, spell.sfx.size());
    const SpellSfx& lance = *spell.sfx[0];
    EXPECT_EQ(static_cast<int32_t>(SfxMotion::ProjectileCharacter), lance.motion);
    EXPECT_EQ("SPELLS/lance.mdl", lance.model);
    EXPECT_FALSE(lance.lasting); // a third value of 2 is not 1
    EXPECT_FALSE(lance.exclusive);
    EXPECT_FALSE(lance.extendsDuration);
    EXPECT_FLOAT_EQ(30.0f, lance.speed);
    // The third, seventh and eighth values of this line are all 1, and each of them sets one of
    // these flags.
    EXPECT_TRUE(spell.sfx[1]->lasting && spell.sfx[1]->exclusive && spell.sfx[1]->extendsDuration);
    ASSERT_EQ(1u, spell.payloadSfx.size());
    // WOBBLE is no known motion, so it falls back to StationaryTarget and the line is kept.
    EXPECT_EQ(static_cast<int32_t>(SfxMotion::StationaryTarget), spell.payloadSfx[0]->motion);

    ASSERT_EQ(1u, spell.effects.size());
    const ItemEffect& effect = *spell.effects[0];
    EXPECT_TRUE(effect.positive); // spell effects have no POSITIVE key
    EXPECT_FLOAT_EQ(2.0f, effect.visualDurationBonus);
    EXPECT_EQ(3, effect.chanceBonus);
    ASSERT_EQ(1u, effect.visualEffects.size());
    EXPECT_TRUE(effect.visualEffects[0]->extendsDuration);
    ASSERT_EQ(1u, spell.payloadEffects.size());
    // A payload effect does not take the duration bonus: the block says 2 and the field stays 0.
    EXPECT_EQ(0.0f, spell.payloadEffects[0]->visualDurationBonus);
    EXPECT_EQ(6, spell.payloadEffects[0]->chanceBonusPercent);
}

// Two names that differ only in case both match every spelling, and the earlier spell in the file
// wins.
TEST_F(SpellDatabaseTest, FindByNameIgnoresLetterCaseOnly)
{
    BlockTextWriter writer;
    writer.Open("SPELL").Line("NAME", "Fire Bolt").Line("MANA", 1).Close();
    writer.Open("SPELL").Line("NAME", "FIRE BOLT").Line("MANA", 2).Close();
    writer.Open("SPELL").Line("NAME", "POISON").Close();
    const auto db = Load(writer);
    for (const char* name : {"fire bolt", "FIRE BOLT", "Fire Bolt"})
    {
        SCOPED_TRACE(name);
        const SpellTemplate* found = db->FindByName(name);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(db->all[0].get(), found);
    }
    EXPECT_EQ(db->all[2].get(), db->FindByName("poison"));
    // Blanks are not trimmed and near matches do not count, so one extra or one missing character
    // finds nothing.
    EXPECT_EQ(nullptr, db->FindByName("Fire Bolt "));
    EXPECT_EQ(nullptr, db->FindByName("Fire Blt"));
    EXPECT_EQ(nullptr, db->FindByName(""));
}

// A file with only foreign blocks and a file that does not exist both give a usable, empty
// database, and lookups in it return null.
TEST_F(SpellDatabaseTest, NoFileOrNoSpellBlocksGiveEmptyLists)
{
    BlockTextWriter writer;
    writer.Open("ITEM").Line("NAME", "Spark").Close();
    for (const auto& db : {Load(writer), std::make_unique<SpellDatabase>(nullptr, nullptr, nullptr, nullptr,
                                                                         nullptr, "SPELLS/missing.dat")})
    {
        EXPECT_TRUE(db->all.empty());
        for (const auto& list : db->bySphere)
            EXPECT_TRUE(list.empty());
        EXPECT_EQ(nullptr, db->FindByName("Spark"));
        EXPECT_EQ(nullptr, db->FindByName(""));
    }
}

TEST_F(SpellDatabaseTest, IconsAndSoundsAreHeldUntilTheDatabaseGoes)
{
    FakeSoundLibrary fake;
    ASSERT_TRUE(fake.Init(44100, 16, 0));
    // Declared before the cache and the player, so those two are destroyed first, while the fake
    // library is still in place.
    ScopedSoundLibrary useFake{fake};
    ASSERT_NE(MakeDirectoryResult::Failed, MakeDirectory(dir.Path() + "SOUNDS"));
    ASSERT_TRUE(WriteWavFile(dir.Path() + "SOUNDS/cast.wav", 22050, 1, 20));
    ASSERT_TRUE(WriteWavFile(dir.Path() + "SOUNDS/fizzle.wav", 22050, 1, 20));
    RefManager cache(nullptr, nullptr, dir.Path());
    SoundEmitterList player(&cache);

    BlockTextWriter writer;
    // HUM is an unknown event and its sample joins the SUCCESS event. The two CHANT lines add
    // nothing: one name climbs out of the folder and the other line has no file.
    writer.Open("SPELL")
        .Line("ICON", "SPELLS/spark.png")
        .Line("SOUND", "SUCCESS", "SOUNDS/cast.wav")
        .Line("SOUND", "fail", "SOUNDS/fizzle.wav")
        .Line("SOUND", "HUM", "SOUNDS/cast.wav")
        .Line("SOUND", "CHANT", "../SOUNDS/cast.wav")
        .Line("SOUND", "CHANT")
        .Close();
    writer.Open("SPELL").Line("ICON", "SPELLS/ward.png", "SPELLS/wardA.png").Close();
    // A name that starts with a slash is refused, which leaves this spell with icon 0 and adds no
    // material to the cache.
    writer.Open("SPELL").Line("ICON", "/SPELLS/ward.png").Close();
    {
        // The database lives in an inner scope so that it is gone, and the cache still there, when
        // the counts are checked below.
        const auto db = Load(writer, &cache, &player);
        ASSERT_EQ(3u, db->all.size());
        const SpellTemplate& spark = *db->all[0];
        ASSERT_NE(0u, spark.icon);
        EXPECT_EQ(1, cache.Materials().FindId(spark.icon)->count);
        // The plain image is keyed by itself, the pair by both names.
        EXPECT_EQ("", cache.Materials().FindId(spark.icon)->key[1]);
        EXPECT_NE("", cache.Materials().FindId(db->all[1]->icon)->key[1]);
        ASSERT_NE(0u, db->all[1]->icon);
        EXPECT_NE(spark.icon, db->all[1]->icon);
        EXPECT_EQ(0u, db->all[2]->icon);
        ASSERT_EQ(2, spark.sounds->EventCount());
        EXPECT_EQ(2u, spark.sounds->Samples(0).size());
        EXPECT_EQ(1u, spark.sounds->Samples(1).size());
        // Event 0 holds cast.wav twice, from SUCCESS and HUM. Both uses share one cache entry,
        // which therefore counts 2.
        EXPECT_EQ(2, cache.Samples().FindId(spark.sounds->Samples(0)[0])->count);
    }
    // Destroying the database gives back its references but does not evict anything: two materials
    // and two samples remain, each with a count of 0.
    EXPECT_EQ(2u, cache.Materials().Size());
    cache.Materials().ForEach([](const auto& entry) { EXPECT_EQ(0, entry.count); });
    EXPECT_EQ(2u, cache.Samples().Size());
    cache.Samples().ForEach([](const auto& entry) { EXPECT_EQ(0, entry.count); });
}
