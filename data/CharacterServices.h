#pragma once

#include "data/CharacterTypes.h"
#include "data/PlayStatistics.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>

class Item;
class ItemEffect;
class LevelServices;

// What the game data asks of a character. The character classes implement it; the data layer cannot see
// them, and its tests record the calls instead. Later data code (items, spells, monsters) adds the calls it
// names here, one method each, under the character's own names.
class CharacterServices
{
  public:
    virtual ~CharacterServices() = default;

    // The character's own ApplyEffect, and the one way an effect reaches a character from the game data
    // too: item use, traps, spells and strikes all hand it a copy they made, which the character owns from
    // then on and scales to the skill level (ApplyEffectLevel). `source` is the character it comes from, or
    // null (item use, traps); with `showVisuals` its spell visuals start on the character. Answers the kept
    // effect.
    virtual ItemEffect* ApplyEffect(LevelServices& level, std::unique_ptr<ItemEffect> effect, int32_t skill,
                                    CharacterServices* source, bool showVisuals) = 0;

    // Whether the character's quantity of that RequirementType is at least the amount. With `reduce` the
    // amount is first lowered by the character's reduced-requirement effects: items pass it, spells never.
    virtual bool MeetsRequirement(int32_t kind, int32_t amount, bool reduce) = 0;

    // Where the character stands in the world.
    virtual Vec3 GetPosition() const = 0;
    // The first free slot of that school's row of spell slots, or -1.
    virtual int32_t FindFreeSpellSlot(int32_t school) = 0;
    virtual bool KnowsSpellNamed(const std::string& name) = 0;

    // A merchant's backpack fills row by row and has no usable belt.
    virtual bool IsMerchant() const = 0;
    // The item of the character's current attack, or null.
    virtual const Item* GetAttackItem() const = 0;
    // Adds to one of the hero's play statistics; nothing for anyone else.
    virtual void AddStatistic(int32_t statistic, int32_t amount) = 0;
    // Drops the current attack, its weapon and its timer.
    virtual void CancelAttack() = 0;
    // Notice that the character took an item (master, quests, tips).
    virtual void OnItemPickedUp(Item& item, LevelServices& level) = 0;
    // False while dying or dead.
    virtual bool IsAlive() const = 0;
    // The side in effect: neutral, good or evil.
    virtual Alignment GetAlignment() const = 0;
    // The shield block roll.
    virtual bool RollBlock() = 0;
    // Raises a freshly created monster to a level depth; answers the life it gained.
    virtual int32_t ScaleStatsToLevel(int32_t depth) = 0;
};
