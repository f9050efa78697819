#include "characters/Character.h"

#include <algorithm>
#include <cstdint>

namespace
{
// A pet or hireling of the hero, not a summoned creature: it grows with the hero.
bool IsHeroCompanion(const Character& character)
{
    return character.party.master && character.party.master->IsHero() &&
           character.effectState.summonTimeLeft <= 0.0f;
}
} // namespace

// The effective values: for now what the base holds, until the effect totals count.
int32_t Character::GetStrength() const
{
    return stats.strength;
}

int32_t Character::GetDexterity() const
{
    return stats.dexterity;
}

int32_t Character::GetVitality() const
{
    return stats.vitality;
}

int32_t Character::GetMagic() const
{
    return stats.magic;
}

int32_t Character::GetMaxLife() const
{
    return stats.maxLife;
}

int32_t Character::GetMaxStamina() const
{
    return stats.maxStamina;
}

int32_t Character::GetMaxMana() const
{
    return stats.maxMana;
}

void Character::RecomputeMaxLife()
{
    if (IsHeroCompanion(*this))
        stats.maxLife = (GetVitality() + stats.level) * 4 + 18;
    const float maximum = static_cast<float>(GetMaxLife());
    if (stats.life > maximum)
        stats.life = maximum;
}

int32_t Character::BaseMaxLife()
{
    if (IsHeroCompanion(*this))
        return (stats.vitality + stats.level) * 4 + 18;
    return stats.maxLife;
}

void Character::RecomputeMaxStamina()
{
    stats.maxStamina = stats.level + 2 * GetVitality();
    const float maximum = static_cast<float>(GetMaxStamina());
    if (stats.stamina > maximum)
        stats.stamina = maximum;
}

void Character::RecomputeMaxMana()
{
    stats.maxMana = stats.level + 2 * GetMagic();
    const float maximum = static_cast<float>(GetMaxMana());
    if (stats.mana > maximum)
        stats.mana = maximum;
}

void Character::AddStatistic(int32_t statistic, int32_t amount)
{
    if (!IsHero() || statistic < 0 || statistic >= kStatisticCount)
        return;
    // A long game's gold stays at the top of the range instead of wrapping round.
    int32_t& count = stats.statistics[statistic];
    count =
        static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(count) + amount, INT32_MIN, INT32_MAX));
}
