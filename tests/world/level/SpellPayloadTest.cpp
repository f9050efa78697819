/*
 * Checks the step where a spell meets its victim: whether the victim's level can be reached, the
 * roll against the chance of the payload effects, the extra damage of a hero's drain, the impact
 * visuals and the search for characters in a radius. Random draws are scripted where effects are
 * rolled, so the results follow from the numbers in the tables. ApplyPayload leaves the choice of
 * victims to its caller: it applies an Evil spell even to a Good caster himself.
 */
#include "world/level/SpellPayload.h"

#include "tests/support/RandScript.h"
#include "tests/world/level/SpellFixtures.h"

#include <cmath>

namespace
{
const std::vector<std::string> kRoom = {"#########", "#.......#", "#.......#", "#.......#", "#########"};

// Slots in stats.skills. School 0 reads slot 12 and school 2 reads slot 14.
constexpr int32_t kAttackMagic = 12;
constexpr int32_t kDefenseMagic = 13;
constexpr int32_t kCharmMagic = 14;

TEST_F(SpellTest, CanAffectReachesTheTargetLevelWithTheSchoolSkill)
{
    struct Case
    {
        const char* name;
        int32_t sphere;
        // TURNALIGNMENT values in the effects and in the payload; none when empty.
        std::vector<float> effects;
        std::vector<float> payload;
        float valueBonus;
        float percent;
        int32_t targetLevel;
        bool noCaster;
        bool noTarget;
        bool expected;
    };
    // An effect reaches (value + bonus x skill) x (1 + skill x percent / 100), which must be at
    // least the target's level. An unknown school has skill 0, so a value of 3 stays 3: level 3
    // passes and level 4 fails, where the attack skill would have given 7.5. When both lists hold
    // entries, each has to reach by itself.
    const std::vector<Case> cases = {
        {"no caster", 2, {}, {}, 0, 0, 1, true, false, false},
        {"no target", 2, {}, {}, 0, 0, 1, false, true, false},
        {"no TURNALIGNMENT passes any level", 2, {}, {}, 0, 0, 99, false, false, true},
        // Charm 4: (3 + 4 x 1) x (1 + 4 x 25 / 100) = 14.
        {"strength equal to the level passes", 2, {3}, {}, 1, 25, 14, false, false, true},
        {"strength below the level fails", 2, {3}, {}, 1, 25, 15, false, false, false},
        {"both lists must reach: payload short", 2, {20}, {3}, 0, 0, 10, false, false, false},
        {"both lists must reach: effects short", 2, {3}, {20}, 0, 0, 10, false, false, false},
        {"both lists reach", 2, {20}, {10}, 0, 0, 10, false, false, true},
        // Attack skill 2 is read for an ATTACK spell: (3 + 2) x 1.5 = 7.5.
        {"the school's skill, not charm", 0, {3}, {}, 1, 25, 7, false, false, true},
        {"an unknown school counts skill 0", 7, {3}, {}, 1, 25, 4, false, false, false},
        {"an unknown school: value only", 7, {3}, {}, 1, 25, 3, false, false, true},
    };
    auto level = Dungeon(kRoom);
    KeepingCharacter* caster = AddKeeping(*level, {});
    caster->stats.skills[kAttackMagic] = 2;
    caster->stats.skills[kDefenseMagic] = 9;
    caster->stats.skills[kCharmMagic] = 4;
    KeepingCharacter* target = AddKeeping(*level, {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The constructor gets a valid school and the raw number is written over it below, so 7
        // arrives at CanAffect unchanged.
        auto spell = MakeSpell(SpellTargetKind::Character, Alignment::Evil, 10.0f,
                               static_cast<SpellSphere>(c.sphere == 7 ? 0 : c.sphere));
        spell->sphere = c.sphere;
        for (float v : c.effects)
        {
            auto e = Effect(EffectTypes::kTurnAlignment, v);
            e->valueBonus = c.valueBonus;
            e->valueBonusPercent = c.percent;
            spell->AddEffect(std::move(e));
        }
        for (float v : c.payload)
            spell->AddPayloadEffect(Effect(EffectTypes::kTurnAlignment, v));
        // Other effects never count, however weak.
        spell->AddEffect(Effect(EffectTypes::kHpRecharge, -1.0f));
        target->stats.level = c.targetLevel;
        EXPECT_EQ(CanAffect(*spell, c.noCaster ? nullptr : caster, c.noTarget ? nullptr : target),
                  c.expected);
    }
}

TEST_F(SpellTest, PayloadRollsOnceAndFailsOnlyWhenTheLastEffectFails)
{
    struct Case
    {
        const char* name;
        int32_t firstChance;
        int32_t secondChance;
        size_t taken;
        int failedTexts;
    };
    // The roll is 50 in all cases, so a chance of 100 takes and a chance of 0 fails.
    const std::vector<Case> cases = {
        {"both take", 100, 100, 2, 0},
        {"only the last fails: the text shows although the first took", 100, 0, 1, 1},
        {"only the first fails: no text", 0, 100, 1, 0},
        {"both fail", 0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto level = Dungeon(kRoom);
        KeepingCharacter* caster = AddKeeping(*level, {});
        KeepingCharacter* target = AddKeeping(*level, {8, 0, -8});
        auto spell = MakeSpell(SpellTargetKind::Character, Alignment::Evil);
        spell->AddPayloadEffect(Effect(EffectTypes::kStrength, 1.0f, c.firstChance));
        spell->AddPayloadEffect(Effect(EffectTypes::kDexterity, 2.0f, c.secondChance));
        {
            // One scripted value serves both effects, as the roll is drawn once per call and not
            // once per effect.
            ScopedRandScript roll({50});
            ApplyPayload(*spell, *level, caster, target, true);
        }
        EXPECT_EQ(target->kept.size(), c.taken);
        EXPECT_EQ(CountTexts(*level, "Failed!", true), c.failedTexts);
        if (!target->kept.empty())
        {
            EXPECT_EQ(target->sources[0], caster);
            EXPECT_TRUE(target->visualsShown[0]);
            // This means the first effect that takes: in the third case the first one fails and
            // the second carries the spell.
            EXPECT_EQ(target->kept[0]->sourceSpell, spell.get()) << "the first timed effect names the spell";
        }
        if (target->kept.size() == 2)
        {
            EXPECT_EQ(target->kept[1]->sourceSpell, nullptr) << "only the first";
        }
    }
}

TEST_F(SpellTest, PayloadChanceGrowsWithTheSchoolSkillUntruncated)
{
    auto level = Dungeon(kRoom);
    KeepingCharacter* caster = AddKeeping(*level, {});
    caster->stats.skills[kAttackMagic] = 4;
    KeepingCharacter* target = AddKeeping(*level, {8, 0, -8});
    auto spell = MakeSpell(SpellTargetKind::Character, Alignment::Evil);
    auto effect = Effect(EffectTypes::kStrength, 1.0f, 50);
    effect->chanceBonus = 5;
    // The fraction has to be kept: in whole numbers 4 x 10 / 100 is 0, the chance would stay at 70
    // and a roll of 98 would fail.
    effect->chanceBonusPercent = 10;
    spell->AddPayloadEffect(std::move(effect));
    // (50 + 5 x 4) x (1 + 4 x 10 / 100) = 98: a roll of 98 takes, 99 does not.
    for (const auto& [roll, takes] : std::vector<std::pair<int, bool>>{{98, true}, {99, false}})
    {
        SCOPED_TRACE(roll);
        // Only kept is emptied. The other lists keep their entries, and their index 0 belongs to
        // the roll that takes.
        target->kept.clear();
        ScopedRandScript script({roll});
        ApplyPayload(*spell, *level, caster, target, false);
        EXPECT_EQ(target->kept.size(), takes ? 1u : 0u);
        if (takes)
        {
            EXPECT_EQ(target->skills[0], 4);
            EXPECT_FALSE(target->visualsShown[0]);
        }
    }
}

TEST_F(SpellTest, PayloadWithoutACasterDoesNothing)
{
    auto level = Dungeon(kRoom);
    KeepingCharacter* target = AddKeeping(*level, {});
    auto spell = MakeSpell(SpellTargetKind::Character, Alignment::Evil);
    // A chance of 0 would show the failure text if the payload got as far as a roll, so the empty
    // text list proves that it stopped earlier.
    spell->AddPayloadEffect(Effect(EffectTypes::kStrength, 1.0f, 0));
    ScopedRandScript script({7});
    ApplyPayload(*spell, *level, nullptr, target, true);
    EXPECT_TRUE(target->kept.empty());
    EXPECT_TRUE(level->contents.worldTexts.IsEmpty());
    EXPECT_EQ(GameRand(), 7) << "no roll was drawn";
}

TEST_F(SpellTest, OnlyTheHerosDrainOnAnotherTakesTheDamageBonuses)
{
    struct Case
    {
        const char* name;
        bool hero;
        bool selfCast;
        Alignment spellAlignment;
        float value;
        float expected;
    };
    // In the first row magic 50 turns -10 into -15, 10 percent of that rounds up to 2 more, and
    // the flat 2 gives -19. The other rows each break one condition and must keep their value.
    const std::vector<Case> cases = {
        {"hero on another", true, false, Alignment::Evil, -10.0f, -19.0f},
        {"monster", false, false, Alignment::Evil, -10.0f, -10.0f},
        {"hero on himself", true, true, Alignment::Evil, -10.0f, -10.0f},
        {"a heal is not a drain", true, false, Alignment::Evil, 10.0f, 10.0f},
        {"a spell for the good side", true, false, Alignment::Good, -10.0f, -10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto level = Dungeon(kRoom);
        KeepingCharacter* caster = AddKeeping(*level, {}, Alignment::Good);
        // An index of 0 makes the caster the hero. The monster has the same magic and bonuses, so
        // this line alone makes the difference.
        if (c.hero)
            caster->identity.headIndex = 0;
        caster->stats.magic = 50;
        caster->effectState.effectTotals[EffectTypes::kPercentDamageBonus] = 10.0f;
        caster->effectState.effectTotals[EffectTypes::kDamageBonus] = 2.0f;
        KeepingCharacter* target = c.selfCast ? caster : AddKeeping(*level, {8, 0, -8});
        auto spell = MakeSpell(SpellTargetKind::Character, c.spellAlignment);
        spell->AddPayloadEffect(Effect(EffectTypes::kHpRecharge, c.value));
        ScopedRandScript script({0});
        ApplyPayload(*spell, *level, caster, target, true);
        ASSERT_EQ(target->kept.size(), 1u);
        EXPECT_FLOAT_EQ(target->kept[0]->value, c.expected);
        EXPECT_FLOAT_EQ(target->kept[0]->value2, c.expected);
    }
}

TEST(PlayerDamageBonus, ScalesByMagicThenPercentThenFlat)
{
    // -10 x 1.5 = -15; the percent part ceil(1.5) = 2 more; the flat 2.9 counts as 2.
    EXPECT_FLOAT_EQ(PlayerDamageBonus(-10.0f, 50, 10.0f, 2.9f), -19.0f);
    // With no magic and no bonuses the factor is 1 and nothing is added, so the damage comes back
    // unchanged.
    EXPECT_FLOAT_EQ(PlayerDamageBonus(-10.0f, 0, 0.0f, 0.0f), -10.0f);
}

TEST_F(SpellTest, CastPayloadSfxStartsEveryImpactVisualAtThePoint)
{
    auto level = Dungeon(kRoom);
    KeepingCharacter* caster = AddKeeping(*level, {});
    auto spell = MakeSpell(SpellTargetKind::Area, Alignment::Evil);
    spell->AddPayloadSfx(static_cast<int32_t>(SfxMotion::Stationary), "SPELLS/a.mdl", 1.0f, true, 0, 0, false,
                         false);
    spell->AddPayloadSfx(static_cast<int32_t>(SfxMotion::Stationary), "SPELLS/b.mdl", 1.0f, true, 0, 0, false,
                         false);
    CastPayloadSfx(*spell, *level, nullptr, {4, 0, -4});
    EXPECT_EQ(CountInstances(*level), 0) << "nothing without a caster";
    CastPayloadSfx(*spell, *level, caster, {4, 0, -4});
    ASSERT_EQ(CountInstances(*level), 2);
    // Instances are added at the front, so the head is the visual started last, which shows that
    // they start in the template's order.
    const SpellInstance* newest = level->contents.spellInstances.Head()->element;
    EXPECT_EQ(newest->modelPath, "SPELLS/b.mdl");
    EXPECT_EQ(newest->caster, caster);
    EXPECT_EQ(newest->target, nullptr);
    EXPECT_EQ(newest->spell, spell.get());
    EXPECT_EQ(newest->position, (Vec3{4, 0, -4}));
}

TEST_F(SpellTest, CharactersInRadiusIncludesTheRadiusAndIgnoresHeight)
{
    auto level = Dungeon(kRoom);
    // Seen from (8, -8), this one is exactly 5 away and counts. The next is about 4.47 away once
    // its height of 50 is left out, and the one at 13.01 is just too far.
    KeepingCharacter* onEdge = AddKeeping(*level, {13, 0, -8});
    KeepingCharacter* high = AddKeeping(*level, {10, 50, -4});
    KeepingCharacter* dead = AddKeeping(*level, {8, 0, -8});
    dead->ai.aiState = AiStates::kDead;
    AddKeeping(*level, {13.01f, 0, -8});
    // The null entry shows that the search appends to the list and does not clear it.
    std::vector<Character*> found{nullptr};
    level->CharactersInRadius({8, 0, -8}, 5.0f, found);
    // Appended after what the list held, newest character first.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], nullptr);
    EXPECT_EQ(found[1], dead) << "alive or not";
    EXPECT_EQ(found[2], high);
    EXPECT_EQ(found[3], onEdge);
    // This overload returns a list of its own, so the null entry is not in it and 3 are left.
    EXPECT_EQ(static_cast<LevelServices&>(*level).CharactersInRadius({8, 0, -8}, 5.0f).size(), 3u);
}
} // namespace
