/*
 * Tests how one blow is resolved between the hero and the monster of a FightWorld: the chance to
 * hit, criticals, rolled damage, resistances, blocking, life steal, reflection and knockback. Most
 * tests set fields on the two fighters, call ChooseAttack so that the attacker has an attack and
 * weapon in use, and then call ResolveHit on the victim. A ScopedRandScript supplies the random
 * draws in the order the code asks for them, so a change in the number or order of rolls shifts
 * what each draw decides. Results are read from the fighters' life, their effects and the floating
 * texts.
 */
#include "characters/Character.h"

#include "characters/ProgressTables.h"
#include "tests/characters/FightFixtures.h"
#include "tests/support/RandScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// Matches a whole text, not a part of one: "+5 HP" would not be found inside "+55 HP".
bool HasText(const FightWorld& f, const std::string& text)
{
    // Kept in one local so that both iterators given to std::find come from the same vector.
    const std::vector<std::string> texts = f.Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}
} // namespace

TEST(CharacterHitsTest, ToHitAndCriticalRolls)
{
    struct Case
    {
        const char* name;
        // Raw draws from 0 to 32767. As a share of 32767, 31128 is 94.998 % and 31129 is 95.001 %,
        // so the pair stands on either side of the 95 % limit; 1638 and 1639 do the same around 5
        // %.
        int toHitDraw;
        // 3780 is 11.536 % of 32767 and 3781 is 11.539 %, the two draws nearest the critical
        // limit. 32767 keeps a critical out of the rows that test only the hit.
        int criticalDraw;
        int32_t armor;
        bool hits;
        // The monster starts at 100 and a plain blow takes 10, so 90 is a hit, 80 a doubled
        // critical and 100 a miss.
        float lifeAfter;
    };
    // Defence 0 holds the chance at 95; a hopeless attacker keeps 5; Critical Strike 10 gives 11.54 %.
    const Case cases[] = {
        {"95 hits", 31128, 32767, 0, true, 90.0f},
        {"just past 95 misses", 31129, 32767, 0, false, 100.0f},
        {"hopeless at 5 hits", 1638, 32767, 1000000, true, 90.0f},
        {"hopeless past 5 misses", 1639, 32767, 1000000, false, 100.0f},
        {"critical below 11.54", 0, 3780, 0, true, 80.0f},
        {"no critical above 11.54", 0, 3781, 0, true, 90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FightWorld f;
        f.hero.stats.skills[8] = 10;
        f.monster.stats.armor = c.armor;
        f.hero.ChooseAttack();
        // The first draw decides the hit and the second the critical.
        ScopedRandScript script{c.toHitDraw, c.criticalDraw};
        EXPECT_EQ(c.hits, f.hero.ResolveHit(*f.level, &f.monster));
        EXPECT_FLOAT_EQ(c.lifeAfter, f.monster.stats.life);
        EXPECT_EQ(!c.hits, HasText(f, "Miss"));
        // Only the critical row ends at 80, so the life left also tells whether the text is due.
        EXPECT_EQ(c.lifeAfter == 80.0f, HasText(f, "CRITICAL STRIKE"));
    }
}

TEST(CharacterHitsTest, RolledDamage)
{
    FightWorld f;
    // The hero's punch with Strength 25.
    f.hero.stats.strength = 25;
    // A range of 1 to 2 lets the draws 0 and 1 reach both ends, and shows that Strength 25 adds
    // nothing to either.
    f.hero.combat.attacks[0]->damageMin = 1;
    f.hero.combat.attacks[0]->damageMax = 2;
    f.hero.ChooseAttack();
    {
        // The inner block ends the script before the later rolls.
        ScopedRandScript script{0, 1};
        EXPECT_EQ(1, f.hero.RollDamage());
        EXPECT_EQ(2, f.hero.RollDamage());
    }
    // A natural attack of a level-5 monster of base level 1 and Strength 0.
    f.monster.stats.level = 5;
    f.monster.stats.baseLevel = 1;
    // Equal ends leave nothing to roll, so the 2 points above 50 come from the monster's levels
    // alone.
    f.monster.combat.attacks[0]->damageMin = 50;
    f.monster.combat.attacks[0]->damageMax = 50;
    f.monster.ChooseAttack();
    EXPECT_EQ(52, f.monster.RollDamage());

    // Dual wielding at skill 0: the slot 2 weapon deals half, the slot 3 weapon three quarters.
    FightWorld dual;
    ASSERT_NE(nullptr, dual.Equip(dual.hero, Slots::kLeftHand, ItemType::Sword, 10, 10));
    ASSERT_NE(nullptr, dual.Equip(dual.hero, Slots::kRightHand, ItemType::Sword, 10, 10));
    // The flag is read when the attack is chosen, so each change needs a new ChooseAttack before
    // weaponInUse and the damage follow it.
    dual.hero.combat.useOffHand = true;
    dual.hero.ChooseAttack();
    EXPECT_EQ(dual.hero.inventory->EquippedItem(Slots::kLeftHand), dual.hero.combat.weaponInUse);
    EXPECT_EQ(5, dual.hero.RollDamage());
    dual.hero.combat.useOffHand = false;
    dual.hero.ChooseAttack();
    EXPECT_EQ(dual.hero.inventory->EquippedItem(Slots::kRightHand), dual.hero.combat.weaponInUse);
    // Three quarters of 10 is 7.5; the fraction is dropped.
    EXPECT_EQ(7, dual.hero.RollDamage());
}

// Calls ApplyDamageModifiers directly, with no hit roll. A reduction of 75 % leaves 2.5 of 10,
// which is cut to 2. The same reduction would bring a blow of 1 down to 0.25, but it is held at 1.
// That floor does not apply to full resistance, which takes the blow to 0.
TEST(CharacterHitsTest, DamageModifiers)
{
    struct Case
    {
        const char* name;
        int32_t percentTaken;
        int32_t resistance;
        float damage;
        float taken;
    };
    const Case cases[] = {
        {"-90 % taken acts as -75", -90, 0, 10.0f, 2.0f},
        {"a blow of 1 stays 1", -90, 0, 1.0f, 1.0f},
        {"resistance 100 takes it all", 0, 100, 10.0f, 0.0f},
        // In single precision; in double the same steps give 14.
        {"weakness -50 adds half", 0, -50, 10.0f, 15.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FightWorld f;
        // The resistance rows run without the effect, so each row exercises one modifier.
        if (c.percentTaken != 0)
            FightWorld::Give(f.monster, EffectTypes::kPercentDamageTaken, static_cast<float>(c.percentTaken));
        f.monster.stats.resistances[DamageTypes::kSlashing] = c.resistance;
        EXPECT_FLOAT_EQ(c.taken, f.monster.ApplyDamageModifiers(c.damage, DamageTypes::kSlashing));
    }
}

TEST(CharacterHitsTest, ImmuneVictimIsStillKnockedBack)
{
    FightWorld f;
    // Full resistance to slashing cancels the punch's damage, yet the blow still counts as a hit
    // and its knockback is still handed over.
    f.monster.stats.resistances[DamageTypes::kSlashing] = 100;
    f.hero.combat.attacks[0]->AddEffect(FightWorld::Effect(EffectTypes::kKnockback, 10.0f));
    f.hero.ChooseAttack();
    ScopedRandScript script{0, 0};
    EXPECT_TRUE(f.hero.ResolveHit(*f.level, &f.monster));
    EXPECT_FLOAT_EQ(100.0f, f.monster.stats.life);
    EXPECT_TRUE(HasText(f, "No Effect"));
    ASSERT_TRUE(f.monster.HasEffectNamed("KNOCKBACK"));
}

TEST(CharacterHitsTest, KnockbackFromTheSameSpotHasNoDirection)
{
    FightWorld f;
    // With both fighters on one spot the vector between them has no length. Normalizing it
    // carelessly would give NaN, which the comparisons with 0 below would catch.
    f.monster.SetPosition(f.hero.placement.position);
    f.hero.combat.attacks[0]->AddEffect(FightWorld::Effect(EffectTypes::kKnockback, 10.0f));
    f.hero.ChooseAttack();
    ScopedRandScript script{0, 0};
    ASSERT_TRUE(f.hero.ResolveHit(*f.level, &f.monster));
    const ItemEffect* push = nullptr;
    // HasEffectNamed only tells that a record exists; its fields have to be read from the record
    // itself.
    for (int32_t i = 0; i < f.monster.GetEffectCount(Activations::kUsage); ++i)
        if (f.monster.GetEffectAt(Activations::kUsage, i)->name == "KNOCKBACK")
            push = f.monster.GetEffectAt(Activations::kUsage, i);
    ASSERT_NE(nullptr, push);
    // The attack carries kKnockback, but the victim receives a record of another type, with its
    // own duration and strength.
    EXPECT_EQ(EffectTypes::kKnockbackEffect, push->type);
    EXPECT_EQ(7, push->duration);
    EXPECT_FLOAT_EQ(3.0f, push->value);
    EXPECT_FLOAT_EQ(0.0f, push->direction.x);
    EXPECT_FLOAT_EQ(0.0f, push->direction.z);
}

TEST(CharacterHitsTest, AddedDamageMeetsItsResistance)
{
    FightWorld f;
    Item* sword = f.Equip(f.hero, Slots::kLeftHand, ItemType::Sword, 10, 10);
    ASSERT_NE(nullptr, sword);
    // The two lists run in parallel: entry 0 of the values is the fire damage named by entry 0 of
    // the kinds.
    sword->damageKinds = {DamageTypes::kFire};
    sword->damageKindValues = {10};
    auto slow = FightWorld::Effect(EffectTypes::kPercentSpeed, -50.0f, Activations::kUsage, 5);
    slow->name = "SLOW";
    slow->chanceOfSuccess = 50;
    sword->rightAttack->AddEffect(std::move(slow));
    f.monster.stats.resistances[DamageTypes::kFire] = 50;
    f.hero.ChooseAttack();
    // The third draw is for SLOW's chance of success: a draw of 50 against a chance of 50 still
    // lands.
    ScopedRandScript script{0, 0, 50};
    ASSERT_TRUE(f.hero.ResolveHit(*f.level, &f.monster));
    // The lone sword deals its full 10, without the dual-wield cut, and half of the 10 fire damage
    // is resisted: 100 - 10 - 5 = 85.
    EXPECT_FLOAT_EQ(85.0f, f.monster.stats.life);
    EXPECT_TRUE(f.monster.HasEffectNamed("SLOW"));
    // The weapon's added damage is reported as it stands on the sword, before any victim's
    // resistance.
    EXPECT_EQ(10, f.hero.GetWeaponAddedDamage());
    EXPECT_EQ(10, f.hero.GetWeaponAddedDamageOfType(DamageTypes::kFire));
    EXPECT_EQ(0, f.hero.GetWeaponAddedDamageOfType(DamageTypes::kIce));
}

TEST(CharacterHitsTest, ShieldBlocks)
{
    FightWorld f;
    ASSERT_NE(nullptr, f.Equip(f.monster, Slots::kShield, ItemType::Shield, 0, 0));
    FightWorld::Give(f.monster, EffectTypes::kPercentBlockChance, 30.0f);
    // With a chance of 30 the draws 1 and 29 block, while 30 itself and 0 do not.
    for (int draw : {1, 29, 30, 0, 100})
    {
        SCOPED_TRACE(draw);
        ScopedRandScript script{draw};
        EXPECT_EQ(draw == 1 || draw == 29, f.monster.RollBlock());
    }

    // A blocked blow deals nothing, steals nothing and carries no effect, but still knocks back.
    f.hero.stats.life = 50.0f;
    FightWorld::Give(f.hero, EffectTypes::kPercentLifeStolen, 50.0f);
    f.hero.combat.attacks[0]->AddEffect(FightWorld::Effect(EffectTypes::kKnockback, 10.0f));
    auto slow = FightWorld::Effect(EffectTypes::kPercentSpeed, -50.0f, Activations::kUsage, 5);
    slow->name = "SLOW";
    f.hero.combat.attacks[0]->AddEffect(std::move(slow));
    f.hero.ChooseAttack();
    // The third draw, 5, lies between 0 and the block chance of 30, so the shield stops a blow
    // that has already hit.
    ScopedRandScript script{0, 0, 5, 0, 0};
    // A blocked blow still returns true: the attack did hit.
    ASSERT_TRUE(f.hero.ResolveHit(*f.level, &f.monster));
    EXPECT_FLOAT_EQ(100.0f, f.monster.stats.life);
    EXPECT_FLOAT_EQ(50.0f, f.hero.stats.life);
    EXPECT_TRUE(HasText(f, "BLOCKED"));
    EXPECT_TRUE(f.monster.HasEffectNamed("KNOCKBACK"));
    EXPECT_FALSE(f.monster.HasEffectNamed("SLOW"));
}

TEST(CharacterHitsTest, LifeStealAndOnHitEffects)
{
    FightWorld f;
    f.hero.stats.life = 50.0f;
    f.monster.stats.life = 10.0f;
    f.monster.stats.experienceValue = 7;
    FightWorld::Give(f.hero, EffectTypes::kPercentLifeStolen, 50.0f);
    // The blow of 40 is far above the victim's 10 life. Half of those 10 is stolen, so the hero
    // goes from 50 to 55, while the damage text still shows the whole 40.
    f.hero.combat.attacks[0]->damageMin = 40;
    f.hero.combat.attacks[0]->damageMax = 40;
    f.hero.ChooseAttack();
    ScopedRandScript script{0, 0};
    ASSERT_TRUE(f.hero.ResolveHit(*f.level, &f.monster));
    // Never more than the victim had left.
    EXPECT_FLOAT_EQ(55.0f, f.hero.stats.life);
    EXPECT_TRUE(HasText(f, "+5 HP"));
    EXPECT_TRUE(HasText(f, "-40 hp"));
    // The kill rewards the attacker once.
    EXPECT_EQ(1, f.hero.stats.statistics[kStatisticMonstersDefeated]);
}

TEST(CharacterHitsTest, ReflectionReturnsOnceAndItsKillRewards)
{
    FightWorld f;
    f.hero.combat.attacks[0]->damageMin = 20;
    f.hero.combat.attacks[0]->damageMax = 20;
    FightWorld::Give(f.monster, EffectTypes::kPercentDamageReflected, 50.0f);
    // Both sides reflect, so a reflected blow that was reflected again would show: the monster
    // would lose 5 more and end at 75 instead of 80.
    FightWorld::Give(f.hero, EffectTypes::kPercentDamageReflected, 50.0f);
    f.hero.ChooseAttack();
    {
        ScopedRandScript script{0, 0};
        ASSERT_TRUE(f.hero.ResolveHit(*f.level, &f.monster));
    }
    EXPECT_FLOAT_EQ(80.0f, f.monster.stats.life);
    // Half of the blow of 20 returns to the hero: 100 - 10 = 90.
    EXPECT_FLOAT_EQ(90.0f, f.hero.stats.life);

    // The monster's blow comes back to it and ends it: the reflecting hero has the kill.
    f.monster.stats.life = 10.0f;
    f.monster.combat.attacks[0]->damageMin = 20;
    f.monster.combat.attacks[0]->damageMax = 20;
    f.monster.ChooseAttack();
    ScopedRandScript script{0, 0};
    // The attacker dies inside its own ResolveHit, from the 10 that come back, and the call still
    // reports the hit.
    ASSERT_TRUE(f.monster.ResolveHit(*f.level, &f.hero));
    EXPECT_FLOAT_EQ(0.0f, f.monster.stats.life);
    EXPECT_EQ(1, f.hero.stats.statistics[kStatisticMonstersDefeated]);
}

TEST(CharacterHitsTest, WindowsDamageRange)
{
    FightWorld f;
    ASSERT_NE(nullptr, f.Equip(f.hero, Slots::kLeftHand, ItemType::Sword, 2, 8));
    ASSERT_NE(nullptr, f.Equip(f.hero, Slots::kRightHand, ItemType::Sword, 4, 12));
    // The smaller minimum (half of 2 against three quarters of 4) and the larger maximum (half of 8 against
    // three quarters of 12).
    EXPECT_EQ(1, f.hero.GetMinDamage());
    EXPECT_EQ(9, f.hero.GetMaxDamage());
    FightWorld::Give(f.hero, EffectTypes::kDamageBonus, 3.0f);
    // The bonus of 3 raises the minimum from 1 to 4; the two base getters below leave it out.
    EXPECT_EQ(4, f.hero.GetMinDamage());
    EXPECT_EQ(1, f.hero.GetBaseMinDamage());
    EXPECT_EQ(9, f.hero.GetBaseMaxDamage());

    FightWorld bare;
    // Unarmed, Strength counts here: the minimum is 15, where the same hero's punch takes 10 in
    // the hit tests.
    bare.hero.stats.strength = 50;
    EXPECT_EQ(15, bare.hero.GetMinDamage());
}
