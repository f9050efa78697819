#pragma once

// The arithmetic of a character's numbers. Effective values are single-precision floats, so every rule
// multiplies in float with the percent constant in float. Values come from data files and saves: a
// conversion (TruncateToInt) or a sum out of the 32-bit range stops at its end instead of wrapping.

#include "data/ItemTemplate.h"
#include "data/KeyLines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace character_math
{
inline constexpr float kPercent = 0.01f;
inline constexpr int32_t kResistanceLimit = 100;

inline int32_t Saturate(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

inline void AddTo(int32_t& field, int64_t amount)
{
    field = Saturate(static_cast<int64_t>(field) + amount);
}

// base + ceil(base x percent x 0.01) + trunc(flat): the ceiling of a loss goes toward zero, so a 50 % loss
// on 7 takes 3.
inline int32_t Effective(int32_t base, float percent, float flat)
{
    const float product = static_cast<float>(base) * percent * kPercent;
    return Saturate(static_cast<int64_t>(base) + TruncateToInt(std::ceil(product)) + TruncateToInt(flat));
}
// A resistance in whole percent, never past immunity or double harm.
inline int32_t ClampResistance(float resistance)
{
    return std::clamp(TruncateToInt(resistance), -kResistanceLimit, kResistanceLimit);
}

// The skill that a weapon of the item type trains; anything that is no weapon counts as a sword.
inline int32_t WeaponSkill(int32_t itemType)
{
    switch (static_cast<ItemType>(itemType))
    {
    case ItemType::Club:
        return 1;
    case ItemType::Hammer:
        return 2;
    case ItemType::Axe:
        return 3;
    case ItemType::Spear:
        return 4;
    case ItemType::Staff:
        return 5;
    case ItemType::Polearm:
        return 6;
    case ItemType::Bow:
    case ItemType::Crossbow:
        return 7;
    default:
        return 0;
    }
}

// The damage type a weapon of the item type deals: the blunt ones crush, the long and the shot ones pierce,
// every other blade slashes.
inline int32_t WeaponDamageType(int32_t itemType)
{
    switch (static_cast<ItemType>(itemType))
    {
    case ItemType::Club:
    case ItemType::Hammer:
    case ItemType::Staff:
        return DamageTypes::kCrushing;
    case ItemType::Spear:
    case ItemType::Bow:
    case ItemType::Polearm:
    case ItemType::Crossbow:
        return DamageTypes::kPiercing;
    default:
        return DamageTypes::kSlashing;
    }
}

// How the critical, block and spell-casting skills and dual wielding pay off: 50 - 50 / (skill x rate + 1),
// so every level adds less than the one before and the chance never passes 50.
inline constexpr float kHighestSkillChance = 50.0f;
inline constexpr float kSkillChanceRate = 0.03f;
inline constexpr float kDualWieldRate = 0.05f;
inline float DiminishingChance(int32_t skill, float rate)
{
    return std::min(50.0f - 50.0f / (static_cast<float>(skill) * rate + 1.0f), kHighestSkillChance);
}

// The share of a blow a dual wielder deals: the main hand 0.5 to 1.0, the second 0.75 to 1.0.
inline float HandFactor(int32_t dualSkill, bool mainHand)
{
    const float f = DiminishingChance(dualSkill, kDualWieldRate);
    return mainHand ? 0.5f + f * 0.02f * 0.5f : 0.75f + f * 0.02f * 0.25f;
}
} // namespace character_math
