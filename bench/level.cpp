// The level's tile grids on a generated 48 x 48 maze (the large style: twelve rooms, twelve pits, every dead
// end removal pass): the rebuild of the blocked grid against the maze ground, and 1,000 random free
// positions drawn over it. Both are steps of a level entry, whose whole budget (generated, meshed and
// populated) is 50 ms. The level is built without a device or a cache, so only the level's own work counts.
// Beside them the town's share of an entry: a merchant of every kind with its fresh stock from the sample
// item table, for a hero of level 10.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "SampleItems.h"
#include "characters/CharacterTables.h"
#include "data/GameServices.h"
#include "data/Inventory.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "tests/support/MazeStyles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLevel.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "world/dungeon/LevelCollision.h"

namespace
{
struct LargeLevel
{
    LargeLevel()
    {
        const std::string path =
            folder.Write("TEMPLATES/large.dat",
                         formats::WriteLevelStyle(maze_styles::FullStyle(maze_styles::LargeRanges())).Str());
        level = test_level::Generated(services, path, 1234, 3);
    }
    TempFolder folder;
    GameServices services;
    std::unique_ptr<Level> level;
};

void BM_RebuildBlockedGrid(benchmark::State& state)
{
    LargeLevel large;
    Level& level = *large.level;
    for (auto _ : state)
    {
        level.RebuildBlockedGrid();
        benchmark::DoNotOptimize(level.blockedGrid.data());
    }
    state.counters["tiles"] = static_cast<double>(level.blockedGrid.size());
    state.counters["blocked"] =
        static_cast<double>(std::accumulate(level.blockedGrid.begin(), level.blockedGrid.end(), 0u));
    state.counters["triangles"] = static_cast<double>(level.collision->mesh->GetTriangleCount());
}
BENCHMARK(BM_RebuildBlockedGrid)->Unit(benchmark::kMillisecond);

void BM_ThousandRandomFreePositions(benchmark::State& state)
{
    LargeLevel large;
    Level& level = *large.level;
    GameSrand(7);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(level.FindRandomFreePosition());
}
BENCHMARK(BM_ThousandRandomFreePositions)->Unit(benchmark::kMillisecond);

// The sample templates and names, and a small level standing in for the town: the stock asks the level only
// for its depth, its difficulty and its gem table.
struct TownFolk
{
    TownFolk()
    {
        trader = samples.monsters->FindByName("Smith Harl");
        level = test_level::Dungeon(samples.services, folder.Path(),
                                    {"##########", "#........#", "#........#", "#........#", "##########"});
        level->depth = 0;
        level->BuildSpawnTables(kHeroLevel);
    }
    static constexpr int32_t kHeroLevel = 10;
    TempFolder folder;
    SampleTemplates samples{folder.Path()};
    const MonsterTemplate* trader = nullptr;
    std::unique_ptr<Level> level;
};

void BM_StockEveryMerchantKind(benchmark::State& state)
{
    TownFolk town;
    if (!town.trader)
    {
        state.SkipWithError("the sample content has no smith");
        return;
    }
    GameSrand(19);
    size_t stocked = 0;
    std::vector<Character*> merchants;
    for (auto _ : state)
    {
        for (int32_t kind = 0; kind < MerchantKinds::kCount; ++kind)
            merchants.push_back(
                town.level->CreateMerchant(*town.trader, {12.0f, 0.0f, -12.0f}, kind, TownFolk::kHeroLevel));
        state.PauseTiming();
        for (Character* merchant : merchants)
        {
            stocked += merchant->inventory->Entries().size();
            town.level->DeleteCharacter(merchant);
        }
        merchants.clear();
        state.ResumeTiming();
    }
    state.counters["items per town"] =
        benchmark::Counter(static_cast<double>(stocked), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StockEveryMerchantKind)->Unit(benchmark::kMillisecond);
} // namespace
