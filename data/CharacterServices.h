#pragma once

#include <cstdint>
#include <memory>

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
};
