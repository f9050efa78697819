// The path finder on a 240 x 240 grid with a quarter of its tiles blocked by the game's seeded generator:
// 1,000 start and goal pairs on free tiles, searched at the monsters' node limit of 150 and at the hero's
// 800, reported as the mean and the 99th percentile of one search against targets of 0.15 ms (mean) at 150
// and 0.5 ms mean, 1 ms 99th percentile at 800.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <vector>

#include "characters/PathGrid.h"
#include "platform/core/Random.h"
#include "tests/support/TileGrids.h"

namespace
{
constexpr int32_t kSide = 240;
constexpr int32_t kPairs = 1000;

struct Pair
{
    float startX, startZ, goalX, goalZ;
};

int32_t RandomTile()
{
    return GameRand() % kSide;
}

// Tile centres of free tiles, drawn after the grid from the same sequence.
std::vector<Pair> DrawPairs(TileGrids& grids)
{
    const auto freeCentre = [&grids](float& x, float& z)
    {
        int32_t tx = 0;
        int32_t ty = 0;
        do
        {
            tx = RandomTile();
            ty = RandomTile();
        } while (grids.Blocked(tx, ty) == 1);
        x = static_cast<float>(tx) + 0.5f;
        z = -(static_cast<float>(ty) + 0.5f);
    };
    std::vector<Pair> pairs(kPairs);
    for (Pair& pair : pairs)
    {
        freeCentre(pair.startX, pair.startZ);
        freeCentre(pair.goalX, pair.goalZ);
    }
    return pairs;
}

void BM_PathFinder(benchmark::State& state)
{
    TileGrids grids = TileGrids::Random(kSide, kSide, 35, 4);
    const std::vector<Pair> pairs = DrawPairs(grids);
    auto grid = grids.MakePathGrid();
    grid->nodeLimit = static_cast<int32_t>(state.range(0));

    std::vector<double> times;
    int64_t found = 0;
    int64_t reached = 0;
    int64_t expansions = 0;
    for (auto _ : state)
        for (const Pair& pair : pairs)
        {
            const auto start = std::chrono::steady_clock::now();
            const bool valid = grid->FindPath(pair.startX, pair.startZ, pair.goalX, pair.goalZ);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            benchmark::DoNotOptimize(valid);
            found += valid ? 1 : 0;
            reached += valid && grid->searchComplete ? 1 : 0;
            expansions += grid->expansions;
        }
    const double searches = static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    state.counters["mean_ms"] = std::accumulate(times.begin(), times.end(), 0.0) / searches;
    state.counters["p99_ms"] = times[static_cast<size_t>(searches * 0.99)];
    state.counters["max_ms"] = times.back();
    state.counters["found_share"] = static_cast<double>(found) / searches;
    state.counters["reached_share"] = static_cast<double>(reached) / searches;
    state.counters["mean_expansions"] = static_cast<double>(expansions) / searches;
}
BENCHMARK(BM_PathFinder)->Arg(150)->Arg(800)->Unit(benchmark::kMillisecond);
} // namespace
