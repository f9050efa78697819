// The level's tile grids on a generated 48 x 48 maze (the large style: twelve rooms, twelve pits, every dead
// end removal pass): the rebuild of the blocked grid against the maze ground, and 1,000 random free
// positions drawn over it. Both are steps of a level entry, whose whole budget (generated, meshed and
// populated) is 50 ms. The level is built without a device or a cache, so only the level's own work counts.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>

#include "data/GameServices.h"
#include "platform/core/Random.h"
#include "tests/support/MazeStyles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLevel.h"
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
} // namespace
