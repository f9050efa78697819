/*
 * Checks how the speed words of an attack turn into grades and factors, and how an attack takes
 * in, sorts and copies what it owns. An attack is built from its plain numbers first, and effects
 * and breath particles are added afterwards. Effects are handed over as unique pointers and filed
 * by their activation, so copying an attack has to duplicate them.
 */
#include "data/Attack.h"
#include "data/ItemEffect.h"

#include <gtest/gtest.h>

namespace
{
// A word is first turned into a grade and the grade into a factor. Letter case does not matter, as
// "FAST" and "fastest" show. An unknown or empty word gives grade -1, which has the neutral factor
// 1.0, so a bad word leaves the speed unchanged.
TEST(AttackTest, SpeedGrades)
{
    struct Case
    {
        const char* word;
        int32_t grade;
        float factor;
    };
    const Case cases[] = {
        {"Slowest", 0, 0.6f}, {"Slow", 1, 0.8f},   {"Normal", 2, 1.0f}, {"FAST", 3, 1.1f},
        {"fastest", 4, 1.2f}, {"Quick", -1, 1.0f}, {"", -1, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(FindSpeedGrade(c.word), c.grade);
        EXPECT_FLOAT_EQ(SpeedGradeFactor(c.grade), c.factor);
    }
    // The count lies one past the last grade, so a grade too high is as neutral as -1.
    EXPECT_FLOAT_EQ(SpeedGradeFactor(kSpeedGradeCount), 1.0f);
}

TEST(AttackTest, AFreshAttackCarriesNothing)
{
    const Attack attack("RIGHTSLASH", true, 2.5f, 3.0f, 4, 9, 12, 1.1f);
    EXPECT_EQ(attack.animationName, "RIGHTSLASH");
    EXPECT_TRUE(attack.armed);
    EXPECT_FLOAT_EQ(attack.attackRadius, 2.5f);
    EXPECT_FLOAT_EQ(attack.strikeRadius, 3.0f);
    EXPECT_EQ(attack.damageMin, 4);
    EXPECT_EQ(attack.damageMax, 9);
    EXPECT_EQ(attack.toHitBonus, 12);
    EXPECT_FLOAT_EQ(attack.speedFactor, 1.1f);
    // The values from here on are not constructor arguments but what an attack starts with:
    // animation 0, slashing damage, and empty lists.
    EXPECT_EQ(attack.animationIndex, 0);
    EXPECT_EQ(attack.damageType, DamageTypes::kSlashing);
    EXPECT_TRUE(attack.effects[Activations::kPassive].empty());
    EXPECT_TRUE(attack.effects[Activations::kUsage].empty());
    EXPECT_TRUE(attack.breathParticleTypes.empty());
    EXPECT_TRUE(attack.breathParticleOffsets.empty());
}

// Destroying the attack frees each of its effects once; the leak and double-free checks of the sanitizer
// build see to the rest.
TEST(AttackTest, EffectsGoToTheListOfTheirActivation)
{
    Attack attack("BITE", false, 1, 1.5f, 1, 3, 0, 1);
    EXPECT_TRUE(attack.AddEffect(
        std::make_unique<ItemEffect>(EffectTypes::kStrength, true, Activations::kUsage, 5, 1, 0)));
    EXPECT_TRUE(attack.AddEffect(
        std::make_unique<ItemEffect>(EffectTypes::kDexterity, true, Activations::kPassive, 5, 1, 0)));
    EXPECT_TRUE(attack.AddEffect(
        std::make_unique<ItemEffect>(EffectTypes::kVitality, true, Activations::kUsage, 5, 1, 0)));
    // Both of these are refused, one for an activation of 2 and the other for being null. The list
    // sizes below, two and one, show that neither was filed.
    EXPECT_FALSE(attack.AddEffect(std::make_unique<ItemEffect>(EffectTypes::kMagic, true, 2, 5, 1, 0)));
    EXPECT_FALSE(attack.AddEffect(nullptr));
    ASSERT_EQ(attack.effects[Activations::kUsage].size(), 2u);
    // Each list keeps the order of adding. The passive effect added in between takes no place
    // here, so vitality, added third, sits at index 1.
    EXPECT_EQ(attack.effects[Activations::kUsage][1]->type, 2);
    ASSERT_EQ(attack.effects[Activations::kPassive].size(), 1u);

    // Types and offsets are two parallel lists: the same index in both describes one particle, so
    // they must always grow together.
    attack.AddBreathParticle(7, {0, 1, 2});
    attack.AddBreathParticle(3, {0, 0, 1});
    ASSERT_EQ(attack.breathParticleTypes.size(), 2u);
    ASSERT_EQ(attack.breathParticleOffsets.size(), 2u);
    EXPECT_EQ(attack.breathParticleTypes[1], 3);
    EXPECT_FLOAT_EQ(attack.breathParticleOffsets[0].z, 2);
}

// A creature takes copies of its template's attacks: equal in every field, with effects of their own that
// outlive the original.
TEST(AttackTest, ACopyIsEqualAndOwnsItsEffects)
{
    auto original = std::make_unique<Attack>("SLAM", false, 4.0f, 5.5f, 3, 8, 6, 0.8f);
    // These two are set after construction, so a copy made by passing the constructor arguments
    // along again would lose them.
    original->animationIndex = 4;
    original->damageType = DamageTypes::kFire;
    original->AddEffect(
        std::make_unique<ItemEffect>(EffectTypes::kStrength, true, Activations::kUsage, 5, 2, 0));
    original->AddBreathParticle(7, {0, 1, 2});
    const Attack copy(*original);
    // Changing the original first and destroying it next tells two mistakes apart: a shared effect
    // would show 99 instead of 2, and a borrowed one would be freed memory.
    original->effects[Activations::kUsage][0]->value = 99;
    original.reset();

    EXPECT_EQ(copy.animationName, "SLAM");
    EXPECT_FALSE(copy.armed);
    EXPECT_FLOAT_EQ(copy.attackRadius, 4.0f);
    EXPECT_FLOAT_EQ(copy.strikeRadius, 5.5f);
    EXPECT_EQ(copy.damageMin, 3);
    EXPECT_EQ(copy.damageMax, 8);
    EXPECT_EQ(copy.toHitBonus, 6);
    EXPECT_FLOAT_EQ(copy.speedFactor, 0.8f);
    EXPECT_EQ(copy.animationIndex, 4);
    EXPECT_EQ(copy.damageType, DamageTypes::kFire);
    ASSERT_EQ(copy.effects[Activations::kUsage].size(), 1u);
    EXPECT_FLOAT_EQ(copy.effects[Activations::kUsage][0]->value, 2.0f);
    EXPECT_TRUE(copy.effects[Activations::kPassive].empty());
    EXPECT_EQ(copy.breathParticleTypes, std::vector<int32_t>{7});
    ASSERT_EQ(copy.breathParticleOffsets.size(), 1u);
    EXPECT_FLOAT_EQ(copy.breathParticleOffsets[0].z, 2);
}
} // namespace
