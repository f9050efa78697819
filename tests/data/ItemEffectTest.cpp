/*
 * Checks how effect records are read from EFFECT blocks, weighted for artifacts, constructed and
 * copied. The reading tests write a block as text, parse it back through ReadEffects under a
 * chosen key set and compare the resulting fields. That key set decides which lines count, so one
 * and the same block yields different records for item, spell and monster files. The last two
 * tests build records directly, to pin the constructor's defaults and what a copy shares with its
 * original.
 */
#include "data/ItemEffect.h"
#include "data/KeyLines.h"

#include "DataFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using formats::BlockTextWriter;

namespace
{
// Reads the EFFECT blocks of one [ITEM] block written by `fill`.
std::vector<std::unique_ptr<ItemEffect>> ReadEffects(const std::function<void(BlockTextWriter&)>& fill,
                                                     const EffectKeySet& keys, DataReadLog* log = nullptr)
{
    BlockTextWriter writer;
    writer.Open("ITEM");
    fill(writer);
    writer.Close();
    const auto file = ReadBack(writer);
    std::vector<std::unique_ptr<ItemEffect>> effects;
    const DataBlock* item = file->FindBlock("ITEM");
    // An ASSERT would not compile in a function that returns a value, so the failure is reported
    // here and the null is guarded by hand. The caller then gets an empty vector, which its own
    // size check catches.
    EXPECT_NE(item, nullptr);
    if (item)
        ReadEffectBlocks(*item, "EFFECT", keys, log, effects);
    return effects;
}

// The defaults are what an empty EFFECT block must give, so a table row states only the fields its
// lines change. Changing a default here changes the expectation of every row that leaves that
// field alone.
struct Expected
{
    int32_t type = EffectTypes::kHpRecharge;
    int32_t activation = Activations::kUsage;
    int32_t duration = kDurationInstant;
    float value = 0, value2 = 0, value3 = 0;
    int32_t damageType = DamageTypes::kMagic;
    bool positive = true;
    bool ranged = false;
    bool exclusive = false;
    int32_t chance = 100;
};

// Every row is read with a default EffectKeySet and compared in all fields, so a row also proves
// that its lines disturb nothing besides what it names.
TEST(ItemEffectTest, EffectBlocksOfTheItemFile)
{
    struct Case
    {
        const char* what;
        std::function<void(BlockTextWriter&)> lines;
        Expected expected;
    };
    const auto block = [](std::function<void(BlockTextWriter&)> keys)
    {
        // Captured by copy, because the returned function sits in the table and runs long after
        // the argument it was made from is gone.
        return [keys](BlockTextWriter& w)
        {
            w.Open("EFFECT");
            keys(w);
            w.Close();
        };
    };
    // Shared base of most rows. Its type differs from the default one, so a row also shows that
    // TYPE was still read next to the key under test.
    const Expected strength = []
    {
        Expected e;
        e.type = EffectTypes::kStrength;
        return e;
    }();
    // Takes the base by value, so each row edits its own copy and strength stays untouched for the
    // rows after it.
    const auto with = [](Expected e, const std::function<void(Expected&)>& change)
    {
        change(e);
        return e;
    };
    // Absent and unknown words are separate cases. Without a DAMAGE_TYPE line the result is magic,
    // but an unknown word gives slashing, while an unknown TYPE or ACTIVATION keeps the default.
    // For the flags only 1 means true: POSITIVE 2 is false although the default is true. With
    // EXCLUSIVE 1 followed by EXCLUSIVE 2 the first line wins, so the flag is set. "ALWAYS " with
    // its trailing blank misses the keyword, is parsed as a number and becomes 0.
    const Case cases[] = {
        {"type only: every default", block([](auto& w) { w.Line("TYPE", "STRENGTH"); }), strength},
        {"an empty block", block([](auto&) {}), Expected{}},
        {"unknown type keeps life recovery", block([](auto& w) { w.Line("TYPE", "LUCK"); }), Expected{}},
        {"type in small letters", block([](auto& w) { w.Line("TYPE", "strength"); }), strength},
        {"duration instant in small letters",
         block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("DURATION", "instant"); }), strength},
        {"duration Always", block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("DURATION", "Always"); }),
         with(strength, [](Expected& e) { e.duration = kDurationAlways; })},
        {"duration 5", block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("DURATION", "5"); }),
         with(strength, [](Expected& e) { e.duration = 5; })},
        {"duration 5.9 is 5", block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("DURATION", "5.9"); }),
         with(strength, [](Expected& e) { e.duration = 5; })},
        {"duration word with a trailing blank is read as a number",
         block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("DURATION", "ALWAYS "); }),
         with(strength, [](Expected& e) { e.duration = 0; })},
        {"positive 0", block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("POSITIVE", "0"); }),
         with(strength, [](Expected& e) { e.positive = false; })},
        {"positive 1", block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("POSITIVE", "1"); }), strength},
        {"positive 2", block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("POSITIVE", "2"); }),
         with(strength, [](Expected& e) { e.positive = false; })},
        {"exclusive 1 and 2",
         block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("EXCLUSIVE", "1").Line("EXCLUSIVE", "2"); }),
         with(strength, [](Expected& e) { e.exclusive = true; })},
        {"exclusive 2", block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("EXCLUSIVE", "2"); }), strength},
        {"damage type in mixed case",
         block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("DAMAGE_TYPE", "Fire"); }),
         with(strength, [](Expected& e) { e.damageType = DamageTypes::kFire; })},
        {"unknown damage type is slashing",
         block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("DAMAGE_TYPE", "LIGHTNING"); }),
         with(strength, [](Expected& e) { e.damageType = DamageTypes::kSlashing; })},
        {"activation passive",
         block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("ACTIVATION", "Passive"); }),
         with(strength, [](Expected& e) { e.activation = Activations::kPassive; })},
        {"unknown activation keeps usage",
         block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("ACTIVATION", "WORN"); }), strength},
        {"value without a second", block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("VALUE", "3"); }),
         with(strength, [](Expected& e) { e.value = e.value2 = e.value3 = 3; })},
        {"equal second value is not a range",
         block([](auto& w) { w.Line("TYPE", "STRENGTH").Line("VALUE", "3").Line("VALUE2", "3"); }),
         with(strength, [](Expected& e) { e.value = e.value2 = e.value3 = 3; })},
        {"differing second value is a range",
         block([](auto& w)
               { w.Line("TYPE", "STRENGTH").Line("VALUE2", "7").Line("VALUE", "3").Line("VALUE3", "-1.5"); }),
         with(strength,
              [](Expected& e)
              {
                  // VALUE2 is written before VALUE to show that line order between different keys
                  // is irrelevant. 7 differs from 3, so the effect is ranged, and VALUE3 keeps its
                  // own -1.5 instead of following VALUE.
                  e.value = 3;
                  e.value2 = 7;
                  e.value3 = -1.5f;
                  e.ranged = true;
              })},
        {"a key given twice counts with its first line",
         block(
             [](auto& w)
             {
                 w.Line("TYPE", "MANA")
                     .Line("TYPE", "STRENGTH")
                     .Line("CHANCE_OF_SUCCESS", "40")
                     .Line("CHANCE_OF_SUCCESS", "90");
             }),
         with(strength,
              [](Expected& e)
              {
                  // Of MANA and STRENGTH the first counts, and of 40 and 90 likewise the first;
                  // the later lines do not overwrite.
                  e.type = EffectTypes::kMana;
                  e.chance = 40;
              })},
        {"text that is no number is 0",
         block([](auto& w)
               { w.Line("TYPE", "STRENGTH").Line("VALUE", "lots").Line("CHANCE_OF_SUCCESS", "x"); }),
         with(strength, [](Expected& e) { e.chance = 0; })},
        {"a key line without a value is passed over for the next whole one",
         block([](auto& w)
               { w.Value("TYPE", {}).Line("TYPE", "STRENGTH").Value("DAMAGE_TYPE", {}).Value("VALUE", {}); }),
         strength},
    };
    for (const Case& c : cases)
    {
        // Names the row in any failure below, since all rows share the same checks.
        SCOPED_TRACE(c.what);
        const auto effects = ReadEffects(c.lines, EffectKeySet{});
        // Stops here on a wrong count, as the next line would otherwise index an empty vector.
        ASSERT_EQ(effects.size(), 1u);
        const ItemEffect& e = *effects[0];
        const Expected& x = c.expected;
        EXPECT_EQ(e.type, x.type);
        EXPECT_EQ(e.activation, x.activation);
        EXPECT_EQ(e.duration, x.duration);
        EXPECT_FLOAT_EQ(e.value, x.value);
        EXPECT_FLOAT_EQ(e.value2, x.value2);
        EXPECT_FLOAT_EQ(e.value3, x.value3);
        EXPECT_EQ(e.damageType, x.damageType);
        EXPECT_EQ(e.positive, x.positive);
        EXPECT_EQ(e.ranged, x.ranged);
        EXPECT_EQ(e.exclusive, x.exclusive);
        EXPECT_EQ(e.chanceOfSuccess, x.chance);
        EXPECT_FLOAT_EQ(e.valueWeight, 0.0f) << "not an artifact";
        EXPECT_EQ(e.chanceBonus, 0);
        EXPECT_FLOAT_EQ(e.elapsed, 0.0f);
        EXPECT_TRUE(e.visualEffects.empty());
        EXPECT_EQ(e.source, nullptr);
    }
}

// Each key within a group gets a different number, such as 1.5, 2.5 and 3.5 for the three value
// bonuses, so two fields swapped by the reader would show up.
TEST(ItemEffectTest, EveryBonusAndTextKeyIsRead)
{
    const auto effects = ReadEffects(
        [](BlockTextWriter& w)
        {
            w.Open("EFFECT")
                .Line("TYPE", "PERCENTFIRERESISTANCE")
                .Line("VALUE_BONUS", "1.5")
                .Line("VALUE2_BONUS", "2.5")
                .Line("VALUE3_BONUS", "3.5")
                .Line("VALUE_BONUS_PERCENT", "10")
                .Line("VALUE2_BONUS_PERCENT", "20")
                .Line("VALUE3_BONUS_PERCENT", "30")
                .Line("DURATION_BONUS", "4")
                .Line("DURATION_BONUS_PERCENT", "50")
                .Line("MESSAGE", "Warded!")
                .Line("NAME", "Fire Ward")
                .Line("SFX_DURATION_BONUS", "2")
                .Line("CHANCE_OF_SUCCESS_BONUS", "5")
                .Line("SFX", "BEAM", "1", "1", "1", "0", "ward.mdl")
                .Close();
        },
        EffectKeySet{});
    ASSERT_EQ(effects.size(), 1u);
    const ItemEffect& e = *effects[0];
    EXPECT_EQ(e.type, EffectTypes::kPercentFireResistance);
    EXPECT_FLOAT_EQ(e.valueBonus, 1.5f);
    EXPECT_FLOAT_EQ(e.value2Bonus, 2.5f);
    EXPECT_FLOAT_EQ(e.value3Bonus, 3.5f);
    EXPECT_FLOAT_EQ(e.valueBonusPercent, 10);
    EXPECT_FLOAT_EQ(e.value2BonusPercent, 20);
    EXPECT_FLOAT_EQ(e.value3BonusPercent, 30);
    EXPECT_EQ(e.durationBonus, 4);
    EXPECT_EQ(e.durationBonusPercent, 50);
    EXPECT_EQ(e.message, "Warded!");
    EXPECT_EQ(e.name, "Fire Ward");
    // The item file reads neither the spell keys nor SFX lines inside its effects.
    EXPECT_FLOAT_EQ(e.visualDurationBonus, 0);
    EXPECT_EQ(e.chanceBonus, 0);
    // The SFX line above is whole, with a model name at its end, so the list is empty because of
    // the key set and not because the line was rejected.
    EXPECT_TRUE(e.visualEffects.empty());
}

// One block is read under several key sets, so each difference in the results comes from the set
// alone. Its three SFX lines are one with two extra trailing flags, one without a model, and one
// plain.
TEST(ItemEffectTest, SpellAndMonsterKeySets)
{
    const auto fill = [](BlockTextWriter& w)
    {
        w.Open("EFFECT")
            .Line("TYPE", "FLEE")
            .Line("POSITIVE", "0")
            .Line("SFX_DURATION_BONUS", "2")
            .Line("CHANCE_OF_SUCCESS_BONUS", "5")
            .Line("CHANCE_OF_SUCCESS_BONUS_PERCENT", "10")
            .Line("SFX", "FOLLOWTARGET", "1", "1", "1", "0", "a.mdl", "1", "1")
            .Line("SFX", "BEAM", "1", "1", "1", "0")
            .Line("SFX", "BEAM", "2", "0", "1", "0", "b.mdl")
            .Close();
    };
    const EffectKeySet spell = SpellFileEffectKeys(false);
    DataReadLog log("spells.dat");
    auto effects = ReadEffects(fill, spell, &log);
    ASSERT_EQ(effects.size(), 1u);
    // The block says POSITIVE 0, so this shows that the spell set overrides the line rather than
    // falling back to a default.
    EXPECT_TRUE(effects[0]->positive) << "spell effects are always positive";
    EXPECT_FLOAT_EQ(effects[0]->visualDurationBonus, 2);
    EXPECT_EQ(effects[0]->chanceBonus, 5);
    EXPECT_EQ(effects[0]->chanceBonusPercent, 10);
    ASSERT_EQ(effects[0]->visualEffects.size(), 2u) << "the short SFX line is skipped";
    EXPECT_EQ(effects[0]->visualEffects[0]->model, "a.mdl");
    EXPECT_TRUE(effects[0]->visualEffects[0]->extendsDuration);
    EXPECT_EQ(effects[0]->visualEffects[1]->model, "b.mdl");
    // One entry for three SFX lines: the two whole ones add nothing to the log.
    EXPECT_EQ(log.Count(), 1);

    // The same text now keeps POSITIVE 0, while both spell bonuses stay at 0 although their lines
    // are present.
    effects = ReadEffects(fill, MonsterFileEffectKeys(false));
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_FALSE(effects[0]->positive);
    EXPECT_EQ(effects[0]->chanceBonus, 0);
    EXPECT_FLOAT_EQ(effects[0]->visualDurationBonus, 0);
    ASSERT_EQ(effects[0]->visualEffects.size(), 2u);
    // The trailing flags of the a.mdl line still make it exclusive here, but unlike under the
    // spell set they do not make it extend the duration.
    EXPECT_TRUE(effects[0]->visualEffects[0]->exclusive);
    EXPECT_FALSE(effects[0]->visualEffects[0]->extendsDuration);

    // A payload ignores the visual duration bonus; an unarmed attack's effects are always positive.
    EXPECT_FLOAT_EQ(ReadEffects(fill, SpellFileEffectKeys(true))[0]->visualDurationBonus, 0);
    // Each call parses the block afresh, and its records die with the temporary vector at the end
    // of the statement, so only plain values are taken from them.
    EXPECT_EQ(ReadEffects(fill, SpellFileEffectKeys(true))[0]->chanceBonus, 5);
    EXPECT_TRUE(ReadEffects(fill, MonsterFileEffectKeys(true))[0]->positive);
    EXPECT_FALSE(ReadEffects(fill, ItemFileEffectKeys(false))[0]->positive);
    EXPECT_TRUE(ReadEffects(fill, ItemFileEffectKeys(false))[0]->visualEffects.empty());
}

// A line whose key is EFFECT stands between two real blocks. It must neither become a third record
// nor disturb the order, and it leaves one entry in the log.
TEST(ItemEffectTest, BlocksKeepFileOrderAndAKeyLineIsNoBlock)
{
    DataReadLog log("items.dat");
    const auto effects = ReadEffects(
        [](BlockTextWriter& w)
        {
            w.Open("EFFECT").Line("TYPE", "MANA").Close();
            w.Line("EFFECT", "STRENGTH");
            w.Open("EFFECT").Line("TYPE", "HP").Close();
        },
        EffectKeySet{}, &log);
    ASSERT_EQ(effects.size(), 2u);
    // Compared with bare numbers instead of the named constants, so renumbering the effect types
    // fails here.
    EXPECT_EQ(effects[0]->type, 4);
    EXPECT_EQ(effects[1]->type, 5);
    EXPECT_EQ(log.Count(), 1);
}

// The spelled-out rows show the rule: the size of the value as a share of its bound, times the
// weight for that direction. PERCENTDAMAGETAKEN 6 is a fifth of 30, times 5, which gives 1; at -15
// it is half of 30, times 40, which gives 20. The sign picks the bound and weight, and for damage
// taken the negative side is the gain.
TEST(ItemEffectTest, ArtifactValueWeights)
{
    struct Case
    {
        const char* keyword;
        float value;
        float weight;
    };
    const Case cases[] = {
        // The worked examples.
        {"STRENGTH", 15, 30},
        {"STRENGTH", -5, 4},
        {"DAMAGETAKEN", -5, 30},
        {"PERCENTGOLDDROP", 50, 20},
        // More taken damage is a harm: against the negative bound 30.
        {"DAMAGETAKEN", 15, 15.0f / 30 * 8},
        {"PERCENTDAMAGETAKEN", -15, 15.0f / 30 * 40},
        {"PERCENTDAMAGETAKEN", 6, 6.0f / 30 * 5},
        {"PERCENTLIFESTOLEN", 4, 20},
        {"PERCENTLIFESTOLEN", -6, 1},
        {"STAMINA", 5, 30},
        {"SKILLCHARMMAGIC", 10, 30},
        // 0 counts as positive, and weighs nothing either way.
        {"STRENGTH", 0, 0},
        {"DAMAGETAKEN", 0, 0},
        // A negative bound of 0 and the types without bounds weigh nothing.
        {"SKILLSWORD", -4, 0},
        {"KNOCKBACK", -1, 0},
        {"PERCENTGOLDDROP", -10, 0},
        {"NA", 5, 0},
        {"SUMMON", 5, 0},
        {"DISPELENEMY", -5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.keyword << " " << c.value);
        const auto fill = [&c](BlockTextWriter& w)
        { w.Open("EFFECT").Line("TYPE", c.keyword).Line("VALUE", c.value).Close(); };
        // The same block is read twice, as an artifact here and with the default set below, to
        // show that the weight depends on that flag and not on the text.
        const auto effects = ReadEffects(fill, ItemFileEffectKeys(true));
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_FLOAT_EQ(effects[0]->valueWeight, c.weight);
        EXPECT_FLOAT_EQ(ReadEffects(fill, EffectKeySet{})[0]->valueWeight, 0.0f) << "not an artifact";
    }
    // Type numbers that are no effect type must give 0 as well, instead of reaching for bounds
    // that do not exist.
    EXPECT_FLOAT_EQ(ArtifactValueWeight(-1, 5), 0);
    EXPECT_FLOAT_EQ(ArtifactValueWeight(EffectTypes::kCount, 5), 0);
}

TEST(ItemEffectTest, ConstructionDefaults)
{
    // The arguments are type, positive, activation, duration, value and weight. The single value
    // 2.5 must also fill value2 and value3, the same rule as a block with only a VALUE line, so a
    // fixed value never looks like a range.
    const ItemEffect e(EffectTypes::kStrength, false, Activations::kPassive, 12, 2.5f, 7.0f);
    EXPECT_EQ(e.type, EffectTypes::kStrength);
    EXPECT_FALSE(e.positive);
    EXPECT_EQ(e.activation, Activations::kPassive);
    EXPECT_EQ(e.duration, 12);
    EXPECT_FLOAT_EQ(e.value2, 2.5f);
    EXPECT_FLOAT_EQ(e.value3, 2.5f);
    EXPECT_FLOAT_EQ(e.valueWeight, 7.0f);
    EXPECT_EQ(e.damageType, DamageTypes::kMagic);
    EXPECT_EQ(e.chanceOfSuccess, 100);
    EXPECT_FALSE(e.exclusive);
    EXPECT_FALSE(e.ranged);
    EXPECT_EQ(e.sourceSpell, nullptr);
    EXPECT_FLOAT_EQ(e.direction.x + e.direction.y + e.direction.z, 0);
}

TEST(ItemEffectTest, ACopySharesNoVisualEffectAndStartsItsTimerAfresh)
{
    auto original = std::make_unique<ItemEffect>(EffectTypes::kStrength, true, Activations::kUsage, 30, 4, 1);
    // Set to something other than 0, since otherwise a copied timer could not be told from a
    // restarted one.
    original->elapsed = 12;
    original->name = "Might";
    original->message = "Stronger!";
    original->chanceBonus = 3;
    original->direction = {1, 0, 0};
    // Two visual effects with different settings, so the copy can be checked for order as well as
    // for content.
    original->AddSfx(4, "a.mdl", 1, true, 2, 0, false, false);
    original->AddSfx(6, "b.mdl", 3, false, 1, 0.5f, true, true);
    // Only the address matters: the record never looks into its source spell.
    static const int spellToken = 0;
    const auto* sourceSpell = reinterpret_cast<const SpellTemplate*>(&spellToken);
    original->sourceSpell = sourceSpell;

    auto copy = std::make_unique<ItemEffect>(*original);
    EXPECT_FLOAT_EQ(copy->elapsed, 0);
    EXPECT_EQ(copy->name, "Might");
    EXPECT_EQ(copy->message, "Stronger!");
    EXPECT_EQ(copy->chanceBonus, 3);
    EXPECT_FLOAT_EQ(copy->direction.x, 1);
    EXPECT_EQ(copy->sourceSpell, sourceSpell) << "the source spell is not owned";
    ASSERT_EQ(copy->visualEffects.size(), 2u);
    // Compares addresses, not contents: equal pointers would mean that both effects refer to one
    // record.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_NE(copy->visualEffects[i].get(), original->visualEffects[i].get());
    EXPECT_EQ(copy->visualEffects[1]->model, "b.mdl");
    EXPECT_TRUE(copy->visualEffects[1]->extendsDuration);

    // The copy outlives the original: a shared record would be used after it was freed.
    original.reset();
    // Editing the first record must leave the second alone, and both must still be readable now
    // that the original is gone.
    copy->visualEffects[0]->model = "changed.mdl";
    EXPECT_EQ(copy->visualEffects[1]->model, "b.mdl");
    // A copy of the copy carries the edited model name, so copying takes the current state of the
    // records and works repeatedly.
    const ItemEffect second(*copy);
    EXPECT_EQ(second.visualEffects[0]->model, "changed.mdl");
}
} // namespace
