// How long the item database takes to read a full-size item file in its three passes, and what a batch of
// lookups by name costs once it is loaded.
#include "data/ItemDatabase.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
const char* const kTypes[] = {"SWORD", "AXE", "HELMET", "POTION", "RING", "SHIELD", "SCROLL", "BOW"};

// `blocks` ITEM blocks of shipped size: a name, models, numbers, sounds, an icon and an effect each. Weapons
// and armour without a depth limit get two more templates in the later passes.
std::string GenerateItems(int blocks, bool weaponsOnly)
{
    std::string text = "# generated item table\r\n";
    for (int i = 0; i < blocks; ++i)
    {
        const std::string n = std::to_string(i);
        const char* type = weaponsOnly ? "SWORD" : kTypes[i % 8];
        text += "[ITEM]\r\n";
        text += "\t<TYPE>:" + std::string(type) + "\r\n";
        text += "\t<NAME>:Item number " + n + "\r\n";
        text += "\t<MODEL>:ITEMS/item" + n + ".mdl\r\n";
        text += "\t<ANIMATED_MODEL>:ITEMS/item" + n + "_held.mdl\r\n";
        text += "\t<VALUE>:" + std::to_string(10 + i % 900) + "\r\n";
        text += "\t<DAMAGE>:" + std::to_string(i % 7 + 1) + ":" + std::to_string(i % 11 + 8) + "\r\n";
        text += "\t<ARMOR>:" + std::to_string(i % 5) + ":" + std::to_string(i % 9 + 5) + "\r\n";
        text += "\t<SPEED>:Normal\r\n";
        text += "\t<REQUIRES>:STRENGTH:" + std::to_string(i % 40) + "\r\n";
        text += "\t<RARITY>:" + std::to_string(i % 500) + "\r\n";
        text += "\t<MINIMUM_DEPTH>:" + std::to_string(i % 20 + 1) + "\r\n";
        text += "\t<ICON>:ITEMS/item" + n + ".png:ITEMS/item" + n + "_a.png:96:144\r\n";
        text += "\t<ATTACK_SOUND>:SOUNDS/swing1.wav\r\n\t<ATTACK_SOUND>:SOUNDS/swing2.wav\r\n";
        text += "\t<TAKE_SOUND>:SOUNDS/take.wav\r\n\t<DROP_SOUND>:SOUNDS/drop.wav\r\n";
        text += "\t<DESCRIPTION>:A generated item for timing the reader.\r\n";
        text += "\t[EFFECT]\r\n\t\t<TYPE>:STRENGTH\r\n\t\t<ACTIVATION>:PASSIVE\r\n\t\t<VALUE>:3\r\n\t[/"
                "EFFECT]\r\n";
        text += "[/ITEM]\r\n";
    }
    return text;
}

// A folder of its own serves as the program folder, since the database reads names relative to it.
void Folder()
{
    static TempFolder folder;
    static const bool written = []
    {
        folder.Write("mixed.dat", GenerateItems(2000, false));
        folder.Write("swords.dat", GenerateItems(1000, true));
        SetProgramDirectoryForTesting(folder.Path());
        return true;
    }();
    (void)written;
}

void BM_LoadItemFileThreePasses(benchmark::State& state)
{
    Folder();
    size_t templates = 0;
    for (auto _ : state)
    {
        const ItemDatabase db("mixed.dat");
        templates = db.all.size();
        benchmark::DoNotOptimize(templates);
    }
    state.counters["templates"] = static_cast<double>(templates);
}
BENCHMARK(BM_LoadItemFileThreePasses)->Unit(benchmark::kMillisecond);

void BM_FiveHundredLookupsByName(benchmark::State& state)
{
    Folder();
    const ItemDatabase db("swords.dat");
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i)
    {
        const std::string n = std::to_string((i * 7919) % 1000);
        switch (i % 5)
        {
        case 0:
            names.push_back("Item number " + n);
            break;
        case 1:
            names.push_back("ELITE ITEM NUMBER " + n);
            break;
        case 2:
            names.push_back("legendary item number " + n);
            break;
        case 3:
            names.push_back("Item number " + n + "x");
            break; // misses
        default:
            names.push_back("iTEM NUMBER " + n);
            break;
        }
    }
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const std::string& name : names)
            found += db.FindByName(name) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.counters["templates"] = static_cast<double>(db.all.size());
    state.counters["found"] = found;
}
BENCHMARK(BM_FiveHundredLookupsByName)->Unit(benchmark::kMicrosecond);
} // namespace
