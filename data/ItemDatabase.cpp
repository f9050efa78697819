#include "data/ItemDatabase.h"

#include "app/DataFile.h"
#include "app/FileUtils.h"
#include "data/ItemEffect.h"
#include "data/KeyLines.h"
#include "data/TemplateReading.h"

ItemDatabase::ItemDatabase(const std::string& path)
{
    // The three passes read the same text, so it is parsed once; that is most of the start-up time.
    const DataFile file(ResolveDataPath(GetExeDirectory(), path));
    for (int32_t variant = 0; variant < kItemVariantCount; ++variant)
        Load(file, path, static_cast<ItemVariant>(variant));
}

ItemDatabase::~ItemDatabase() = default;

void ItemDatabase::File(std::unique_ptr<ItemTemplate> item)
{
    ItemTemplate* filed = item.get();
    all.push_back(std::move(item));
    // The reader only gives types and categories of its tables; code that builds a template out of range
    // still finds it in `all`.
    if (filed->type >= 0 && filed->type < kItemTypeCount)
        byType[filed->type].push_back(filed);
    if (filed->category >= 0 && filed->category < kItemCategoryCount)
        byCategory[filed->category].push_back(filed);
    if (filed->category == static_cast<int32_t>(ItemCategory::Container))
        containers.push_back(filed);
    else if (filed->takeable)
        takeableGoods.push_back(filed);
    byName.try_emplace(LookupKey(filed->name), filed);
    bySingleLineName.try_emplace(LookupKey(filed->singleLineName), filed);
}

void ItemDatabase::Load(const std::string& path, ItemVariant variant)
{
    const DataFile file(ResolveDataPath(GetExeDirectory(), path));
    Load(file, path, variant);
}

void ItemDatabase::Load(const DataFile& file, const std::string& path, ItemVariant variant)
{
    // Every pass reads the same lines; only the first one notes what is wrong with them.
    DataReadLog log(path);
    DataReadLog* notes = variant == ItemVariant::Normal ? &log : nullptr;
    // The top-level ITEM entries in file order, as CountBlocks and FindBlock number them, in one walk.
    for (const DataBlock& entry : file.blocks)
    {
        if (entry.name != "ITEM")
            continue;
        const DataBlock* block = &entry;
        std::unique_ptr<ItemTemplate> item = CreateItemTemplate(*block, variant, notes);
        if (!item)
            continue;
        ItemTemplate& filed = *item;
        File(std::move(item));
        ReadItemBlock(filed, *block, variant, notes);
    }
}

const ItemTemplate* ItemDatabase::FindByName(const std::string& name) const
{
    const auto found = byName.find(LookupKey(name));
    return found == byName.end() ? nullptr : found->second;
}

const ItemTemplate* ItemDatabase::FindBySingleLineName(const std::string& name) const
{
    const auto found = bySingleLineName.find(LookupKey(name));
    return found == bySingleLineName.end() ? nullptr : found->second;
}
