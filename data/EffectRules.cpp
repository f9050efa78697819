/*
 * Works out how strong, how likely and how long an effect is at a given level, and when it ends. A
 * spell or strike first tests its effects against a roll, then hands the target a fresh copy of
 * each one that takes hold, so the originals stay unscaled for the next use. The timer functions
 * work on the duration and elapsed time that the running copy carries.
 */
#include "data/EffectRules.h"

#include "app/RandomUtils.h"
#include "app/StringUtils.h"
#include "data/CharacterServices.h"
#include "data/ItemEffect.h"
#include "data/LevelServices.h"

#include <climits>
#include <cmath>

namespace
{
// Value 10, bonus 2 and percent 10 at level 5 give (10 + 10) x 1.5 = 30: the percent part
// multiplies the level bonus too.
float Scaled(float value, float bonus, float percent, int level)
{
    return (value + bonus * static_cast<float>(level)) * (1.0f + static_cast<float>(level) * percent * 0.01f);
}

int32_t ClampToInt(double value)
{
    // Written as a negation so that NaN, which fails every comparison, ends here and never reaches
    // the cast, where it would be undefined.
    if (!(value > static_cast<double>(INT_MIN)))
        return INT_MIN;
    if (value > static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int32_t>(value);
}

bool IsSpecialDuration(int32_t duration)
{
    return duration == kDurationInstant || duration == kDurationAlways;
}
} // namespace

// Chance 50, bonus 1 and percent 3 at level 5 give 55 x 1.15 = 63.25.
double EffectChanceAtLevel(const ItemEffect& effect, int level)
{
    const double l = level;
    return (effect.chanceOfSuccess + effect.chanceBonus * l) * (1.0 + l * effect.chanceBonusPercent / 100.0);
}

bool EffectTakesHold(double chance, int roll)
{
    return static_cast<double>(roll) <= chance;
}

int DrawEffectRoll()
{
    return RandomInt(0, kEffectRollMax);
}

// Overwrites the base fields in place and leaves the bonuses set, so it may run only once on a
// copy: a second call would scale the scaled values again.
void ApplyEffectLevel(ItemEffect& effect, int level, CharacterServices* source)
{
    effect.value = Scaled(effect.value, effect.valueBonus, effect.valueBonusPercent, level);
    effect.value2 = Scaled(effect.value2, effect.value2Bonus, effect.value2BonusPercent, level);
    effect.value3 = Scaled(effect.value3, effect.value3Bonus, effect.value3BonusPercent, level);
    if (!IsSpecialDuration(effect.duration))
    {
        // In doubles: a hand-edited file's huge bonus saturates instead of overflowing.
        const double l = level;
        // Base 10, no bonus and percent 5 at level 3 give 10 + trunc(1.5) = 11.
        const double duration = effect.duration + effect.durationBonus * l;
        const double gained = std::trunc(duration * l * effect.durationBonusPercent / 100.0);
        effect.duration = ClampToInt(duration + gained);
    }
    // Rolls are whole numbers, so the whole part of the chance decides exactly as the chance itself.
    effect.chanceOfSuccess = ClampToInt(std::floor(EffectChanceAtLevel(effect, level)));
    effect.source = source;
}

void StartEffectVisuals(const ItemEffect& effect, int level, LevelServices& levelServices,
                        CharacterServices* caster, CharacterServices* target, const Vec3& from,
                        const Vec3& to)
{
    const float extra = static_cast<float>(level) * effect.visualDurationBonus;
    for (const std::unique_ptr<SpellSfx>& sfx : effect.visualEffects)
        levelServices.AddSpellInstance(*sfx, caster, target, from, to, extra);
}

int ApplySpellEffects(LevelServices& levelServices, const std::vector<std::unique_ptr<ItemEffect>>& effects,
                      int level, CharacterServices& target, CharacterServices* caster)
{
    // On a roll of 60, an effect with chance 80 lands and one with chance 50 does not.
    const int roll = DrawEffectRoll();
    int taken = 0;
    for (const std::unique_ptr<ItemEffect>& effect : effects)
    {
        if (!EffectTakesHold(EffectChanceAtLevel(*effect, level), roll))
            continue;
        target.ApplyEffect(levelServices, std::make_unique<ItemEffect>(*effect), level, caster, true);
        ++taken;
    }
    return taken;
}

int ApplyStrikeEffects(LevelServices& levelServices, const std::vector<const ItemEffect*>& effects, int level,
                       CharacterServices& target, CharacterServices* attacker)
{
    int taken = 0;
    for (const ItemEffect* effect : effects)
    {
        // Skipped before the draw, so these entries use up no random number.
        if (!effect || effect->type == EffectTypes::kKnockback)
            continue;
        if (!EffectTakesHold(effect->chanceOfSuccess, DrawEffectRoll()))
            continue;
        target.ApplyEffect(levelServices, std::make_unique<ItemEffect>(*effect), level, attacker, true);
        ++taken;
    }
    return taken;
}

void AdvanceEffectTimer(ItemEffect& effect, float seconds)
{
    if (effect.duration != kDurationAlways)
        effect.elapsed += seconds;
}

bool IsEffectExpired(const ItemEffect& effect)
{
    // Must come before the comparison below: the always duration is negative, so an elapsed time
    // of 0 would already count as expired.
    if (effect.duration == kDurationAlways)
        return false;
    if (effect.duration == kDurationInstant)
        return true;
    return effect.elapsed >= static_cast<float>(effect.duration);
}

bool EndIfDisplacedBy(ItemEffect& running, const ItemEffect& incoming)
{
    if (!incoming.exclusive || running.activation != Activations::kUsage ||
        IsSpecialDuration(running.duration))
        return false;
    if (running.name.empty() || incoming.name.empty() || running.type == EffectTypes::kRemoveEffect ||
        incoming.type == EffectTypes::kRemoveEffect)
        return false;
    if (StringToUpper(running.name) != StringToUpper(incoming.name))
        return false;
    // Enough for IsEffectExpired whatever has already run: 3 of 10 seconds becomes 13.
    running.elapsed += static_cast<float>(running.duration);
    return true;
}
