#pragma once

#include "data/MonsterTemplate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class DataFile;

// Every creature template of the game, read at start-up from the MONSTER blocks of the monster file in three
// passes (normal, elite, legendary) and grouped into families by their upper-cased FAMILY. The family lists
// own the templates; `allTemplates` points at them in reading order for the level's random picks. A missing
// file gives an empty set; nothing is reported.
class MonsterTemplateSet
{
  public:
    // `path` is taken relative to the program folder; a name that would reach outside it counts as missing.
    // `particles` names breath particles and may be null.
    MonsterTemplateSet(const ParticleLookup* particles, const std::string& path);
    ~MonsterTemplateSet();
    MonsterTemplateSet(const MonsterTemplateSet&) = delete;
    MonsterTemplateSet& operator=(const MonsterTemplateSet&) = delete;

    // One reading pass; the constructor runs the three.
    void Load(const ParticleLookup* particles, const std::string& path, MonsterVariant variant);

    // The first template, family by family in family order and within a family in reading order, whose name
    // equals the given one when both are upper-cased; null when none.
    const MonsterTemplate* FindByName(const std::string& name) const;
    // The index of the family of exactly that name (letter case counts); -1 when none.
    int32_t FindFamily(const std::string& name) const;
    // A new, empty family at the end; it does not look for one of the same name.
    int32_t AddFamily(const std::string& name);

    std::vector<std::vector<std::unique_ptr<MonsterTemplate>>> familyLists;
    std::vector<std::string> familyNames;
    std::vector<MonsterTemplate*> allTemplates;

  private:
    void Load(const DataFile& file, const ParticleLookup* particles, const std::string& path,
              MonsterVariant variant);
    void IndexNames();

    // Upper-cased names to the answer of the family-by-family walk, without the walk.
    std::unordered_map<std::string, MonsterTemplate*> byName;
};
