#pragma once

// The sample item table, written and loaded once per benchmark program, for the item
// benchmarks that make loot or fill merchants and levels from it.

#include "data/GameServices.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"

#include <memory>
#include <string>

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

// The sample item and monster tables and the names, written into the folder and loaded, with a services
// bundle that points at them and at nothing else.
struct SampleTemplates
{
    explicit SampleTemplates(const std::string& folder)
    {
        content::ContentTree tree(folder);
        content::BuildTemplateContent(tree);
        content::BuildTextContent(tree);
        SetProgramDirectoryForTesting(folder);
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        names = std::make_unique<NameGenerator>("NAMES");
        SetProgramDirectoryForTesting("");
        services.itemTemplates = items.get();
        services.monsterTemplates = monsters.get();
        services.names = names.get();
    }

    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<MonsterTemplateSet> monsters;
    std::unique_ptr<NameGenerator> names;
    GameServices services;
};
