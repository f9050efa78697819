/*
 * Turns the MONSTER blocks of the monster file into templates, one pass per variant. Each pass
 * appends to the same family lists and to allTemplates, then rebuilds the name index, so lookups
 * by name work after every pass. The family lists hold the owning pointers; the other two hold
 * plain ones, which stay valid when a list grows because only the owning pointers move, not the
 * templates.
 */
#include "data/MonsterTemplateSet.h"

#include "app/DataFile.h"
#include "app/FileUtils.h"
#include "data/Attack.h"
#include "data/ItemEffect.h"
#include "data/KeyLines.h"
#include "data/TemplateReading.h"

MonsterTemplateSet::MonsterTemplateSet(const ParticleLookup* particles, const std::string& path)
{
    // The three passes read the same text, so it is parsed once.
    const DataFile file(ResolveDataPath(GetExeDirectory(), path));
    for (int32_t variant = 0; variant < kMonsterVariantCount; ++variant)
        Load(file, particles, path, static_cast<MonsterVariant>(variant));
}

MonsterTemplateSet::~MonsterTemplateSet() = default;

void MonsterTemplateSet::Load(const ParticleLookup* particles, const std::string& path,
                              MonsterVariant variant)
{
    const DataFile file(ResolveDataPath(GetExeDirectory(), path));
    Load(file, particles, path, variant);
}

void MonsterTemplateSet::Load(const DataFile& file, const ParticleLookup* particles, const std::string& path,
                              MonsterVariant variant)
{
    // Every pass reads the same lines; only the first one notes what is wrong with them.
    DataReadLog log(path);
    DataReadLog* notes = variant == MonsterVariant::Normal ? &log : nullptr;
    // The top-level MONSTER entries in file order, as CountBlocks and FindBlock number them, in one walk.
    for (const DataBlock& block : file.blocks)
    {
        if (block.name != "MONSTER")
            continue;
        std::unique_ptr<MonsterTemplate> monster = ReadMonsterBlock(block, variant, particles, notes);
        if (!monster)
            continue;
        int32_t family = FindFamily(monster->family);
        if (family < 0)
            family = AddFamily(monster->family);
        // The plain pointer has to be taken first: the move in the next statement leaves `monster`
        // null.
        allTemplates.push_back(monster.get());
        familyLists[family].push_back(std::move(monster));
    }
    IndexNames();
}

void MonsterTemplateSet::IndexNames()
{
    // Started afresh because a later pass can add a name to an early family that so far stood only
    // in a later one; the early one must then win. try_emplace keeps the first template met.
    byName.clear();
    for (const auto& list : familyLists)
        for (const std::unique_ptr<MonsterTemplate>& monster : list)
            byName.try_emplace(LookupKey(monster->name), monster.get());
}

const MonsterTemplate* MonsterTemplateSet::FindByName(const std::string& name) const
{
    const auto found = byName.find(LookupKey(name));
    return found == byName.end() ? nullptr : found->second;
}

int32_t MonsterTemplateSet::FindFamily(const std::string& name) const
{
    for (std::size_t i = 0; i < familyNames.size(); ++i)
        if (familyNames[i] == name)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t MonsterTemplateSet::AddFamily(const std::string& name)
{
    // Both vectors grow together, as a family's index serves both: with three families present,
    // the new one gets index 3.
    familyNames.push_back(name);
    familyLists.emplace_back();
    return static_cast<int32_t>(familyNames.size()) - 1;
}
