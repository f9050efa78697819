#pragma once

#include "platform/core/Math.h"

#include <memory>

class CharacterServices;
class Item;
struct SpellSfx;

// What the game data asks of the running level. The level implements it; the data layer cannot see it, and
// its tests record the calls instead. Later data code adds the calls it names here, one method each, under
// the level's own names.
class LevelServices
{
  public:
    virtual ~LevelServices() = default;

    // Starts a visual effect; the level's spell-effect object copies what it needs of the record.
    // `extraSeconds` is the time an extending effect adds to its duration.
    virtual void AddSpellInstance(const SpellSfx& sfx, CharacterServices* caster, CharacterServices* target,
                                  const Vec3& from, const Vec3& to, float extraSeconds) = 0;

    // Takes an item into the level's item list, lying in the world at the position and settled on the floor;
    // returns it.
    virtual Item* AddItem(std::unique_ptr<Item> item, const Vec3& position) = 0;
};
