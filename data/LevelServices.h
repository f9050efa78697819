#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CharacterServices;
class Item;
class MonsterTemplate;
class MonsterTemplateSet;
class SpellDatabase;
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
    // Creates a gold pile of the amount at the position and links it into the level; returns it.
    virtual Item* CreateGold(int32_t amount, const Vec3& position) = 0;

    // The occupancy grid: add or subtract 1 in the count of the cell under the position; ignored outside.
    virtual float GetCellSize() const = 0;
    // The world box (x and z) that the occupancy grid covers; positions outside it are ignored.
    virtual void GetGridBounds(Vec3& minimum, Vec3& maximum) const = 0;
    virtual void AddOccupant(const Vec3& position) = 0;
    virtual void RemoveOccupant(const Vec3& position) = 0;

    // The nearest hit of the segment against the level; hitCode is the HitTags tag of what it met.
    virtual bool Raycast(const Vec3& start, const Vec3& end, Vec3& hitPoint, Vec3& normal,
                         int32_t& hitCode) = 0;
    virtual float FloorHeightAt(float x, float z) = 0;
    // A random walkable, unoccupied cell position.
    virtual Vec3 FindRandomFreePosition() = 0;
    // A random free position within the radius of the point.
    virtual Vec3 FindFreePositionNear(const Vec3& point, float radius) = 0;
    // A random point of an unblocked cell in the square of half-size radius; the point itself when none.
    virtual Vec3 RandomOpenPointNear(const Vec3& point, float radius) = 0;

    // A rising floating text.
    virtual void AddWorldText(const std::string& text, const Vec3& position) = 0;
    virtual std::vector<CharacterServices*> CharactersInRadius(const Vec3& point, float radius) = 0;
    // The first breakable, not yet opened item within the horizontal cone and distance, or null.
    virtual Item* FindBreakableInView(const Matrix& world, float coneDegrees, float distance) = 0;
    // A new character of the template in the level, or null.
    virtual CharacterServices* CreateCharacter(const MonsterTemplate& source, const Vec3& position) = 0;
    virtual const MonsterTemplateSet* GetMonsterTemplates() const = 0;
    virtual const SpellDatabase* GetSpellDatabase() const = 0;
    virtual int32_t GetDepth() const = 0;
};
