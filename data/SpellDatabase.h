#pragma once

#include "data/SpellTemplate.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Every spell of the game, read once at start-up from the SPELL blocks of the spell file, in file order, with
// one list per sphere beside it. The database owns the templates; the sphere lists only point into `all`.
// Spell slots, items, traps and monsters name spells, and find them with FindByName. A missing file gives
// empty lists; nothing is reported.
class SpellDatabase
{
  public:
    // `path` is taken relative to the program folder; a name that would reach outside it counts as missing.
    SpellDatabase(GraphicsDevice* device, RefManager* resources, Settings* settings,
                  const ParticleLookup* particles, SoundEmitterList* soundList, const std::string& path);
    ~SpellDatabase();
    SpellDatabase(const SpellDatabase&) = delete;
    SpellDatabase& operator=(const SpellDatabase&) = delete;

    // Appends the file's spells to the lists; the constructor is its only caller.
    void Load(GraphicsDevice* device, RefManager* resources, Settings* settings,
              const ParticleLookup* particles, SoundEmitterList* soundList, const std::string& path);

    // The first spell in file order whose name equals the given one when both are upper-cased; null when
    // none.
    const SpellTemplate* FindByName(const std::string& name) const;

    std::vector<std::unique_ptr<SpellTemplate>> all;
    // Indexed by SpellSphere.
    std::array<std::vector<SpellTemplate*>, kSpellSphereCount> bySphere;

  private:
    // Upper-cased name to the first spell of that name; the linear walk's answer, without the walk.
    std::unordered_map<std::string, SpellTemplate*> byName;
};
