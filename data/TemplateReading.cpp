/*
 * Holds the steps the template readers share: filtering visual effects by usable model name,
 * scaling rarities and forming lookup keys.
 */
#include "data/TemplateReading.h"

#include "app/DataFile.h"
#include "app/StringUtils.h"
#include "data/ItemEffect.h"
#include "data/KeyLines.h"
#include "data/SpellSfx.h"

#include <algorithm>

void ReadSfxLines(const DataBlock& block, const std::string& key, std::size_t valuesRead, DataReadLog* log,
                  std::vector<std::unique_ptr<SpellSfx>>& out)
{
    for (const DataBlock& child : block.children)
    {
        if (child.name != key)
            continue;
        std::unique_ptr<SpellSfx> sfx = ReadSfxLine(child, log, valuesRead);
        // The null test comes first because a line that is too short gives no record to take a
        // model from.
        if (sfx && IsUsableDataPath(key, sfx->model, log))
            out.push_back(std::move(sfx));
    }
}

void DropUnsafeSfx(std::vector<std::unique_ptr<ItemEffect>>& effects, DataReadLog* log)
{
    for (const std::unique_ptr<ItemEffect>& effect : effects)
    {
        auto& list = effect->visualEffects;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [log](const std::unique_ptr<SpellSfx>& sfx)
                                  { return !IsUsableDataPath("SFX", sfx->model, log); }),
                   list.end());
    }
}

int32_t ScaledRarity(int32_t rarity, float factor)
{
    if (rarity >= kRarityNeverRandom)
        return rarity;
    // A rarity of 600 at factor 2.0 would reach 1200 and is held to 999, so scaling cannot push a
    // template into the range that is never picked at random.
    return std::min(ScaleInt(rarity, factor), kRarityHighest);
}

std::string LookupKey(const std::string& name)
{
    return StringToUpper(name);
}
