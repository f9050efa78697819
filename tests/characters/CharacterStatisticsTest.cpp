/*
 * Checks the numbers a Character derives from its base statistics and effect totals: effective
 * values, ratings, requirements, life and mana changes, spent points and scaling to a level. The
 * tests write stats and effectTotals directly, call one method and compare the result with a value
 * worked out by hand. CharacterNumbers supplies a stranger for the plain rules, and a pet and a
 * hero for the rules that depend on being one. Effects stay set until overwritten, so later steps
 * within a test build on earlier ones, and a new fixture starts clean.
 */
#include "characters/Character.h"

#include "tests/characters/CharacterNumbers.h"
#include "tests/support/RandScript.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32_t kPetFlees = 23;
constexpr int32_t kLowHealth = 18;

// MeetsRequirement takes a plain number, since -1 is a valid argument too and stands for no
// requirement.
int32_t Kind(RequirementType type)
{
    return static_cast<int32_t>(type);
}
} // namespace

// Effective values add the ceiling of the percent share (toward zero for a loss) and the whole part of the
// flat bonus; resistances are clamped, except the one against the undead.
TEST(CharacterStatisticsTest, EffectiveValuesFollowOneRule)
{
    struct Case
    {
        int32_t base;
        float percent;
        float flat;
        int32_t expected;
    };
    // Worked through: 7 at -50 % loses 3.5, which becomes 3, leaving 4. A flat 2.9 adds 2 and -2.9
    // takes 2, so 10 gives 12 and 8. 40 with 10 % and 1 flat gives 40 + 4 + 1 = 45.
    for (const Case& test : {Case{7, -50.0f, 0.0f, 4}, Case{0, 90.0f, 0.0f, 0}, Case{10, 0.0f, 2.9f, 12},
                             Case{10, 0.0f, -2.9f, 8}, Case{40, 10.0f, 1.0f, 45}})
    {
        SCOPED_TRACE(test.base);
        CharacterNumbers n;
        Character& c = n.stranger;
        // Strength and mana get the same inputs, so one expected number shows that both follow the
        // same rule.
        c.stats.strength = test.base;
        c.stats.maxMana = test.base;
        c.effectState.effectTotals[EffectTypes::kPercentStrength] = test.percent;
        c.effectState.effectTotals[EffectTypes::kStrength] = test.flat;
        c.effectState.effectTotals[EffectTypes::kPercentMana] = test.percent;
        c.effectState.effectTotals[EffectTypes::kMana] = test.flat;
        EXPECT_EQ(test.expected, c.GetStrength());
        EXPECT_EQ(test.expected, c.GetMaxMana());
        EXPECT_EQ(test.base, c.GetBaseStrength());
    }

    CharacterNumbers n;
    Character& c = n.stranger;
    c.stats.resistances[DamageTypes::kFire] = 80;
    // Effect numbers for resistances run parallel to the damage types, counted from piercing. 80
    // plus 40 % would be 112 and is held at 100.
    c.effectState.effectTotals[EffectTypes::kPercentPiercingResistance + DamageTypes::kFire] = 40.0f;
    EXPECT_EQ(100, c.GetResistance(DamageTypes::kFire));
    c.stats.resistances[DamageTypes::kUndead] = 150;
    c.effectState.effectTotals[EffectTypes::kPercentPiercingResistance + DamageTypes::kUndead] = 40.0f;
    // Neither the clamp nor the percent effect touches this one: 150 stays 150, where 40 % more
    // would give 210.
    EXPECT_EQ(150, c.GetResistance(DamageTypes::kUndead));
    // One past the last damage type answers 0 instead of reading beyond the array;
    // GetSkill(kSkillCount) below does the same.
    EXPECT_EQ(0, c.GetResistance(DamageTypes::kCount));

    c.stats.skills[3] = 2;
    // Skill effects are also found by offset from the first skill. Only the whole part of 1.5
    // counts, so 2 becomes 3.
    c.effectState.effectTotals[EffectTypes::kSkillSword + 3] = 1.5f;
    EXPECT_EQ(3, c.GetSkill(3));
    EXPECT_EQ(0, c.GetSkill(kSkillCount));
}

TEST(CharacterStatisticsTest, RatingsArmourAndMaxima)
{
    CharacterNumbers n;
    Character& c = n.stranger;
    c.stats.dexterity = 20;
    c.stats.toHit = 20;
    EXPECT_EQ(81, c.AttackRating());
    EXPECT_EQ(81, c.BaseAttackRating());
    c.effectState.effectTotals[EffectTypes::kPercentToHitBonus] = 10.0f;
    // Ten percent of 81 is 8.1, which rounds up to 9. The base rating leaves the effect out.
    EXPECT_EQ(90, c.AttackRating());
    EXPECT_EQ(81, c.BaseAttackRating());

    c.stats.armor = 10;
    c.effectState.effectTotals[EffectTypes::kPercentArmorBonus] = 50.0f;
    c.effectState.effectTotals[EffectTypes::kDexterity] = 5.0f;
    EXPECT_EQ(15, c.Armor());
    // Effective armour plus a fifth of effective dexterity: 15 + 25 / 5 = 20. The base form uses
    // the raw 10 and 20 and gives 14.
    EXPECT_EQ(15 + 25 / 5, c.DefenseRating());
    EXPECT_EQ(10 + 20 / 5, c.BaseDefenseRating());

    // The pet grows with its master: life and armour by its level, a damage bonus of its level.
    Character& pet = n.pet;
    pet.stats.vitality = 10;
    pet.stats.level = 3;
    pet.stats.armor = 0;
    pet.RecomputeMaxLife();
    EXPECT_EQ(70, pet.stats.maxLife);
    EXPECT_EQ(70, pet.BaseMaxLife());
    EXPECT_EQ(9, pet.BaseArmor());
    EXPECT_EQ(3, pet.GetPetDamageBonus());
    // With summon time left the pet counts as a summoned creature and loses both bonuses, though
    // its level is still 3.
    pet.effectState.summonTimeLeft = 5.0f;
    EXPECT_EQ(0, pet.GetPetDamageBonus());
    EXPECT_EQ(0, pet.BaseArmor());

    c.stats.level = 4;
    c.stats.vitality = 10;
    c.stats.magic = 3;
    // Stamina and mana start above the coming maxima, so the recomputation is seen to cut the
    // current values down as well, to 24 and 10.
    c.stats.stamina = 50.0f;
    c.stats.mana = 50.0f;
    c.RecomputeMaxStamina();
    c.RecomputeMaxMana();
    EXPECT_EQ(24, c.stats.maxStamina);
    EXPECT_EQ(24.0f, c.stats.stamina);
    EXPECT_EQ(10, c.stats.maxMana);
    EXPECT_EQ(10.0f, c.stats.mana);
    EXPECT_EQ(24, c.GetBaseMaxStamina());
}

// The reduction is held at 75 % and has no floor; fame rank and lineage never shrink; skills count their
// effects.
TEST(CharacterStatisticsTest, RequirementsAndTheirReduction)
{
    CharacterNumbers n;
    Character& c = n.stranger;
    c.effectState.effectTotals[EffectTypes::kPercentItemRequirements] = 90.0f;
    c.stats.strength = 10;
    // 40 less 75 % is 10, so 10 passes and 9 fails. An uncapped 90 % would ask for only 4 and let
    // 9 through.
    EXPECT_TRUE(c.MeetsRequirement(Kind(RequirementType::Strength), 40, true));
    c.stats.strength = 9;
    EXPECT_FALSE(c.MeetsRequirement(Kind(RequirementType::Strength), 40, true));
    // With false as the last argument the reduction is left out and the full 10 is needed.
    EXPECT_FALSE(c.MeetsRequirement(Kind(RequirementType::Strength), 10, false));
    c.stats.fameRank = 2;
    EXPECT_FALSE(c.MeetsRequirement(Kind(RequirementType::Renown), 3, true));
    c.stats.fameRank = 3;
    EXPECT_TRUE(c.MeetsRequirement(Kind(RequirementType::Renown), 3, true));

    c.effectState.effectTotals[EffectTypes::kPercentItemRequirements] = -20.0f;
    c.stats.strength = 47;
    // A negative reduction raises the demand: 40 plus 20 % is 48, so 47 falls one short.
    EXPECT_FALSE(c.MeetsRequirement(Kind(RequirementType::Strength), 40, true));
    c.stats.strength = 48;
    EXPECT_TRUE(c.MeetsRequirement(Kind(RequirementType::Strength), 40, true));

    EXPECT_TRUE(c.MeetsRequirement(-1, 1000, false));
    c.stats.skills[0] = 2;
    c.effectState.effectTotals[EffectTypes::kSkillSword] = 3.0f;
    EXPECT_TRUE(c.MeetsRequirement(Kind(RequirementType::SkillSword), 5, false));
    EXPECT_FALSE(c.MeetsRequirement(Kind(RequirementType::SkillSword), 6, false));
    c.stats.level = 4;
    EXPECT_TRUE(c.MeetsRequirement(Kind(RequirementType::Level), 4, false));
    EXPECT_FALSE(c.MeetsRequirement(Kind(RequirementType::Level), 5, false));
}

TEST(CharacterStatisticsTest, AdjustLifeKeepsPetsAliveAndWarnsOnce)
{
    {
        CharacterNumbers n;
        n.pet.stats.life = 3.0f;
        // A draining effect is put on first, to show that holding the pet at 1 life also ends the
        // poison.
        n.pet.ApplyEffect(n.level, CharacterNumbers::Effect(EffectTypes::kHpRecharge, -1.0f, 10, "Poison"), 0,
                          nullptr, false);
        n.pet.AdjustLife(-10.0f);
        EXPECT_EQ(1.0f, n.pet.stats.life);
        EXPECT_FALSE(n.pet.HasEffectNamed("POISON"));
        EXPECT_TRUE(CharacterNumbers::Said(n.hero, kPetFlees));
    }
    {
        CharacterNumbers n;
        // A pet already at 1 has fled before, so a further loss neither lowers its life nor
        // repeats the line to the hero.
        n.pet.stats.life = 1.0f;
        n.pet.AdjustLife(-10.0f);
        EXPECT_EQ(1.0f, n.pet.stats.life);
        EXPECT_FALSE(CharacterNumbers::Said(n.hero, kPetFlees));
    }

    CharacterNumbers n;
    Character& c = n.stranger;
    c.stats.maxLife = 16;
    c.stats.life = 0.0f;
    // At 0 life a gain of 5 is ignored, while one of 16, the whole maximum, brings life back.
    c.AdjustLife(5.0f);
    EXPECT_EQ(0.0f, c.stats.life);
    c.AdjustLife(16.0f);
    EXPECT_EQ(16.0f, c.stats.life);
    c.AdjustLife(-40.0f);
    EXPECT_EQ(0.0f, c.stats.life);

    n.hero.stats.maxLife = 30;
    n.hero.stats.life = 20.0f;
    // A hero, unlike the pet, gets no minimum of 1; falling to 10 of 30 is low enough for the
    // warning.
    n.hero.AdjustLife(-10.0f);
    EXPECT_EQ(10.0f, n.hero.stats.life);
    EXPECT_TRUE(CharacterNumbers::Said(n.hero, kLowHealth));

    c.stats.maxMana = 10;
    c.stats.mana = 5.0f;
    c.AdjustMana(20.0f);
    EXPECT_EQ(10.0f, c.stats.mana);
    c.AdjustMana(-20.0f);
    EXPECT_EQ(0.0f, c.stats.mana);
}

TEST(CharacterStatisticsTest, PointsAreSpentOnlyWhileThereAreAny)
{
    CharacterNumbers n;
    Character& c = n.stranger;
    c.stats.statPoints = 1;
    c.stats.skillPoints = 1;
    c.SpendPointOnMagic();
    // The second call finds no points left and must change nothing, or the count would drop below
    // zero and magic would rise twice.
    c.SpendPointOnMagic();
    c.SpendSkillPoint(4);
    c.SpendSkillPoint(4);
    EXPECT_EQ(17, c.stats.magic);
    EXPECT_EQ(1, c.stats.skills[4]);
    EXPECT_EQ(0, c.stats.statPoints);
    EXPECT_EQ(0, c.stats.skillPoints);
}

TEST(CharacterStatisticsTest, ScaleStatsToLevel)
{
    CharacterNumbers n;
    Character& c = n.stranger;
    c.stats.experienceValue = 100;
    c.stats.minLife = 10;
    c.stats.maxLife = 20;
    c.stats.life = 3.0f;
    c.stats.skills[9] = 10;
    {
        // RandomInt(3, 5) answers 5.
        const ScopedRandScript script({2});
        // The script covers this one call, so the life roll is known. Life then ends at the new
        // maximum of 30, although it stood at 3.
        EXPECT_EQ(10, c.ScaleStatsToLevel(3));
    }
    EXPECT_EQ(3, c.stats.level);
    EXPECT_EQ(116, c.stats.experienceValue);
    EXPECT_EQ(20 + 10, c.stats.toHit);
    EXPECT_EQ(4, c.stats.armor);
    EXPECT_EQ(22, c.stats.strength);
    EXPECT_EQ(22, c.stats.magic);
    EXPECT_EQ(0, c.stats.skills[12]);
    EXPECT_EQ(30, c.stats.maxLife);
    EXPECT_EQ(30.0f, c.stats.life);

    // A target below the present level gives no points and leaves the level alone.
    EXPECT_EQ(0, c.ScaleStatsToLevel(1));
    EXPECT_EQ(3, c.stats.level);

    // Only the level is put back; the other statistics keep their scaled values, so just the
    // returned points and the skills are checked. Skill 12 was still 0 at level 3 and becomes 1 at
    // level 4, while skill 9 keeps its 10.
    c.stats.level = 1;
    EXPECT_EQ(15, c.ScaleStatsToLevel(4));
    for (const int32_t skill : {12, 13, 14})
        EXPECT_EQ(1, c.stats.skills[skill]) << skill;
    EXPECT_EQ(10, c.stats.skills[9]);
}
