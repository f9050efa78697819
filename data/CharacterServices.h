#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>

class ItemEffect;

// What the game data asks of a character. The character classes implement it; the data layer cannot see
// them, and its tests record the calls instead. Later data code (items, spells, monsters) adds the calls it
// names here, one method each, under the character's own names.
class CharacterServices
{
  public:
    virtual ~CharacterServices() = default;

    // Puts a copy of an effect, already made by the caller, on the character, which owns it from then on and
    // scales it to `level` (ApplyEffectLevel). `source` is the character it comes from, or null (item use,
    // traps).
    virtual void TakeEffect(int level, std::unique_ptr<ItemEffect> effect, CharacterServices* source) = 0;

    // Whether the character's quantity of that `RequirementType` is at least the amount. With `reduce` the
    // amount is first lowered by the character's reduced-requirement effects: items pass it, spells never.
    virtual bool MeetsRequirement(int32_t kind, int32_t amount, bool reduce) = 0;

    // Where the character stands in the world.
    virtual Vec3 GetPosition() const = 0;
    // The first free slot of that school's row of spell slots, or -1.
    virtual int32_t FindFreeSpellSlot(int32_t school) = 0;
    virtual bool KnowsSpellNamed(const std::string& name) = 0;
};
