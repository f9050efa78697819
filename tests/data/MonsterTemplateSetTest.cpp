/*
 * Writes small monster files into a temporary program folder, loads them through
 * MonsterTemplateSet and checks the templates that come out. A MONSTER block normally yields three
 * templates: the normal one, an elite and a legendary copy. The set lists the normal ones of the
 * whole file first, then the elites, then the legendaries, so with a single block the indices 0, 1
 * and 2 are its three variants. The tests cover the defaults, the scaling of the copies, families
 * and lookups, nested attacks and effects, and what happens to unknown, short or refused values.
 */
#include "data/MonsterTemplateSet.h"

#include "RecordingServices.h"
#include "data/Attack.h"
#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "data/ItemTemplate.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using formats::BlockTextWriter;

namespace
{
// The templates keep their alignment as a plain integer, so the enumerator is converted once here
// for the comparisons.
constexpr int32_t kEvil = static_cast<int32_t>(Alignment::Evil);

class MonsterTemplateSetTest : public ::testing::Test
{
  protected:
    // The program directory is set through a free function and outlives the fixture object, so it
    // has to be in place before a test loads anything and is reset afterwards, or a later test
    // would look in a folder that is gone.
    void SetUp() override { SetProgramDirectoryForTesting(dir.Path()); }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // The file is saved under a name with a forward slash and opened with a backslash, so each
    // load also relies on the set accepting either separator. The folder path is joined as it
    // stands and must end in a separator. Every call writes to the same file, so a second load in
    // one test replaces what the first one wrote. The set receives a pointer to the fixture's
    // particles, which outlive it because a test's locals go before the fixture's members.
    std::unique_ptr<MonsterTemplateSet> Load(const BlockTextWriter& writer)
    {
        EXPECT_TRUE(writer.Ok()) << writer.Str();
        EXPECT_TRUE(writer.Save(dir.Path() + "MONSTERS/monsters.dat"));
        return std::make_unique<MonsterTemplateSet>(&particles, "MONSTERS\\monsters.dat");
    }

    // Wraps the keys that the callback writes in one MONSTER block. The callback must close any
    // block it opens itself, or the closing call here would end that one instead.
    std::unique_ptr<MonsterTemplateSet> LoadBlock(const std::function<void(BlockTextWriter&)>& keys)
    {
        BlockTextWriter writer;
        writer.Open("MONSTER");
        keys(writer);
        writer.Close();
        return Load(writer);
    }

    static std::vector<std::string> Names(const std::vector<MonsterTemplate*>& list)
    {
        std::vector<std::string> names;
        for (const MonsterTemplate* monster : list)
            names.push_back(monster->name);
        return names;
    }

    TempFolder dir;
    // FLAME is the one particle name known here, as type 3. Another name, such as SMOKE in the
    // attack test, is looked up without success and gives -1.
    TableParticles particles{{{"FLAME", 3}}};
};
} // namespace

TEST_F(MonsterTemplateSetTest, ARatAloneGivesThreeUnscaledTemplates)
{
    const auto set = LoadBlock([](BlockTextWriter& w) { w.Line("NAME", "Rat"); });
    EXPECT_EQ((std::vector<std::string>{"Rat", "Elite Rat", "Legendary Rat"}), Names(set->allTemplates));
    // Without a FAMILY key the family is the name of the block itself.
    EXPECT_EQ(std::vector<std::string>{"MONSTER"}, set->familyNames);
    for (const MonsterTemplate* rat : set->allTemplates)
    {
        SCOPED_TRACE(rat->name);
        EXPECT_EQ("MONSTER", rat->family);
        // Without a MIMIC_NAME each copy mimics its own name, prefix included. A written
        // MIMIC_NAME is shared by the copies unchanged, as the Hermit test shows.
        EXPECT_EQ(rat->name, rat->mimicName);
        EXPECT_EQ(kEvil, rat->alignment);
        // These numbers are the same for the elite and the legendary rat: a default is not scaled,
        // so a copy differs in a number only where the block has a key for it.
        EXPECT_EQ(10, rat->lifeMinimum);
        EXPECT_EQ(16, rat->lifeMaximum);
        EXPECT_EQ(10, rat->strength);
        EXPECT_EQ(10, rat->dexterity);
        EXPECT_EQ(10, rat->vitality);
        EXPECT_EQ(10, rat->magic);
        EXPECT_EQ(10, rat->toHit);
        EXPECT_EQ(0, rat->experience);
        EXPECT_EQ(0, rat->fame);
        EXPECT_EQ(1, rat->rarity);
        EXPECT_EQ(1, rat->minimumDepth);
        EXPECT_EQ(100, rat->maximumDepth);
        EXPECT_EQ("BLOOD", rat->bloodParticle);
        EXPECT_FLOAT_EQ(15.0f, rat->walkingSpeed);
        EXPECT_FLOAT_EQ(72.0f, rat->followRadius);
        EXPECT_FLOAT_EQ(1.0f, rat->bravery);
        EXPECT_TRUE(rat->matchSpeed);
        EXPECT_FALSE(rat->hasLight);
        EXPECT_EQ(1, rat->baseLevel);
        EXPECT_TRUE(rat->unarmedAttacks.empty());
    }

    // A block without a NAME falls back to the block's name, and then the copies get no prefix
    // either, so the three templates cannot be told apart by name.
    const auto unnamed = LoadBlock([](BlockTextWriter& w) { w.Line("HP", 1, 2); });
    EXPECT_EQ((std::vector<std::string>{"MONSTER", "MONSTER", "MONSTER"}), Names(unnamed->allTemplates));
}

TEST_F(MonsterTemplateSetTest, VariantScaling)
{
    struct Case
    {
        const char* what;
        std::function<void(BlockTextWriter&)> keys;
        std::function<std::vector<int32_t>(const MonsterTemplate&)> read;
        std::vector<int32_t> normal, elite, legendary;
    };
    // Each case writes its keys, then names the values to read from a template and what they
    // should be in the normal, elite and legendary variant. Life and to-hit grow by 1.25 and 2,
    // strength and skills by 2 and 4, experience by 1.1 and 1.2, and natural armor stays as
    // written. Results are truncated: a maximum life of 30 becomes 37.5 and is stored as 37, and 7
    // experience becomes 7.7 and stays 7 for the elite.
    const Case cases[] = {
        {"HP 20 30",
         [](BlockTextWriter& w) { w.Line("HP", 20, 30); },
         [](const MonsterTemplate& m) {
             return std::vector<int32_t>{m.lifeMinimum, m.lifeMaximum};
         },
         {20, 30},
         {25, 37},
         {40, 60}},
        {"STRENGTH 5",
         [](BlockTextWriter& w) { w.Line("STRENGTH", 5); },
         [](const MonsterTemplate& m) {
             // Dexterity is read along with strength to show that scaling goes key by key: it has
             // no line in the block and stays at 10 in all three variants.
             return std::vector<int32_t>{m.strength, m.dexterity};
         },
         {5, 10},
         {10, 10},
         {20, 10}},
        {"TOHIT 9",
         [](BlockTextWriter& w) { w.Line("TOHIT", 9); },
         [](const MonsterTemplate& m) { return std::vector<int32_t>{m.toHit}; },
         {9},
         {11},
         {18}},
        {"EXPERIENCE 100",
         [](BlockTextWriter& w) { w.Line("EXPERIENCE", 100); },
         [](const MonsterTemplate& m) { return std::vector<int32_t>{m.experience}; },
         {100},
         {110},
         {120}},
        {"EXPERIENCE 7",
         [](BlockTextWriter& w) { w.Line("EXPERIENCE", 7); },
         [](const MonsterTemplate& m) { return std::vector<int32_t>{m.experience}; },
         {7},
         {7},
         {8}},
        {"NATURAL_ARMOR 7",
         [](BlockTextWriter& w) { w.Line("NATURAL_ARMOR", 7); },
         [](const MonsterTemplate& m) { return std::vector<int32_t>{m.naturalArmor}; },
         {7},
         {7},
         {7}},
        {"RARITY 50",
         [](BlockTextWriter& w) { w.Line("RARITY", 50); },
         [](const MonsterTemplate& m) { return std::vector<int32_t>{m.rarity}; },
         {50},
         {500},
         {999}},
        {"RARITY 1000",
         [](BlockTextWriter& w) { w.Line("RARITY", 1000); },
         [](const MonsterTemplate& m) { return std::vector<int32_t>{m.rarity}; },
         {1000},
         {1000},
         {1000}},
        {"no RARITY",
         [](BlockTextWriter&) {},
         [](const MonsterTemplate& m) { return std::vector<int32_t>{m.rarity}; },
         {1},
         {1},
         {1}},
        {"SKILL skillaxe 3 and an unknown skill",
         [](BlockTextWriter& w) { w.Line("SKILL", "skillaxe", 3).Line("SKILL", "skillfishing", 2); },
         [](const MonsterTemplate& m) {
             // A skill name that is not recognised is not dropped: its value lands in slot 0 and
             // is scaled like the others, here 2, 4 and 8.
             return std::vector<int32_t>{m.skills[3], m.skills[0]};
         },
         {3, 2},
         {6, 4},
         {12, 8}},
        {"MINIMUM_DEPTH 5",
         [](BlockTextWriter& w) { w.Line("MINIMUM_DEPTH", 5); },
         [](const MonsterTemplate& m) {
             // The maximum is not in the file, so it keeps the default of 100 in the copies while
             // the written minimum moves deeper. The next case writes both, and then both move.
             return std::vector<int32_t>{m.minimumDepth, m.maximumDepth};
         },
         {5, 100},
         {17, 100},
         {35, 100}},
        {"depths 5 to 15",
         [](BlockTextWriter& w) { w.Line("MINIMUM_DEPTH", 5).Line("MAXIMUM_DEPTH", 15); },
         [](const MonsterTemplate& m) {
             return std::vector<int32_t>{m.minimumDepth, m.maximumDepth};
         },
         {5, 15},
         {17, 39},
         {35, 1000}},
        {"unarmed to-hit bonus 4",
         [](BlockTextWriter& w) { w.Open("UNARMED_ATTACK").Line("TOHITBONUS", 4).Close(); },
         [](const MonsterTemplate& m) { return std::vector<int32_t>{m.unarmedAttacks[0]->toHitBonus}; },
         {4},
         {5},
         {8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto set = LoadBlock(c.keys);
        // Stops the test before the indexing below if the copies were not made.
        ASSERT_EQ(3u, set->allTemplates.size());
        EXPECT_EQ(c.normal, c.read(*set->allTemplates[0]));
        EXPECT_EQ(c.elite, c.read(*set->allTemplates[1]));
        EXPECT_EQ(c.legendary, c.read(*set->allTemplates[2]));
    }
}

// A maximum depth of 14 is too shallow for copies, so the normal template is the only one. The
// scaling case with a maximum of 15 still gets all three, which puts the limit between the two.
TEST_F(MonsterTemplateSetTest, AShallowCreatureHasNoDeepCopies)
{
    const auto set = LoadBlock([](BlockTextWriter& w) { w.Line("NAME", "Mole").Line("MAXIMUM_DEPTH", 14); });
    EXPECT_EQ(std::vector<std::string>{"Mole"}, Names(set->allTemplates));
    EXPECT_EQ(14, set->allTemplates[0]->maximumDepth);
}

TEST_F(MonsterTemplateSetTest, FamiliesInOrderOfFirstAppearance)
{
    // Family names are written in mixed case on purpose: "rat", "RAT" and "Rat" must fall into one
    // family, stored in capitals. Both families have a Twin, told apart by life, and the Hatchling
    // is too shallow to have copies.
    BlockTextWriter writer;
    writer.Open("MONSTER").Line("FAMILY", "rat").Line("NAME", "Cellar Rat").Close();
    writer.Open("MONSTER").Line("FAMILY", "Spider").Line("NAME", "Twin").Line("HP", 1, 1).Close();
    writer.Open("MONSTER").Line("FAMILY", "RAT").Line("NAME", "Plague Rat").Close();
    writer.Open("MONSTER").Line("FAMILY", "Rat").Line("NAME", "Twin").Line("HP", 2, 2).Close();
    writer.Open("MONSTER")
        .Line("FAMILY", "spider")
        .Line("NAME", "Hatchling")
        .Line("MAXIMUM_DEPTH", 3)
        .Close();
    const auto set = Load(writer);
    EXPECT_EQ((std::vector<std::string>{"RAT", "SPIDER"}), set->familyNames);
    ASSERT_EQ(2u, set->familyLists.size());
    std::vector<std::string> rats;
    // Within a family the order is the same as in the whole set: the normal templates in file
    // order, then the elite ones, then the legendary ones.
    for (const auto& rat : set->familyLists[0])
        rats.push_back(rat->name);
    EXPECT_EQ((std::vector<std::string>{"Cellar Rat", "Plague Rat", "Twin", "Elite Cellar Rat",
                                        "Elite Plague Rat", "Elite Twin", "Legendary Cellar Rat",
                                        "Legendary Plague Rat", "Legendary Twin"}),
              rats);
    // Five blocks give 13 templates: five normal ones, then four elite and four legendary, since
    // the Hatchling adds to the first group alone.
    EXPECT_EQ(
        (std::vector<std::string>{"Cellar Rat", "Twin", "Plague Rat", "Twin", "Hatchling", "Elite Cellar Rat",
                                  "Elite Twin", "Elite Plague Rat", "Elite Twin", "Legendary Cellar Rat",
                                  "Legendary Twin", "Legendary Plague Rat", "Legendary Twin"}),
        Names(set->allTemplates));

    // FindFamily compares exactly and expects the stored capitals, so "rat" is not found.
    // FindByName below ignores case but does not trim, so "Twin " with its trailing space finds
    // nothing.
    EXPECT_EQ(0, set->FindFamily("RAT"));
    EXPECT_EQ(1, set->FindFamily("SPIDER"));
    EXPECT_EQ(-1, set->FindFamily("rat"));
    EXPECT_EQ(-1, set->FindFamily("MONSTER"));

    // The rat family came first, so its Twin wins though the spider's was read first.
    const MonsterTemplate* twin = set->FindByName("twin");
    ASSERT_NE(nullptr, twin);
    EXPECT_EQ(2, twin->lifeMinimum);
    ASSERT_NE(nullptr, set->FindByName("ELITE PLAGUE RAT"));
    EXPECT_EQ("Elite Plague Rat", set->FindByName("ELITE PLAGUE RAT")->name);
    EXPECT_EQ("Hatchling", set->FindByName("hatchling")->name);
    // The copy was never made, so there is no template by this name, though the plain Hatchling
    // exists.
    EXPECT_EQ(nullptr, set->FindByName("Elite Hatchling"));
    EXPECT_EQ(nullptr, set->FindByName("Twin "));

    // AddFamily appends without looking for an existing entry: the second RAT gets index 2, after
    // RAT and SPIDER. FindFamily returns the first match, so lookups still lead to index 0. A
    // caller that wants no duplicates has to call FindFamily first.
    EXPECT_EQ(2, set->AddFamily("RAT"));
    EXPECT_EQ(0, set->FindFamily("RAT"));
}

TEST_F(MonsterTemplateSetTest, UnarmedAttacksCarryOverWithinABlock)
{
    const auto set = LoadBlock(
        [](BlockTextWriter& w)
        {
            w.Line("NAME", "Drake");
            w.Open("UNARMED_ATTACK")
                .Line("ANIMATION", "BITE")
                .Line("DAMAGE", 2, 5)
                .Line("TOHITBONUS", 3)
                .Line("DAMAGE_TYPE", "fire")
                .Line("BREATH_PARTICLE", "FLAME", 0, 1, 2)
                .Line("BREATH_PARTICLE", "SMOKE", 1, 1, 1)
                .Line("BREATH_PARTICLE", "FLAME", 1, 1) // short: skipped
                .Close();
            // This attack writes neither an animation nor damage, to show which values come from
            // the attack before it. Its damage type is not one the attack recognises.
            w.Open("UNARMED_ATTACK").Line("DAMAGE_TYPE", "LIGHTNING").Close();
            w.Open("UNARMED_ATTACK").Line("RANGE", 3, 4.5f).Line("DAMAGE", 7).Close();
        });
    const MonsterTemplate& drake = *set->allTemplates[0];
    ASSERT_EQ(3u, drake.unarmedAttacks.size());
    const Attack& bite = *drake.unarmedAttacks[0];
    EXPECT_EQ("BITE", bite.animationName);
    EXPECT_FALSE(bite.armed);
    EXPECT_FLOAT_EQ(1.0f, bite.speedFactor);
    EXPECT_FLOAT_EQ(6.0f, bite.attackRadius);
    EXPECT_FLOAT_EQ(8.0f, bite.strikeRadius);
    EXPECT_EQ(2, bite.damageMin);
    EXPECT_EQ(5, bite.damageMax);
    EXPECT_EQ(3, bite.toHitBonus);
    EXPECT_EQ(DamageTypes::kFire, bite.damageType);
    // An unknown particle keeps its place as -1 instead of being dropped, so types and offsets
    // stay in step, index by index. The short third line adds to neither list.
    EXPECT_EQ((std::vector<int32_t>{3, -1}), bite.breathParticleTypes);
    ASSERT_EQ(2u, bite.breathParticleOffsets.size());
    EXPECT_EQ(Vec3(0, 1, 2), bite.breathParticleOffsets[0]);

    // The animation and the damage range carry over from the first attack, but the to-hit bonus
    // and the damage type do not. The bonus is back at 0, and the unknown type becomes slashing,
    // not the fire of the attack before.
    const Attack& second = *drake.unarmedAttacks[1];
    EXPECT_EQ("BITE", second.animationName);
    EXPECT_EQ(2, second.damageMin);
    EXPECT_EQ(5, second.damageMax);
    EXPECT_EQ(0, second.toHitBonus);
    EXPECT_EQ(DamageTypes::kSlashing, second.damageType);

    const Attack& third = *drake.unarmedAttacks[2];
    EXPECT_EQ("BITE", third.animationName);
    // RANGE gives the attack radius first and the strike radius second, replacing the 6 and 8 that
    // the first attack got by default.
    EXPECT_FLOAT_EQ(3.0f, third.attackRadius);
    EXPECT_FLOAT_EQ(4.5f, third.strikeRadius);
    EXPECT_EQ(5, third.damageMax); // a one-value DAMAGE line is skipped

    // Each MONSTER block starts afresh.
    BlockTextWriter writer;
    writer.Open("MONSTER")
        .Open("UNARMED_ATTACK")
        .Line("ANIMATION", "CLAW")
        .Line("DAMAGE", 9, 9)
        .Close()
        .Close();
    writer.Open("MONSTER").Open("UNARMED_ATTACK").Close().Close();
    const auto two = Load(writer);
    // With two blocks in the file, index 1 is the second block's normal template, not the first
    // one's elite copy. Its attack has the defaults, a damage of 1 to 6, and not the CLAW and 9 to
    // 9 of the block before.
    const Attack& fresh = *two->allTemplates[1]->unarmedAttacks[0];
    EXPECT_EQ("ATTACK", fresh.animationName);
    EXPECT_EQ(1, fresh.damageMin);
    EXPECT_EQ(6, fresh.damageMax);
}

TEST_F(MonsterTemplateSetTest, EffectsOfTheMonsterFile)
{
    const auto set = LoadBlock(
        [](BlockTextWriter& w)
        {
            // The three SFX lines have six, seven and eight values, so each shows what one more
            // value changes.
            w.Open("EFFECT")
                .Line("TYPE", "PERCENTSPEED")
                .Line("ACTIVATION", "PASSIVE")
                .Line("POSITIVE", 0)
                .Line("CHANCE_OF_SUCCESS_BONUS", 5)
                .Line("SFX_DURATION_BONUS", 2)
                .Line("SFX", "FOLLOWOWNER", 1, 1, 0, 0, "MONSTERS/aura.mdl")
                .Line("SFX", "FOLLOWOWNER", 1, 1, 0, 0, "MONSTERS/aura.mdl", 1)
                .Line("SFX", "FOLLOWOWNER", 1, 1, 0, 0, "MONSTERS/aura.mdl", 1, 1)
                .Close();
            // There is no ACTIVATION here, and such an effect is filed under usage. The KNOCKBACK
            // effect inside the attack takes the same path.
            w.Open("EFFECT").Line("TYPE", "HP").Line("POSITIVE", 1).Close();
            w.Open("UNARMED_ATTACK");
            w.Open("EFFECT")
                .Line("TYPE", "HPRECHARGE")
                .Line("ACTIVATION", "PASSIVE")
                .Line("POSITIVE", 0)
                .Close();
            w.Open("EFFECT").Line("TYPE", "KNOCKBACK").Close();
            w.Close();
        });
    const MonsterTemplate& m = *set->allTemplates[0];
    ASSERT_EQ(1u, m.passiveEffects.size());
    ASSERT_EQ(1u, m.usageEffects.size());
    const ItemEffect& aura = *m.passiveEffects[0];
    EXPECT_FALSE(aura.positive); // POSITIVE is read in a MONSTER block's EFFECT
    // CHANCE_OF_SUCCESS_BONUS and SFX_DURATION_BONUS were written as 5 and 2, but these keys have
    // no effect in a monster's EFFECT, so both fields stay 0.
    EXPECT_EQ(0, aura.chanceBonus);
    EXPECT_EQ(0.0f, aura.visualDurationBonus);
    ASSERT_EQ(3u, aura.visualEffects.size());
    // The seventh value makes a visual effect exclusive; with six values it is not.
    EXPECT_FALSE(aura.visualEffects[0]->exclusive);
    EXPECT_TRUE(aura.visualEffects[1]->exclusive);
    EXPECT_TRUE(aura.visualEffects[2]->exclusive);
    for (const auto& sfx : aura.visualEffects)
        EXPECT_FALSE(sfx->extendsDuration); // the eighth value is never read
    EXPECT_EQ(EffectTypes::kPercentSpeed, aura.type);
    EXPECT_TRUE(m.usageEffects[0]->positive);

    const Attack& attack = *m.unarmedAttacks[0];
    // A template keeps passive and usage effects in two separate lists, while an attack has one
    // array of lists indexed by activation.
    ASSERT_EQ(1u, attack.effects[Activations::kPassive].size());
    EXPECT_TRUE(attack.effects[Activations::kPassive][0]->positive); // and not in an UNARMED_ATTACK's
    ASSERT_EQ(1u, attack.effects[Activations::kUsage].size());
    EXPECT_EQ(EffectTypes::kKnockback, attack.effects[Activations::kUsage][0]->type);
}

TEST_F(MonsterTemplateSetTest, KeysAndTheirFallbacks)
{
    const auto set = LoadBlock(
        [](BlockTextWriter& w)
        {
            w.Line("NAME", "Hermit")
                .Line("FAMILY", "Mimic")
                .Line("MIMIC_NAME", "Old Chest")
                .Line("ALIGNMENT", "good")
                .Line("DAMAGE_RESISTANCE", "lightning", 20)
                .Line("DAMAGE_RESISTANCE", "ICE", 5)
                .Line("DAMAGE_RESISTANCE", "ice", 8)
                .Line("CAN_EQUIP", "sword")
                .Line("CAN_EQUIP", "TROUSERS")
                .Line("CAN_EQUIP", "RING")
                .Line("PREFERRED_WEAPON", "Short Sword")
                .Line("PREFERRED_SHIELD", "buckler")
                .Line("MINION", "Cellar Rat", 2, 4)
                .Line("MINION", "Plague Rat", 1, 1)
                .Line("GREET_MESSAGE", "Hello\\nthere \\bfriend\\b \\x")
                .Line("MATERIAL_OVERRIDE", "none", "rock.png", "NONE", "None", "none")
                .Line("LIGHT", "torch.png", 3, "pulse")
                .Line("TACTICS", "darter")
                .Line("SCALE", 0.8f, 1.3f)
                .Line("SPELL", "Spark")
                .Line("UNIQUE_IDLE", "SCRATCH")
                .Line("ATTACK_SOUND", "BITE", "SOUNDS/bite.wav")
                .Line("ATTACK_SOUND", "SOUNDS/lonely.wav") // short: skipped
                .Line("DEATH_SOUND", "SOUNDS/die.wav")
                .Line("BLOOD_PARTICLE", "DUST")
                .Line("DUAL_WIELDING", 1)
                .Line("MATCH_SPEED", 0)
                .Line("BASE_LEVEL", 4)
                .Line("ANIMATION_PATH", "MONSTERS/hermit/");
        });
    const MonsterTemplate& m = *set->allTemplates[0];
    EXPECT_EQ("MIMIC", m.family);
    EXPECT_EQ("Old Chest", m.mimicName);
    EXPECT_EQ("Old Chest", set->allTemplates[1]->mimicName); // no prefix
    EXPECT_EQ(static_cast<int32_t>(Alignment::Good), m.alignment);
    // An unknown damage type falls back to slashing here too, so the 20 for "lightning" becomes
    // slashing resistance. For ICE, written twice in different case, the later line wins: 8
    // replaces 5 and is not added to it.
    EXPECT_EQ(20, m.resistances[DamageTypes::kSlashing]);
    EXPECT_EQ(8, m.resistances[DamageTypes::kIce]);
    // TROUSERS is no known item type and is left out, so the list closes up and holds two entries.
    EXPECT_EQ(
        (std::vector<int32_t>{static_cast<int32_t>(ItemType::Sword), static_cast<int32_t>(ItemType::Ring)}),
        m.canEquip);
    // Preferred weapons and shields are stored in capitals, whereas minion and spell names keep
    // the case of the file.
    EXPECT_EQ(std::vector<std::string>{"SHORT SWORD"}, m.preferredWeapons);
    EXPECT_EQ(std::vector<std::string>{"BUCKLER"}, m.preferredShields);
    // Of the two MINION lines the first is the one kept. Its name, minimum and maximum go into
    // three parallel lists that share an index.
    EXPECT_EQ(std::vector<std::string>{"Cellar Rat"}, m.minionNames);
    EXPECT_EQ(std::vector<int32_t>{2}, m.minionMinimums);
    EXPECT_EQ(std::vector<int32_t>{4}, m.minionMaximums);
    // The file holds a backslash followed by a letter; loading turns \n into a line break and \b
    // into the character 8, and leaves the unknown \x as it is. The expected text is split after
    // \x08 because the compiler would otherwise take the f of "friend" as a further hex digit.
    EXPECT_EQ(std::vector<std::string>{"Hello\nthere \x08"
                                       "friend\x08 \\x"},
              m.greetMessages);
    // The word "none" in any case leaves its slot empty, and the other names keep their positions,
    // so rock.png stays in slot 1.
    EXPECT_EQ((std::array<std::string, 5>{"", "rock.png", "", "", ""}), m.materialOverrides);
    EXPECT_TRUE(m.hasLight);
    EXPECT_EQ("torch.png", m.lightTexture);
    EXPECT_FLOAT_EQ(3.0f, m.lightSize);
    EXPECT_EQ(1, m.lightPulses);
    EXPECT_EQ(static_cast<int32_t>(MonsterTactics::Darter), m.tactics);
    EXPECT_FLOAT_EQ(0.8f, m.scaleMinimum);
    EXPECT_FLOAT_EQ(1.3f, m.scaleMaximum);
    EXPECT_EQ(std::vector<std::string>{"Spark"}, m.spells);
    EXPECT_EQ(std::vector<std::string>{"SCRATCH"}, m.uniqueIdles);
    EXPECT_EQ(std::vector<std::string>{"BITE"}, m.attackSoundAnimations);
    EXPECT_EQ(std::vector<std::string>{"SOUNDS/bite.wav"}, m.attackSounds);
    EXPECT_EQ(std::vector<std::string>{"SOUNDS/die.wav"}, m.deathSounds);
    EXPECT_EQ("DUST", m.bloodParticle);
    EXPECT_TRUE(m.dualWielding);
    EXPECT_FALSE(m.matchSpeed);
    EXPECT_EQ(4, m.baseLevel);
    // The stored path is the written one with the program folder in front.
    EXPECT_EQ(dir.Path() + "MONSTERS/hermit/", m.animationPath);

    struct Case
    {
        const char* alignment;
        const char* light;
        int32_t expectedAlignment;
        int32_t pulses;
    };
    // An unrecognised alignment such as "friendly" falls back to evil, not to neutral, which is 0.
    // The light pulses when its third value is "pulse" in any case; with another word it is still
    // a light, but a steady one.
    const Case cases[] = {
        {"all", "steady", 3, 0}, {"friendly", "PULSE", kEvil, 1}, {"NEUTRAL", "Pulse", 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        const auto one =
            LoadBlock([&c](BlockTextWriter& w)
                      { w.Line("ALIGNMENT", c.alignment).Line("LIGHT", "torch.png", 3, c.light); });
        EXPECT_EQ(c.expectedAlignment, one->allTemplates[0]->alignment);
        EXPECT_EQ(c.pulses, one->allTemplates[0]->lightPulses);
        EXPECT_TRUE(one->allTemplates[0]->hasLight);
    }
}

// A pace or a size past what a creature can have is skipped, so no creature moves or grows past what a saved
// game keeps; the bounds themselves are taken.
TEST_F(MonsterTemplateSetTest, PaceAndSizeOutsideTheirRangesAreSkipped)
{
    struct Case
    {
        const char* what;
        float walking, running, scaleLow, scaleHigh;
        float expectedWalking, expectedRunning, expectedLow, expectedHigh;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A pace out of range leaves the defaults of 15 walking and 20 running, and a refused SCALE
    // line leaves both ends at 1. Zero is a valid pace but not a valid size.
    const Case cases[] = {
        {"in range", 12.0f, 18.0f, 0.5f, 2.0f, 12.0f, 18.0f, 0.5f, 2.0f},
        {"the bounds", 0.0f, kFastestCreatureSpeed, kSmallestCreatureScale, kLargestCreatureScale, 0.0f,
         kFastestCreatureSpeed, kSmallestCreatureScale, kLargestCreatureScale},
        {"too fast", 3e38f, 1001.0f, 1.0f, 1.0f, 15.0f, 20.0f, 1.0f, 1.0f},
        {"backwards", -1.0f, -inf, 1.0f, 1.0f, 15.0f, 20.0f, 1.0f, 1.0f},
        {"too large", 12.0f, 18.0f, 1.0f, 3e38f, 12.0f, 18.0f, 1.0f, 1.0f},
        {"no size", 12.0f, 18.0f, 0.0f, 1.0f, 12.0f, 18.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto set = LoadBlock(
            [&c](BlockTextWriter& w)
            {
                w.Line("NAME", "Hare")
                    .Line("WALKING_SPEED", c.walking)
                    .Line("RUNNING_SPEED", c.running)
                    .Line("SCALE", c.scaleLow, c.scaleHigh);
            });
        const MonsterTemplate& m = *set->allTemplates[0];
        // These comparisons are exact, so an accepted value must come through the text file
        // without losing precision.
        EXPECT_EQ(c.expectedWalking, m.walkingSpeed);
        EXPECT_EQ(c.expectedRunning, m.runningSpeed);
        EXPECT_EQ(c.expectedLow, m.scaleMinimum);
        EXPECT_EQ(c.expectedHigh, m.scaleMaximum);
    }
}

TEST_F(MonsterTemplateSetTest, NamesOutsideTheProgramFolderCountAsMissing)
{
    testing::internal::CaptureStderr();
    {
        const auto set = LoadBlock(
            [](BlockTextWriter& w)
            {
                // Five names here lead outside the program folder: one each for the model, the
                // first sound, the animation path, the second material and the blood particle. The
                // first and the fourth climb with "..", the third goes down one folder and up two,
                // and the other two are absolute.
                w.Line("MODEL", "../boss.sms")
                    .Line("DEATH_SOUND", "/etc/scream.wav")
                    .Line("DEATH_SOUND", "SOUNDS/ok.wav")
                    .Line("ANIMATION_PATH", "MONSTERS/../../x/")
                    .Line("MATERIAL_OVERRIDE", "a.png", "..\\b.png", "c.png", "NONE", "NONE")
                    .Line("BLOOD_PARTICLE", "/BLOOD");
            });
        const MonsterTemplate& m = *set->allTemplates[0];
        EXPECT_EQ("", m.model);
        // A refused sound adds no empty entry; the usable one after it becomes the first in the
        // list.
        EXPECT_EQ(std::vector<std::string>{"SOUNDS/ok.wav"}, m.deathSounds);
        // A refused animation path stays empty and does not get the program folder in front,
        // unlike an accepted one.
        EXPECT_EQ("", m.animationPath);
        // A refused material empties its own slot alone, so the rest of the line still counts.
        EXPECT_EQ((std::array<std::string, 5>{"a.png", "", "c.png", "", ""}), m.materialOverrides);
        // The particle has a default to return to, so it ends as BLOOD and not as an empty name.
        EXPECT_EQ("BLOOD", m.bloodParticle);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // The five refusals end up in one line of output that carries their number.
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_NE(std::string::npos, err.find("5 line(s)")) << err;
}

TEST_F(MonsterTemplateSetTest, AMissingFileGivesAnEmptySet)
{
    // A file that cannot be found does not stop construction, and no particles are needed for it.
    // The lookups then answer as they do for an unknown name, with null and -1, so callers can use
    // an empty set like a full one.
    const MonsterTemplateSet set(nullptr, "MONSTERS/none.dat");
    EXPECT_TRUE(set.allTemplates.empty());
    EXPECT_TRUE(set.familyLists.empty());
    EXPECT_TRUE(set.familyNames.empty());
    EXPECT_EQ(nullptr, set.FindByName("MONSTER"));
    EXPECT_EQ(-1, set.FindFamily("MONSTER"));
}
