/*
 * Exercises the life of effects on a Character: applying, stacking, totalling, expiring, naming
 * and removing them, then what is cleaned up when another character is forgotten or the character
 * itself is dispelled. CharacterNumbers supplies the level, hero, pet and stranger. Tests move a
 * unique_ptr into the character and use the raw pointer that comes back to inspect the stored
 * record. No clock runs here: ageing is imitated by writing elapsed and then calling
 * ExpireEffects. Totals are read back after RecomputeEffectTotals, so a test has to call it
 * between applying an effect and reading its total.
 */
#include "characters/Character.h"

#include "data/ItemEffect.h"
#include "tests/characters/CharacterNumbers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Effect = std::unique_ptr<ItemEffect>;

// The record lands in the usage list unless the test changes its activation before applying it,
// which is why most checks count that list.
Effect Timed(int32_t type, float value, int32_t duration, const std::string& name = "")
{
    return CharacterNumbers::Effect(type, value, duration, name);
}

int32_t UsageCount(const Character& c)
{
    return c.GetEffectCount(Activations::kUsage);
}
} // namespace

TEST(CharacterEffectsTest, ExpiryOfTimedInstantAndAlwaysEffects)
{
    CharacterNumbers n;
    Character& c = n.stranger;
    ItemEffect* timed = c.ApplyEffect(n.level, Timed(EffectTypes::kStrength, 1.0f, 10), 0, nullptr, false);
    c.ApplyEffect(n.level, Timed(EffectTypes::kDexterity, 1.0f, kDurationInstant), 0, nullptr, false);
    c.ApplyEffect(n.level, Timed(EffectTypes::kMagic, 1.0f, kDurationAlways), 0, nullptr, false);
    ASSERT_EQ(3, UsageCount(c));

    // A record is due once elapsed reaches its duration: 9.99 of 10 stays, exactly 10 goes. The
    // first pass therefore drops just the instant Dexterity record, which goes whatever its
    // elapsed time, and the timed one keeps place 0.
    timed->elapsed = 9.99f;
    c.ExpireEffects();
    EXPECT_EQ(2, UsageCount(c));
    EXPECT_EQ(timed, c.GetEffectAt(Activations::kUsage, 0));
    // This pass frees the timed record, so its pointer must not be used after the call. The
    // remaining record is read through the list instead.
    timed->elapsed = 10.0f;
    c.ExpireEffects();
    ASSERT_EQ(1, UsageCount(c));
    EXPECT_EQ(EffectTypes::kMagic, c.GetEffectAt(Activations::kUsage, 0)->type);
    // Even a huge elapsed time does not make a kDurationAlways record due.
    c.GetEffectAt(Activations::kUsage, 0)->elapsed = 1e9f;
    c.ExpireEffects();
    EXPECT_EQ(1, UsageCount(c));
}

// The record moved into a freed place is looked at too, so both due records go in one pass.
TEST(CharacterEffectsTest, DueRecordsAtBothEndsGoInOnePass)
{
    CharacterNumbers n;
    Character& c = n.stranger;
    c.ApplyEffect(n.level, Timed(EffectTypes::kStrength, 1.0f, kDurationInstant), 0, nullptr, false);
    c.ApplyEffect(n.level, Timed(EffectTypes::kDexterity, 1.0f, 10), 0, nullptr, false);
    c.ApplyEffect(n.level, Timed(EffectTypes::kMagic, 1.0f, kDurationInstant), 0, nullptr, false);
    // Removing place 0 brings the Magic record from the end into it. A loop that stepped on to
    // place 1 straight away would leave that due record behind, and the count would be 2.
    c.ExpireEffects();
    ASSERT_EQ(1, UsageCount(c));
    EXPECT_EQ(EffectTypes::kDexterity, c.GetEffectAt(Activations::kUsage, 0)->type);
}

TEST(CharacterEffectsTest, ExclusiveEffectsDisplaceAndOthersStack)
{
    CharacterNumbers n;
    Character& c = n.stranger;
    // Both kinds share the name Might and the value 5, so the exclusive flag alone decides whether
    // a record stacks or displaces.
    auto strength = [&](bool exclusive)
    {
        Effect e = Timed(EffectTypes::kStrength, 5.0f, 10, "Might");
        e->exclusive = exclusive;
        return c.ApplyEffect(n.level, std::move(e), 0, nullptr, false);
    };
    strength(false);
    strength(false);
    // Two records of 5 give 10, both in the stored total and in the direct sum, and GetStrength
    // adds that to the base of 16 for 26.
    c.RecomputeEffectTotals();
    EXPECT_EQ(10.0f, c.GetEffectTotal(EffectTypes::kStrength));
    EXPECT_EQ(10.0f, c.SumEffectValues(EffectTypes::kStrength));
    EXPECT_EQ(26, c.GetStrength());

    // Displacement takes two steps in an ordinary list. Applying the exclusive record leaves the
    // older two in place, so the count is 3, and the next ExpireEffects removes them. The new
    // record must come through with elapsed still at 0.
    ItemEffect* fresh = strength(true);
    EXPECT_EQ(3, UsageCount(c));
    c.ExpireEffects();
    ASSERT_EQ(1, UsageCount(c));
    EXPECT_EQ(fresh, c.GetEffectAt(Activations::kUsage, 0));
    EXPECT_EQ(0.0f, fresh->elapsed);

    // Template effects never age: an exclusive one takes the place of those of its name at once.
    c.AddTemplateEffect(Timed(EffectTypes::kArmorBonus, 2.0f, kDurationAlways, "Hide"), 0, nullptr);
    Effect hide = Timed(EffectTypes::kArmorBonus, 3.0f, kDurationAlways, "hide");
    hide->exclusive = true;
    c.AddTemplateEffect(std::move(hide), 0, nullptr);
    // Template effects sit two lists above the ordinary ones, so the index is 2 plus the
    // activation. One record of value 3 shows that "hide" replaced "Hide": names match without
    // regard to case here as well.
    ASSERT_EQ(1, c.GetEffectCount(2 + Activations::kUsage));
    EXPECT_EQ(3.0f, c.GetEffectAt(2 + Activations::kUsage, 0)->value);
    EXPECT_TRUE(c.HasTemplateEffectNamed("HIDE"));
    // Valid list indexes run from 0 to 3. Outside them the getters answer with null or a count of
    // 0, so callers can probe without a range check.
    EXPECT_EQ(nullptr, c.GetEffectAt(4, 0));
    EXPECT_EQ(0, c.GetEffectCount(-1));
}

TEST(CharacterEffectsTest, MagicResistanceSoftensOnlyHarm)
{
    struct Case
    {
        int32_t type;
        float value;
        float expected;
    };
    // With resistance at 50 a harmful value is halved and a helpful one is kept. The sign that
    // means harm depends on the type: strength is harmed by -20, which becomes -10, while damage
    // taken is harmed by +10, which becomes 5. The gold drop penalty of -20 is not softened at
    // all.
    for (const Case& test :
         {Case{EffectTypes::kStrength, -20.0f, -10.0f}, Case{EffectTypes::kStrength, 20.0f, 20.0f},
          Case{EffectTypes::kDamageTaken, 10.0f, 5.0f}, Case{EffectTypes::kDamageTaken, -10.0f, -10.0f},
          Case{EffectTypes::kPercentGoldDrop, -20.0f, -20.0f}})
    {
        SCOPED_TRACE(test.type);
        CharacterNumbers n;
        Character& c = n.stranger;
        c.stats.resistances[DamageTypes::kMagic] = 50;
        c.ApplyEffect(n.level, Timed(test.type, test.value, 10), 0, nullptr, false);
        c.RecomputeEffectTotals();
        EXPECT_EQ(test.expected, c.GetEffectTotal(test.type));
    }

    // The resistance an effect gives counts from the rebuild after the one that first sees it.
    CharacterNumbers n;
    Character& c = n.stranger;
    c.ApplyEffect(n.level, Timed(EffectTypes::kPercentMagicalResistance, 50.0f, 10), 0, nullptr, false);
    c.ApplyEffect(n.level, Timed(EffectTypes::kStrength, -20.0f, 10), 0, nullptr, false);
    // The first rebuild still works with the old resistance and gives -20; the second sees the 50
    // percent and gives -10. Code that needs a settled total after a change in resistance has to
    // rebuild twice.
    c.RecomputeEffectTotals();
    EXPECT_EQ(-20.0f, c.GetEffectTotal(EffectTypes::kStrength));
    c.RecomputeEffectTotals();
    EXPECT_EQ(-10.0f, c.GetEffectTotal(EffectTypes::kStrength));
}

TEST(CharacterEffectsTest, ApplyScalesShowsAndRefusesUnknownLists)
{
    CharacterNumbers n;
    // This character belongs to the level, unlike n.stranger further down, and that decides how
    // the effect's message is shown.
    Character& c = *n.level.AddCharacter(std::make_unique<Character>(n.world.services), {});
    c.placement.position = {1.0f, 2.0f, 3.0f};
    Effect e = Timed(EffectTypes::kHp, 10.0f, 10);
    e->valueBonus = 2.0f;
    e->valueBonusPercent = 10.0f;
    e->message = "Stronger!";
    e->AddSfx(static_cast<int32_t>(SfxMotion::FollowTarget), "SPELLS/glow.mdl", 1.0f, false, 0.0f, 0.0f,
              false, false);
    ItemEffect* applied = c.ApplyEffect(n.level, std::move(e), 5, &n.hero, true);
    ASSERT_NE(nullptr, applied);
    // The result fits (10 + 5 * 2) = 20, raised by 5 times 10 percent to 30, where 5 is the third
    // argument of ApplyEffect. The stored value is the scaled one.
    EXPECT_FLOAT_EQ(30.0f, applied->value);
    EXPECT_EQ(&n.hero, applied->source);
    ASSERT_NE(nullptr, n.LastText());
    EXPECT_EQ("Stronger!", n.LastText()->text);
    // The text floats 9 units above the character, so a height of 2 gives 11.
    EXPECT_EQ((Vec3{1.0f, 11.0f, 3.0f}), n.LastText()->position);
    EXPECT_TRUE(n.LastText()->highlighted);
    EXPECT_EQ(0.6f, n.LastText()->fadeRate);
    ASSERT_EQ(1u, n.Instances().size());
    EXPECT_EQ("SPELLS/glow.mdl", n.Instances()[0]->modelPath);

    // Away from a level the message is a plain notice.
    Effect away = Timed(EffectTypes::kHp, 1.0f, 10);
    away->message = "Away!";
    n.stranger.ApplyEffect(n.level, std::move(away), 0, nullptr, false);
    EXPECT_EQ("Away!", n.LastText()->text);
    EXPECT_FALSE(n.LastText()->highlighted);

    // A copy leaves the shared record as it was.
    const ItemEffect shared(EffectTypes::kMana, true, Activations::kPassive, kDurationAlways, 4.0f, 0.0f);
    ItemEffect* copy = c.AddEffectCopy(n.level, shared, 0, nullptr, false);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(&shared, copy);
    EXPECT_EQ(1, c.GetEffectCount(Activations::kPassive));

    // The activation has to be checked before it is turned into a list index. A plain effect with
    // 2 would otherwise reach a template list, and a template effect with -1 would come out as 2 -
    // 1 = 1, an ordinary list. Both calls return null and the usage count stays at the one effect
    // applied earlier.
    Effect stray = Timed(EffectTypes::kHp, 1.0f, 10);
    stray->activation = 2;
    EXPECT_EQ(nullptr, c.ApplyEffect(n.level, std::move(stray), 0, nullptr, false));
    Effect strayTemplate = Timed(EffectTypes::kHp, 1.0f, 10);
    strayTemplate->activation = -1;
    EXPECT_EQ(nullptr, c.AddTemplateEffect(std::move(strayTemplate), 0, nullptr));
    EXPECT_EQ(1, UsageCount(c));
}

TEST(CharacterEffectsTest, NamesMatchInUpperCase)
{
    CharacterNumbers n;
    Character& c = n.stranger;
    c.ApplyEffect(n.level, Timed(EffectTypes::kHpRecharge, -1.0f, 10, "POISON"), 0, nullptr, false);
    c.ApplyEffect(n.level, Timed(EffectTypes::kStrength, 1.0f, 10, "Might"), 0, nullptr, false);
    c.ApplyEffect(n.level, Timed(EffectTypes::kRemoveEffect, 1.0f, 10, "poison"), 0, nullptr, false);
    c.ApplyEffect(n.level, Timed(EffectTypes::kHpRecharge, -2.0f, 10, "Poison"), 0, nullptr, false);
    EXPECT_TRUE(c.HasEffectNamed("poison"));
    EXPECT_FALSE(c.HasEffectNamed(""));
    c.RemoveEffectsNamed("poison");
    EXPECT_FALSE(c.HasEffectNamed("POISON"));
    // Four records went in and two stay, though the lookup no longer finds the name. That fits the
    // kRemoveEffect record surviving the call and not counting as an effect of the name it
    // carries.
    EXPECT_EQ(2, UsageCount(c));
    EXPECT_TRUE(c.HasEffectNamed("MIGHT"));
    c.ClearEffects();
    EXPECT_EQ(0, UsageCount(c));
}

TEST(CharacterEffectsTest, ForgetCharacterClearsEveryReference)
{
    CharacterNumbers n;
    Character& gone = n.stranger;
    Character& pet = n.pet;
    Character helper(n.world.services);
    pet.AddMinion(&gone);
    pet.AddMinion(&helper);
    // The three effects go into different lists, all with the same source, so the loop below has
    // to find it cleared in ordinary and template lists alike.
    pet.ApplyEffect(n.level, Timed(EffectTypes::kStrength, 1.0f, 10), 0, &gone, false);
    Effect passive = Timed(EffectTypes::kMana, 1.0f, 10);
    passive->activation = Activations::kPassive;
    pet.ApplyEffect(n.level, std::move(passive), 0, &gone, false);
    pet.AddTemplateEffect(Timed(EffectTypes::kHp, 1.0f, kDurationAlways), 0, &gone);
    pet.spells.castTarget = &gone;
    pet.ai.target = &gone;

    pet.ForgetCharacter(&gone);
    for (int32_t list = 0; list < 4; ++list)
        for (int32_t i = 0; i < pet.GetEffectCount(list); ++i)
            EXPECT_EQ(nullptr, pet.GetEffectAt(list, i)->source) << list;
    EXPECT_EQ(nullptr, pet.spells.castTarget);
    EXPECT_EQ(nullptr, pet.ai.target);
    // Forgetting one character must leave other links alone: helper stays a minion and the hero
    // stays master until the hero is forgotten in turn.
    EXPECT_EQ(std::vector<Character*>{&helper}, pet.party.minions);
    EXPECT_EQ(&n.hero, pet.party.master);

    n.pet.ForgetCharacter(&n.hero);
    EXPECT_EQ(nullptr, pet.party.master);
}

TEST(CharacterEffectsTest, DispelEndsTheCharacterAndItsSummons)
{
    CharacterNumbers n;
    Character& c = n.pet;
    Character summoned(n.world.services);
    Character tamed(n.world.services);
    c.AddMinion(&summoned);
    c.AddMinion(&tamed);
    // Time left above 0 marks a summoned minion, while tamed keeps the default of 0. Dispel cuts
    // the summoned one from 20 to 0.01 so that it runs out shortly, and must not give tamed a time
    // limit.
    summoned.effectState.summonTimeLeft = 20.0f;
    c.effectState.summonTimeLeft = 5.0f;
    c.placement.position = {2.0f, 0.0f, 2.0f};
    c.placement.moving = true;
    c.ApplyEffect(n.level, Timed(EffectTypes::kStrength, 1.0f, 10), 0, nullptr, false);

    c.Dispel(n.level);
    EXPECT_EQ(0, UsageCount(c));
    EXPECT_FLOAT_EQ(0.01f, summoned.effectState.summonTimeLeft);
    EXPECT_EQ(0.0f, tamed.effectState.summonTimeLeft);
    EXPECT_EQ(AiStates::kDead, c.ai.aiState);
    EXPECT_EQ(0.0f, c.effectState.summonTimeLeft);
    EXPECT_EQ(0.0f, c.stats.life);
    EXPECT_FALSE(c.placement.moving);
    // The path anchor is moved to where the character stands, so no unfinished path remains once
    // it has stopped.
    EXPECT_EQ(c.placement.position, c.placement.pathAnchor);
    EXPECT_TRUE(c.removeFromLevel);
    ASSERT_NE(nullptr, n.LastText());
    EXPECT_EQ("DISPELLED!", n.LastText()->text);
    EXPECT_EQ((Vec3{2.0f, 10.0f, 2.0f}), n.LastText()->position);
    EXPECT_EQ(0.75f, n.LastText()->scale);
    ASSERT_EQ(1u, n.Instances().size());
    const SpellInstance& flash = *n.Instances()[0];
    EXPECT_EQ(static_cast<int32_t>(SfxMotion::FollowTarget), flash.motionKind);
    EXPECT_EQ("SPELLS\\EFFECTS\\DISPEL\\dispel.mdl", flash.modelPath);
    EXPECT_EQ(1.0f, flash.remainingTime);
    EXPECT_TRUE(flash.looping);
}
