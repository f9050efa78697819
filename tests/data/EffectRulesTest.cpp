/*
 * Checks the rules by which effects are scaled with a level, take hold on a target, run out and
 * displace each other. The chance calculation feeds the roll, and the spell and strike functions
 * combine both and hand the effects that hold to the target. The recording character and level
 * only note what they are given, so the tests can inspect each call. Where rolls matter, the
 * generator is seeded just before the call, and the expected results depend on the exact number
 * and order of draws.
 */
#include "data/EffectRules.h"
#include "app/RandomUtils.h"
#include "data/ItemEffect.h"
#include "platform/core/Random.h"

#include "RecordingServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// With the default chance of 100 the effect takes hold on any roll, so tests that are not about
// chance can leave the last three arguments out.
std::unique_ptr<ItemEffect> Effect(int32_t type, int32_t duration, int32_t chance = 100,
                                   int32_t chanceBonus = 0, int32_t chanceBonusPercent = 0)
{
    auto e = std::make_unique<ItemEffect>(type, true, Activations::kUsage, duration, 10, 0);
    e->chanceOfSuccess = chance;
    e->chanceBonus = chanceBonus;
    e->chanceBonusPercent = chanceBonusPercent;
    return e;
}

// The chance is (chance + bonus x level) x (1 + percent x level / 100). For 50, 2 and 10 at level
// 3 that is 56 x 1.3 = 72.8. The last case gives 20 - 30 = -10, so the result is not clamped at 0.
TEST(EffectRulesTest, ChanceAtALevelTruncatesNothingOnTheWay)
{
    struct Case
    {
        int32_t chance, bonus, percent;
        int level;
        double expected;
    };
    const Case cases[] = {
        {100, 0, 0, 0, 100},
        {50, 2, 0, 3, 56},
        // A 10 % bonus per level counts at level 3 already, not only from level 10 on.
        {50, 2, 10, 3, 72.8},
        {50, 2, 20, 3, 89.6},
        {40, 0, 5, 10, 60},
        {0, 0, 0, 7, 0},
        {20, -5, 0, 6, -10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.chance << " " << c.bonus << " " << c.percent << " L" << c.level);
        // Values such as 72.8 have no exact binary form, hence the tiny tolerance. It is still far
        // too small to let a truncated step pass.
        EXPECT_NEAR(
            EffectChanceAtLevel(*Effect(EffectTypes::kStrength, 5, c.chance, c.bonus, c.percent), c.level),
            c.expected, 1e-9);
    }
}

// An effect holds when the roll is no greater than the chance, with rolls from 0 to
// kEffectRollMax, both included. A fraction therefore never matters: 72.8 accepts 72 and refuses
// 73, just as 72 would. A negative chance fails even on a roll of 0.
TEST(EffectRulesTest, ARollTakesHoldUpToTheChance)
{
    EXPECT_TRUE(EffectTakesHold(100, kEffectRollMax)) << "100 always succeeds";
    EXPECT_TRUE(EffectTakesHold(0, 0)) << "0 succeeds once in 101";
    EXPECT_FALSE(EffectTakesHold(0, 1));
    EXPECT_TRUE(EffectTakesHold(72.8, 72));
    EXPECT_FALSE(EffectTakesHold(72.8, 73));
    EXPECT_FALSE(EffectTakesHold(-0.5, 0));
}

// Applying a level writes the scaled numbers into the effect itself, so a template must be copied
// before it is passed in.
TEST(EffectRulesTest, ApplicationScalesValuesDurationAndChance)
{
    RecordingCharacter caster;
    ItemEffect e(EffectTypes::kStrength, true, Activations::kUsage, 10, 4, 0);
    e.value2 = 6;
    e.value3 = -2;
    e.valueBonus = 1;
    e.value2Bonus = 0.5f;
    e.valueBonusPercent = 10;
    e.value3BonusPercent = 50;
    e.durationBonus = 2;
    e.durationBonusPercent = 15;
    e.chanceOfSuccess = 50;
    e.chanceBonus = 2;
    e.chanceBonusPercent = 10;
    ApplyEffectLevel(e, 3, &caster);
    // The flat bonus is added before the percentage is taken: (4 + 1 x 3) x 1.3 = 9.1. The second
    // value has only a flat bonus, 6 + 0.5 x 3 = 7.5, and the third only a percentage, -2 x 2.5 =
    // -5, so each value uses its own bonuses.
    EXPECT_FLOAT_EQ(e.value, (4 + 3) * 1.3f);
    EXPECT_FLOAT_EQ(e.value2, 6 + 1.5f);
    EXPECT_FLOAT_EQ(e.value3, -2 * 2.5f);
    // 10 + 2 x 3 = 16, then trunc(16 x 3 x 15 / 100) = trunc(7.2) = 7.
    EXPECT_EQ(e.duration, 23);
    // The same chance the success test used: 72.8, of which the whole part decides every roll.
    EXPECT_EQ(e.chanceOfSuccess, 72);
    EXPECT_EQ(e.source, &caster);

    // These two durations are markers and not lengths of time. Scaled by the bonuses set here they
    // would turn into other numbers and lose their meaning, so they must come through unchanged.
    for (const int32_t word : {kDurationInstant, kDurationAlways})
    {
        SCOPED_TRACE(word);
        ItemEffect special(EffectTypes::kStrength, true, Activations::kUsage, word, 4, 0);
        special.durationBonus = 5;
        special.durationBonusPercent = 50;
        ApplyEffectLevel(special, 4, nullptr);
        EXPECT_EQ(special.duration, word);
    }

    // Each bonus is multiplied by the level, so at level 0 they all vanish. The chance of 100 is
    // what a new effect starts with.
    ItemEffect level0(EffectTypes::kStrength, true, Activations::kUsage, 10, 4, 0);
    level0.valueBonus = 3;
    level0.chanceBonusPercent = 50;
    ApplyEffectLevel(level0, 0, nullptr);
    EXPECT_FLOAT_EQ(level0.value, 4);
    EXPECT_EQ(level0.duration, 10);
    EXPECT_EQ(level0.chanceOfSuccess, 100);
}

// The single roll of 74 is compared with five chances. 100, 74 and 89.6 hold, 74 because an equal
// roll counts, while 73 and 72.8 fail.
TEST(EffectRulesTest, ASpellRollsOnceForAllItsEffects)
{
    std::vector<std::unique_ptr<ItemEffect>> effects;
    effects.push_back(Effect(EffectTypes::kStrength, 5, 100));
    effects.push_back(Effect(EffectTypes::kDexterity, 5, 74));
    effects.push_back(Effect(EffectTypes::kVitality, 5, 73));
    effects.push_back(Effect(EffectTypes::kMagic, 5, 50, 2, 10)); // 72.8 at level 3
    effects.push_back(
        Effect(EffectTypes::kMana, 5, 50, 2, 20)); // 89.6 at level 3; truncating the percent part gave 56
    RecordingCharacter caster, target;
    RecordingLevel level;
    GameSrand(42); // the first roll of seed 42 is 74, the second 97
    EXPECT_EQ(ApplySpellEffects(level, effects, 3, target, &caster), 3);
    // Drawing once more shows where the generator stands: any extra roll inside the call would
    // have used up the 97.
    EXPECT_EQ(RandomInt(0, kEffectRollMax), 97) << "exactly one roll";
    ASSERT_EQ(target.taken.size(), 3u);
    // Maps the order in which the target received the effects to their places in the spell, so
    // skipped effects leave no gap and the order is kept.
    const std::size_t held[] = {0, 1, 4};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(target.taken[i].effect->type, effects[held[i]]->type);
        EXPECT_EQ(target.taken[i].level, &level);
        EXPECT_EQ(target.taken[i].skill, 3);
        EXPECT_EQ(target.taken[i].source, &caster);
        EXPECT_TRUE(target.taken[i].showVisuals);
        EXPECT_NE(target.taken[i].effect.get(), effects[held[i]].get()) << "the target gets a copy";
    }
    EXPECT_EQ(effects[1]->chanceOfSuccess, 74) << "the template is left as it was";
}

// The roll of 41 lets the first effect hold against 50, 85 stops the third at 80, and 72 lets the
// fourth hold at exactly 72. With its level bonus the third would have reached 80 + 10 x 5 = 130
// and held. Knockback must not use up a roll, or the third effect would meet the 72 and hold.
TEST(EffectRulesTest, AStrikeRollsForEachEffectAndPassesOverKnockback)
{
    const auto first = Effect(EffectTypes::kStrength, 5, 50);
    const auto knockback = Effect(EffectTypes::kKnockback, 5, 100);
    const auto third = Effect(EffectTypes::kVitality, 5, 80, 10); // the strike ignores the level bonus
    const auto fourth = Effect(EffectTypes::kMagic, 5, 72);
    RecordingCharacter target;
    RecordingLevel level;
    GameSrand(1); // rolls 41, 85, 72
    EXPECT_EQ(ApplyStrikeEffects(level, {first.get(), knockback.get(), third.get(), fourth.get()}, 5, target,
                                 nullptr),
              2);
    ASSERT_EQ(target.taken.size(), 2u);
    EXPECT_EQ(target.taken[0].effect->type, EffectTypes::kStrength);
    EXPECT_EQ(target.taken[1].effect->type, EffectTypes::kMagic);
    EXPECT_EQ(target.taken[1].source, nullptr);
    EXPECT_EQ(target.taken[1].skill, 5);
    EXPECT_TRUE(target.taken[1].showVisuals);
}

// Time is added only to effects with a real duration, so after 5000 seconds one that always lasts
// still has 0 elapsed. A timed effect expires once elapsed reaches its duration, the exact end
// included, which is why a duration of 0 is over at once.
TEST(EffectRulesTest, TimersAndExpiry)
{
    struct Case
    {
        const char* what;
        int32_t duration;
        float seconds;
        float elapsed;
        bool expired;
    };
    const Case cases[] = {
        {"instant ends at the next pass", kDurationInstant, 0, 0, true},
        {"always never ends", kDurationAlways, 5000, 0, false},
        {"timed, before its end", 5, 4.5f, 4.5f, false},
        {"timed, at its end", 5, 5, 5, true},
        {"timed, past its end", 5, 6, 6, true},
        {"zero seconds", 0, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto e = Effect(EffectTypes::kStrength, c.duration);
        AdvanceEffectTimer(*e, c.seconds);
        EXPECT_FLOAT_EQ(e->elapsed, c.elapsed);
        EXPECT_EQ(IsEffectExpired(*e), c.expired);
    }
}

// Displacing does not remove the running effect. It adds the full duration to the elapsed time,
// here 4 + 30 = 34, so that the ordinary expiry check finds it finished.
TEST(EffectRulesTest, AnExclusiveEffectEndsRunningUsageEffectsOfItsName)
{
    struct Case
    {
        const char* what;
        const char* runningName;
        int32_t runningType;
        int32_t activation;
        int32_t duration;
        const char* incomingName;
        bool incomingExclusive;
        bool ends;
    };
    // The first two cases meet every condition and show that names are compared without regard to
    // case. Each of the others breaks one: the exclusive flag, the name, the activation, the
    // duration or the type. Two empty names do not count as equal.
    const Case cases[] = {
        {"same name", "Haste", 37, Activations::kUsage, 30, "Haste", true, true},
        {"name in another case", "HASTE", 37, Activations::kUsage, 30, "haste", true, true},
        {"incoming not exclusive", "Haste", 37, Activations::kUsage, 30, "Haste", false, false},
        {"another name", "Haste", 37, Activations::kUsage, 30, "Slow", true, false},
        {"nameless", "", 37, Activations::kUsage, 30, "", true, false},
        {"passive", "Haste", 37, Activations::kPassive, 30, "Haste", true, false},
        {"instant", "Haste", 37, Activations::kUsage, kDurationInstant, "Haste", true, false},
        {"always", "Haste", 37, Activations::kUsage, kDurationAlways, "Haste", true, false},
        {"remove effect", "Haste", EffectTypes::kRemoveEffect, Activations::kUsage, 30, "Haste", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ItemEffect running(c.runningType, true, c.activation, c.duration, 1, 0);
        running.name = c.runningName;
        running.elapsed = 4;
        ItemEffect incoming(EffectTypes::kPercentSpeed, true, Activations::kUsage, 10, 1, 0);
        incoming.name = c.incomingName;
        incoming.exclusive = c.incomingExclusive;
        EXPECT_EQ(EndIfDisplacedBy(running, incoming), c.ends);
        // The instant effect is not displaced but counts as expired anyway, so it needs its own
        // term here.
        EXPECT_EQ(IsEffectExpired(running), c.ends || c.duration == kDurationInstant);
        EXPECT_FLOAT_EQ(running.elapsed, c.ends ? 34.0f : 4.0f);
    }
}

// Each visual of the effect starts one instance, in the order they were added. The extra time is
// level x bonus, 4 x 1.5 = 6 seconds, and the last vector passed in becomes the end point.
TEST(EffectRulesTest, VisualsStartWithTheLevelTimesTheBonus)
{
    ItemEffect e(EffectTypes::kFlee, true, Activations::kUsage, 10, 1, 0);
    e.visualDurationBonus = 1.5f;
    e.AddSfx(4, "a.mdl", 1, true, 1, 0, false, true);
    e.AddSfx(6, "b.mdl", 2, true, 1, 0, false, false);
    RecordingLevel level;
    RecordingCharacter caster, target;
    StartEffectVisuals(e, 4, level, &caster, &target, {1, 2, 3}, {4, 5, 6});
    ASSERT_EQ(level.instances.size(), 2u);
    EXPECT_EQ(level.instances[0].sfx->model, "a.mdl");
    EXPECT_EQ(level.instances[1].sfx->model, "b.mdl");
    EXPECT_FLOAT_EQ(level.instances[0].extraSeconds, 6);
    EXPECT_EQ(level.instances[1].caster, &caster);
    EXPECT_EQ(level.instances[1].target, &target);
    EXPECT_FLOAT_EQ(level.instances[1].to.z, 6);
}
} // namespace
