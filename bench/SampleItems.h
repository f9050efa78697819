#pragma once

// The sample item table, written and loaded once per benchmark program, for the item
// benchmarks that make loot or fill merchants and levels from it.

#include "data/GameServices.h"
#include "data/ItemDatabase.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"

#include <memory>

// Items made for a benchmark load nothing: no cache, no models, no sounds.
inline const GameServices& NoBenchServices()
{
    static const GameServices none;
    return none;
}

inline const ItemDatabase& SampleItems()
{
    static TempFolder folder;
    static const std::unique_ptr<ItemDatabase> db = []
    {
        content::ContentTree tree{folder.Path()};
        content::BuildTemplateContent(tree);
        SetProgramDirectoryForTesting(folder.Path());
        auto loaded = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        SetProgramDirectoryForTesting("");
        return loaded;
    }();
    return *db;
}
