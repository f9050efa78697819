#include "data/SpellDatabase.h"

#include "app/DataFile.h"
#include "app/FileUtils.h"
#include "data/ItemEffect.h"
#include "data/KeyLines.h"
#include "data/TemplateReading.h"

SpellDatabase::SpellDatabase(GraphicsDevice* device, RefManager* resources, Settings* settings,
                             const ParticleLookup* particles, SoundEmitterList* soundList,
                             const std::string& path)
{
    Load(device, resources, settings, particles, soundList, path);
}

SpellDatabase::~SpellDatabase() = default;

void SpellDatabase::Load(GraphicsDevice* device, RefManager* resources, Settings* settings,
                         const ParticleLookup* particles, SoundEmitterList* soundList,
                         const std::string& path)
{
    const DataFile file(ResolveDataPath(GetExeDirectory(), path));
    DataReadLog log(path);
    const SpellReadContext context{device, resources, settings, particles, soundList};
    // The top-level SPELL entries in file order, as CountBlocks and FindBlock number them, in one walk.
    for (const DataBlock& entry : file.blocks)
    {
        if (entry.name != "SPELL")
            continue;
        const DataBlock* block = &entry;
        std::unique_ptr<SpellTemplate> spell = CreateSpellTemplate(*block, context, &log);
        SpellTemplate& filed = *spell;
        all.push_back(std::move(spell));
        // Every sphere the reader can give is in the table; a sphere outside it would only come from code.
        if (filed.sphere >= 0 && filed.sphere < kSpellSphereCount)
            bySphere[filed.sphere].push_back(&filed);
        byName.try_emplace(LookupKey(filed.name), &filed);
        ReadSpellBlock(filed, *block, context, &log);
    }
}

const SpellTemplate* SpellDatabase::FindByName(const std::string& name) const
{
    const auto found = byName.find(LookupKey(name));
    return found == byName.end() ? nullptr : found->second;
}
