/*
 * Checks the tooltip of a spell: the click hint, school, costs, duration, effect lines,
 * requirements and description. Most tests build a SpellTemplate with MakeSpell, add effects to it
 * and look at what BuildSpellTooltip returns for the fixture's hero. One test calls
 * SpellEffectLine directly with a skill level, so the arithmetic of single lines can be checked
 * apart from the skill lookup, which the last test covers. The hero's stats are shared by the
 * cases of a loop and are set before the text is built.
 */
#include "ui/TooltipSpell.h"

#include "TooltipFixture.h"
#include "data/CharacterTypes.h"

namespace
{
using namespace bands;

class TooltipSpellTest : public ::testing::Test
{
  protected:
    // The sphere picks the school: 0 is Attack Magic, 1 defense and 2 Charm Magic. The cost is
    // fixed at 5, which the tooltip shows as "Mana Cost : 5".
    std::unique_ptr<SpellTemplate> MakeSpell(int32_t sphere, int32_t target, int32_t alignment,
                                             float castTime)
    {
        auto spell = std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, "Fire Dart", 0, sphere,
                                                     target, alignment, 50.0f, 5, castTime);
        // The description closes the tooltip after a blank line, and its own two lines get no
        // bands.
        spell->description = "Hurls a dart\nof flame.";
        return spell;
    }

    static std::unique_ptr<ItemEffect> Effect(int32_t type, int32_t duration, float value)
    {
        return std::make_unique<ItemEffect>(type, true, Activations::kUsage, duration, value, 0.0f);
    }

    TooltipFixture f;
};

// The whole tooltip in its order. kRefused on the school line is just the band of Attack Magic and
// refuses nothing. On the requirement lines it does mean not met: the hero falls short of level 2
// but has 50 of the 20 Magic asked. Half a second of casting time prints as 1.
TEST_F(TooltipSpellTest, ATooltipNamesWhatAClickDoesTheSchoolTheCostsTheEffectsAndTheRequirements)
{
    f.hero.stats.magic = 50;
    auto spell = MakeSpell(0, 1, static_cast<int32_t>(Alignment::Evil), 0.5f);
    // A drain is a negative recharge. With ranged set, value and value2 are its two ends, and at
    // 50 Magic both grow by half: 10 becomes 15 and 20 becomes 30. The signs are dropped.
    auto drain = Effect(EffectTypes::kHpRecharge, kDurationInstant, -10.0f);
    drain->value2 = -20.0f;
    drain->ranged = true;
    spell->AddEffect(std::move(drain));
    // An effect of no value has no line and no band.
    spell->AddEffect(Effect(EffectTypes::kRemoveEffect, kDurationInstant, 0.0f));
    // A payload effect gets a line but doesn't count towards the duration: this one lasts 20, yet
    // the tooltip still reads "Instant Effect". In an attack spell its +4 is a penalty.
    spell->AddPayloadEffect(Effect(EffectTypes::kStrength, 20, 4.0f));
    spell->AddRequirement(static_cast<int32_t>(RequirementType::Level), 2);
    spell->AddRequirement(static_cast<int32_t>(RequirementType::Magic), 20);

    TooltipFixture::ExpectTip(BuildSpellTooltip(*spell, f.hero, false),
                              "LEFT CLICK TO SET AS ACTIVE SPELL\nSPELL CANNOT BE CAST IN MENU\n"
                              "Fire Dart\nAttack Magic\nTarget : Creature\nCasting Time : 1 seconds\n"
                              "Mana Cost : 5\nInstant Effect\n15-30 HP Drain\n+4 Strength Penalty\n\n"
                              "Requires Level 2\nRequires 20 Magic\n\nHurls a dart\nof flame.",
                              {kNone, kNone, kMagic, kRefused, kNone, kNone, kUse, kMagic, kMagic, kMagic,
                               kNone, kRefused, kMet, kNone});
}

// Of the targets tried here and above, only 0 can be cast from the menu. With castable set the
// hint is a single line; without it, a line for choosing the active spell comes first.
TEST_F(TooltipSpellTest, TheClickHintFollowsTheButtonAndTheTarget)
{
    const struct
    {
        int32_t target;
        bool castable;
        const char* hint;
        std::vector<int> hintBands;
    } cases[] = {
        {0, true, "CLICK TO CAST\n", {kNone}},
        {10, true, "SPELL CANNOT BE CAST IN MENU\n", {kNone}},
        {0, false, "LEFT CLICK TO SET AS ACTIVE SPELL\nRIGHT CLICK TO CAST\n", {kNone, kNone}},
        {2, false, "LEFT CLICK TO SET AS ACTIVE SPELL\nSPELL CANNOT BE CAST IN MENU\n", {kNone, kNone}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hint);
        const TooltipText tip = BuildSpellTooltip(*MakeSpell(1, c.target, 1, 2.0f), f.hero, c.castable);
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the text begins with the hint.
        EXPECT_EQ(tip.text.rfind(c.hint, 0), 0u) << tip.text;
        EXPECT_EQ(std::vector<int>(tip.bands.begin(), tip.bands.begin() + c.hintBands.size()), c.hintBands);
        // The name continues the hint's last line; a defense spell's school has its own band.
        EXPECT_EQ(tip.bands[c.hintBands.size() + 1], kUse);
        EXPECT_NE(tip.text.find("Casting Time : 2 seconds"), std::string::npos);
    }
}

// Only timed effects compete. In the last case 30 beats 12, and the knockback's 90 is ignored. An
// effect that lasts for good gives no number of seconds either, so together with an instant one it
// reads "Instant Effect".
TEST_F(TooltipSpellTest, TheDurationIsTheLongestEffectsLeavingKnockbackAndInstantOnesOut)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> effects; // type, duration
        const char* line;
    } cases[] = {
        {"instant and lasting",
         {{EffectTypes::kHp, kDurationInstant}, {EffectTypes::kMagic, kDurationAlways}},
         "\nInstant Effect\n"},
        {"knockback only",
         {{EffectTypes::kKnockbackEffect, 5}, {EffectTypes::kHp, kDurationInstant}},
         "\nInstant Effect\n"},
        {"timed",
         {{EffectTypes::kHp, 12}, {EffectTypes::kMagic, 30}, {EffectTypes::kKnockbackEffect, 90}},
         "\nDuration : 30 seconds\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto spell = MakeSpell(1, 0, 1, 1.0f);
        for (const auto& [type, duration] : c.effects)
            spell->AddEffect(Effect(type, duration, 3.0f));
        // The line breaks at both ends make this match a whole line and not part of a longer one.
        EXPECT_NE(BuildSpellTooltip(*spell, f.hero, false).text.find(c.line), std::string::npos);
    }
}

TEST_F(TooltipSpellTest, EachEffectLineShowsItsAmountAtTheHerosSkill)
{
    // The defaults describe a plain, certain, instant Strength effect, so each case names only
    // what differs. A chance below 100 puts the percentage in front and moves the plus sign to it.
    struct Case
    {
        const char* line;
        int32_t sphere = 1;
        int32_t alignment = 1;
        int32_t type = EffectTypes::kStrength;
        int32_t duration = kDurationInstant;
        float value = 0.0f;
        float value2 = 0.0f;
        float value3 = 0.0f;
        bool ranged = false;
        int32_t chance = 100;
        float valueBonus = 0.0f;
        float valuePercent = 0.0f;
        int32_t skill = 0;
        int32_t magic = 16;
        bool payload = false;
    };
    // Starts from the defaults, lets the case's lambda change them, and returns the copy that goes
    // into the table.
    const auto make = [](const char* line, auto&& set)
    {
        Case c;
        c.line = line;
        set(c);
        return c;
    };
    // A lasting recharge is shown per second as 120 / 60 = 2, whatever its duration of 10; an
    // instant one shows the full 120.
    const Case cases[] = {
        make("\n+2 HP Recovered per second",
             [](Case& c) { c.type = EffectTypes::kHpRecharge, c.duration = 10, c.value = 120; }),
        make("\n+120 HP Recovered", [](Case& c) { c.type = EffectTypes::kHpRecharge, c.value = 120; }),
        make("\n15-30 HP Drain",
             [](Case& c)
             {
                 // Alignment 2 lets the hero's Magic strengthen the drain, which the default
                 // alignment of 1 in the next case does not.
                 c.type = EffectTypes::kHpRecharge, c.alignment = 2, c.value = -10, c.value2 = -20;
                 c.ranged = true, c.magic = 50;
             }),
        // Against a friend a drain is not strengthened by the hero's Magic.
        make("\n10 HP Drain",
             [](Case& c) { c.type = EffectTypes::kHpRecharge, c.value = -10, c.magic = 50; }),
        make("\n+50% Chance of 5 Strength Bonus", [](Case& c) { c.value = 5, c.chance = 50; }),
        make("\n4 Damage Taken Reduced", [](Case& c) { c.type = EffectTypes::kDamageTaken, c.value = -4; }),
        make("\n+3 Damage Taken Increased", [](Case& c) { c.type = EffectTypes::kDamageTaken, c.value = 3; }),
        // Value 10 + 3 x 2, doubled by a 40 % bonus at skill 3 (1 + trunc(1.2)).
        make("\n+32 Strength Bonus",
             [](Case& c) { c.value = 10, c.valueBonus = 2, c.valuePercent = 40, c.skill = 3; }),
        make("\n+6 Strength Penalty", [](Case& c) { c.sphere = 0, c.value = 6, c.payload = true; }),
        make("\n+6 Strength Bonus", [](Case& c) { c.sphere = 2, c.value = 6, c.payload = true; }),
        make("\nSummon Creature of Level 5 for 30 Seconds",
             [](Case& c) { c.type = EffectTypes::kSummon, c.value = 1, c.value2 = 5, c.value3 = 30; }),
        make("\n25% Chance to Cause Target to Flee if Level is below 7",
             [](Case& c) { c.type = EffectTypes::kFlee, c.value = 7, c.chance = 25; }),
        make("\nOpens Town Portal if Dungeon Level is 2 or above",
             [](Case& c) { c.type = EffectTypes::kOpenPortal, c.value = 2; }),
        make("\nIdentify Item of Identification Level 40 and below",
             [](Case& c) { c.type = EffectTypes::kIdentify, c.value = 40; }),
        make("\nCharm Target of Level 9 and Below",
             [](Case& c) { c.type = EffectTypes::kTurnAlignment, c.value = 9; }),
        make("\nRemove Effect", [](Case& c) { c.type = EffectTypes::kRemoveEffect, c.value = 1; }),
        make("", [](Case& c) { c.type = EffectTypes::kRemoveEffect; }),
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        auto spell = MakeSpell(c.sphere, 0, c.alignment, 1.0f);
        auto effect = Effect(c.type, c.duration, c.value);
        effect->value2 = c.value2;
        effect->value3 = c.value3;
        effect->ranged = c.ranged;
        effect->chanceOfSuccess = c.chance;
        effect->valueBonus = c.valueBonus;
        effect->valueBonusPercent = c.valuePercent;
        f.hero.stats.magic = c.magic;
        // The line brings its own leading break, so an effect with nothing to say returns an empty
        // text and leaves no gap. The skill is passed in, not read from the hero.
        EXPECT_EQ(SpellEffectLine(*spell, *effect, f.hero, c.skill, c.payload), c.line);
    }
}

TEST_F(TooltipSpellTest, TheAmountsFollowTheHerosSkillInTheSpellsSchool)
{
    auto spell = MakeSpell(2, 0, 1, 1.0f);
    auto effect = Effect(EffectTypes::kMagic, 10, 2.0f);
    effect->valueBonus = 1.0f;
    effect->durationBonus = 5;
    // The bonuses have to be set before this, since the move leaves the local pointer empty.
    spell->AddEffect(std::move(effect));
    // Index 14 is the skill for sphere 2. At skill 4 the value becomes 2 + 4 x 1 = 6 and the
    // duration 10 + 4 x 5 = 30.
    f.hero.stats.skills[14] = 4;
    const std::string text = BuildSpellTooltip(*spell, f.hero, false).text;
    EXPECT_NE(text.find("\nCharm Magic\n"), std::string::npos);
    EXPECT_NE(text.find("\nDuration : 30 seconds\n+6 Magic Bonus\n"), std::string::npos) << text;
}
} // namespace
