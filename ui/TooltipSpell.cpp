/*
 * Composes a spell's tooltip from top to bottom, handing the tip one piece of text at a time with
 * its colour bands. BuildSpellTooltip looks up the hero's skill in the spell's school once and
 * uses it for the duration and the effect lines. SpellEffectLine words one effect, relying on
 * helpers that scale amounts, durations and chances by that skill, each with its own rounding.
 * Every piece after the name begins with its own line break.
 */
#include "ui/TooltipSpell.h"

#include "characters/Character.h"
#include "data/CharacterTypes.h"
#include "data/EffectTables.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "data/SpellTemplate.h"
#include "world/level/SpellPayload.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// A spell of these targets needs a creature or a place in the world, so the book cannot cast it.
bool NeedsWorldTarget(const SpellTemplate& spell)
{
    return spell.target == static_cast<int32_t>(SpellTargetKind::Character) ||
           spell.target == static_cast<int32_t>(SpellTargetKind::Area) ||
           spell.target == static_cast<int32_t>(SpellTargetKind::Projectile);
}

int SchoolBand(int32_t sphere)
{
    // Numbers outside the table get the Charm colour, matching the fallback name in SchoolName.
    switch (sphere)
    {
    case static_cast<int32_t>(SpellSphere::Attack):
        return TooltipBands::kRefused;
    case static_cast<int32_t>(SpellSphere::Defense):
        return TooltipBands::kUse;
    default:
        return TooltipBands::kMet;
    }
}

std::string_view SchoolName(int32_t sphere)
{
    const std::string_view name = DisplayName(kSpellSpheres, sphere);
    return name.empty() ? kSpellSpheres[static_cast<int>(SpellSphere::Charm)].displayName : name;
}

// A value at the skill: trunc(value + k x bonus) x (1 + trunc(k x percent / 100)), in floats as the game
// counts it.
float AmountAt(float value, float bonus, float percent, float skill)
{
    // A bonus percent counts in whole multiples, so it does nothing until skill x percent reaches
    // 100. With value 10, bonus 1.5 and percent 25, skill 3 gives trunc(14.5) x 1 = 14, and skill
    // 5 gives trunc(17.5) x 2 = 34.
    return std::trunc(value + skill * bonus) * (1.0f + std::trunc(skill * percent / 100.0f));
}

// The effect's seconds at the skill; 0 for an instant or lasting effect, which no bonus turns into a timed
// one (the effect itself keeps its word too).
int32_t DurationAt(const ItemEffect& effect, int32_t skill)
{
    if (effect.duration < 0)
        return 0;
    // The percentage applies after the flat bonus: 10 seconds with bonus 2 and percent 10 at skill
    // 5 give a base of 20, then 20 + 20 x 50 / 100 = 30. The 64-bit sums are clamped at the end.
    const int64_t base =
        static_cast<int64_t>(effect.duration) + static_cast<int64_t>(skill) * effect.durationBonus;
    const int64_t d = base + base * effect.durationBonusPercent * skill / 100;
    return d < 0 ? 0 : ClampedInt(d);
}

int32_t ChanceAt(const ItemEffect& effect, int32_t skill)
{
    // The percentage multiplies the chance instead of adding points: chance 20, bonus 2 and
    // percent 10 at skill 10 give 40 x 2 = 80.
    const int64_t base =
        static_cast<int64_t>(effect.chanceOfSuccess) + static_cast<int64_t>(skill) * effect.chanceBonus;
    return ClampedInt(base * (1 + static_cast<int64_t>(skill) * effect.chanceBonusPercent / 100));
}

std::string Number(int64_t n)
{
    return std::to_string(n);
}
} // namespace

std::string SpellEffectLine(const SpellTemplate& spell, const ItemEffect& effect, const Character& hero,
                            int32_t skill, bool payload)
{
    const int32_t type = effect.type;
    // The unscaled values are tested, so an effect with nothing but a third value or skill bonuses
    // gets no line.
    if ((effect.value == 0.0f && effect.value2 == 0.0f) || !IsEffectTypeInRange(type))
        return {};
    const auto k = static_cast<float>(skill);
    float first = AmountAt(effect.value, effect.valueBonus, effect.valueBonusPercent, k);
    float second = AmountAt(effect.value2, effect.value2Bonus, effect.value2BonusPercent, k);
    const float third = AmountAt(effect.value3, effect.value3Bonus, effect.value3BonusPercent, k);
    // The hero's own drain of others' life grows with his Magic and his damage bonuses, as it does when cast.
    if (type == EffectTypes::kHpRecharge && effect.value < 0.0f &&
        spell.targetAlignment == static_cast<int32_t>(Alignment::Evil))
    {
        // Both ends are boosted before they become integers, so sign and range below use the
        // boosted figures; the third value is left alone.
        const int32_t magic = hero.GetMagic();
        const float percent = hero.GetEffectTotal(EffectTypes::kPercentDamageBonus);
        const float flat = hero.GetEffectTotal(EffectTypes::kDamageBonus);
        first = std::trunc(PlayerDamageBonus(first, magic, percent, flat));
        second = std::trunc(PlayerDamageBonus(second, magic, percent, flat));
    }
    const int32_t a1 = SaturatedInt(first), a2 = SaturatedInt(second), a3 = SaturatedInt(third);
    const bool chanced = effect.chanceOfSuccess != 100;
    const std::string chance = Number(ChanceAt(effect, skill));

    if (!IsNumericEffect(type))
    {
        std::string line = "\n";
        if (chanced)
            line += chance + "% Chance to ";
        line += EffectName(type, true);
        // A summon shows its second and third values, the other worded cases their first.
        switch (type)
        {
        case EffectTypes::kFlee:
            return line + " if Level is below " + Number(a1);
        case EffectTypes::kDiscover:
        case EffectTypes::kOpenPortal:
            return line + " if Dungeon Level is " + Number(a1) + " or above";
        case EffectTypes::kIdentify:
            return line + " of Identification Level " + Number(a1) + " and below";
        case EffectTypes::kTurnAlignment:
            return line + " of Level " + Number(a1) + " and Below";
        case EffectTypes::kSummon:
            return line + " of Level " + Number(a2) + " for " + Number(a3) + " Seconds";
        default:
            return line;
        }
    }

    // A negative amount prints without a sign, so -30 reads as 30 and the name from EffectName has
    // to tell gain from loss.
    std::string line = a1 > 0 ? "\n+" : "\n";
    if (chanced)
        line += chance + "% Chance of ";
    // Widening comes first because the lowest 32-bit integer has no positive counterpart in 32
    // bits.
    int64_t x1 = std::abs(static_cast<int64_t>(a1));
    int64_t x2 = std::abs(static_cast<int64_t>(a2));
    // With no duration at this skill the full amount stands; otherwise 150 becomes 2 per second,
    // the remainder dropped.
    const bool perSecond = IsPerSecondEffect(type) && DurationAt(effect, skill) != 0;
    if (perSecond)
    {
        x1 /= 60;
        x2 /= 60;
    }
    // Absolute values can swap the ends: -30 to -10 became 30 and 10, so they are sorted to print
    // 10-30.
    line += effect.ranged ? Number(std::min(x1, x2)) + "-" + Number(std::max(x1, x2)) : Number(x1);
    const bool bonus = payload ? spell.sphere != static_cast<int32_t>(SpellSphere::Attack)
                               : IsEffectGain(type, static_cast<float>(a1));
    line += " " + std::string(EffectName(type, bonus));
    if (perSecond)
        line += " per second";
    return line;
}

TooltipText BuildSpellTooltip(const SpellTemplate& spell, Character& hero, bool castable)
{
    TooltipText tip;
    // When this is not empty, the notice replaces the cast hint in both branches below.
    const std::string cast = NeedsWorldTarget(spell) ? "SPELL CANNOT BE CAST IN MENU\n" : "";
    if (castable)
        tip.Add(cast.empty() ? "CLICK TO CAST\n" : cast, {TooltipBands::kNone});
    else
        tip.Add("LEFT CLICK TO SET AS ACTIVE SPELL\n" +
                    (cast.empty() ? std::string("RIGHT CLICK TO CAST\n") : cast),
                {TooltipBands::kNone, TooltipBands::kNone});
    tip.Add(spell.name, {TooltipBands::kMagic});
    tip.Add("\n" + std::string(SchoolName(spell.sphere)), {SchoolBand(spell.sphere)});
    tip.Add("\nTarget : " + std::string(DisplayName(kSpellTargetKinds, spell.target)), {TooltipBands::kNone});
    tip.Add("\nCasting Time : " + Number(SaturatedInt(std::ceil(spell.castTime))) + " seconds",
            {TooltipBands::kNone});
    tip.Add("\nMana Cost : " + Number(spell.mana), {TooltipBands::kUse});

    const int32_t skill = SchoolSkill(spell, hero);
    // The longest of the spell's own effects is shown, so 10 and 30 seconds give 30; knockback and
    // payload effects do not count.
    int32_t longest = 0;
    for (const std::unique_ptr<ItemEffect>& effect : spell.effects)
        if (effect->type != EffectTypes::kKnockbackEffect)
            longest = std::max(longest, DurationAt(*effect, skill));
    tip.Add(longest == 0 ? "\nInstant Effect" : "\nDuration : " + Number(longest) + " seconds",
            {TooltipBands::kMagic});
    for (const bool payload : {false, true})
        for (const std::unique_ptr<ItemEffect>& effect : payload ? spell.payloadEffects : spell.effects)
        {
            const std::string line = SpellEffectLine(spell, *effect, hero, skill, payload);
            if (!line.empty())
                tip.Add(line, {TooltipBands::kMagic});
        }
    tip.Add("\n", {TooltipBands::kNone});

    // The two lists run in parallel, and stopping at the shorter keeps the index valid in both.
    const std::size_t requirements = std::min(spell.requirementTypes.size(), spell.requirementValues.size());
    for (std::size_t i = 0; i < requirements; ++i)
    {
        const int32_t type = spell.requirementTypes[i];
        const int32_t value = spell.requirementValues[i];
        const std::string name(DisplayName(kRequirementTypes, type));
        const std::string line = type == static_cast<int32_t>(RequirementType::Level)
                                     ? "\nRequires " + name + " " + Number(value)
                                     : "\nRequires " + Number(value) + " " + name;
        tip.Add(line,
                {hero.MeetsRequirement(type, value, false) ? TooltipBands::kMet : TooltipBands::kRefused});
    }
    tip.Add("\n\n" + spell.description, {TooltipBands::kNone});
    return tip;
}
