#pragma once

// The picture of a timed effect's icon: the records of the effects name no icon of their own, so each effect
// type shows the colour band of the highlights texture ("FONT/highlights.png") of what it touches. One
// table, by effect type.

#include "app/widgets/WidgetQuad.h"
#include "data/EffectTables.h"

#include <cstdint>

// The ten bands: 0 blue, 1 red, 2 green, 3 dark red, 4 gold, 5 teal, 6 violet, 7 grey, 8 orange, 9 white.
inline constexpr int32_t kEffectIconCellCount = 10;

constexpr int32_t EffectIconCellOf(int32_t type)
{
    using namespace EffectTypes;
    switch (type)
    {
    case kStrength:
    case kDexterity:
    case kVitality:
    case kMagic:
    case kPercentStrength:
    case kPercentDexterity:
    case kPercentVitality:
    case kPercentMagic:
        return 2;
    case kHp:
    case kHpRecharge:
    case kPercentHp:
    case kStamina:
    case kStaminaRecharge:
    case kPercentStamina:
        return 5;
    case kMana:
    case kManaRecharge:
    case kPercentMana:
    case kPercentManaStolen:
        return 6;
    case kToHitBonus:
    case kDamageBonus:
    case kKnockback:
    case kPercentAttackSpeed:
    case kPercentToHitBonus:
    case kPercentDamageBonus:
    case kPercentLifeStolen:
    case kPercentDamageReflected:
        return 1;
    case kArmorBonus:
    case kDamageTaken:
    case kPercentArmorBonus:
    case kPercentDamageTaken:
    case kPercentBlockChance:
        return 7;
    case kPercentSpeed:
    case kPercentCastSpeed:
        return 4;
    case kPercentMagicalDrop:
    case kPercentGoldDrop:
    case kPercentItemRequirements:
        return 8;
    case kFlee:
    case kTurnAlignment:
    case kDispel:
    case kDispelEnemy:
    case kRemoveEffect:
        return 3;
    default:
        break;
    }
    if (type >= kSkillSword && type <= kSkillCharmMagic)
        return 0;
    if (type >= kPercentPiercingResistance && type <= kPercentElectricResistance)
        return 7;
    return 9;
}

// Band i of the highlights texture: the full width, rows 0.1 i + 0.04 to 0.1 i + 0.06.
constexpr TextureRect HighlightBand(int32_t band)
{
    const float top = 0.1f * static_cast<float>(band) + 0.04f;
    return {0.0f, top, 1.0f, top + 0.02f};
}

constexpr TextureRect EffectIconCell(int32_t type)
{
    return HighlightBand(EffectIconCellOf(type));
}
