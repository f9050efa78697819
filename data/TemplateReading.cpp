#include "data/TemplateReading.h"

#include "app/DataFile.h"
#include "app/StringUtils.h"
#include "data/ItemEffect.h"
#include "data/KeyLines.h"
#include "data/SpellSfx.h"

#include <algorithm>

const std::string* FirstValue(const DataBlock& block, const std::string& key, DataReadLog* log)
{
    const DataBlock* line = FindKeyLine(block, key, 1, log);
    return line ? &line->values[0] : nullptr;
}

void ReadIntKey(const DataBlock& block, const std::string& key, DataReadLog* log, int32_t& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = ReadInt(*v);
}

void ReadFloatKey(const DataBlock& block, const std::string& key, DataReadLog* log, float& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = ReadFloat(*v);
}

void ReadFlagKey(const DataBlock& block, const std::string& key, DataReadLog* log, bool& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = ReadFlag(*v);
}

void ReadTextKey(const DataBlock& block, const std::string& key, DataReadLog* log, std::string& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = *v;
}

void ReadPathKey(const DataBlock& block, const std::string& key, DataReadLog* log, std::string& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        if (IsUsableDataPath(key, *v, log))
            field = *v;
}

void ReadKeywordKey(const DataBlock& block, const std::string& key, const std::string_view* table,
                    std::size_t count, DataReadLog* log, int32_t& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        if (const int32_t match = MatchKeyword(*v, table, count); match >= 0)
            field = match;
}

std::vector<std::string> EveryValue(const DataBlock& block, const std::string& key, bool paths,
                                    DataReadLog* log)
{
    std::vector<std::string> values;
    for (const DataBlock* line : KeyLines(block, key, 1, log))
        if (!paths || IsUsableDataPath(key, line->values[0], log))
            values.push_back(line->values[0]);
    return values;
}

void ReadSfxLines(const DataBlock& block, const std::string& key, std::size_t valuesRead, DataReadLog* log,
                  std::vector<std::unique_ptr<SpellSfx>>& out)
{
    for (const DataBlock& child : block.children)
    {
        if (child.name != key)
            continue;
        std::unique_ptr<SpellSfx> sfx = ReadSfxLine(child, log, valuesRead);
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

Vec3 ReadVector(const std::vector<std::string>& values, std::size_t first)
{
    return Vec3(ReadFloat(values[first]), ReadFloat(values[first + 1]), ReadFloat(values[first + 2]));
}

std::string LookupKey(const std::string& name)
{
    return StringToUpper(name);
}
