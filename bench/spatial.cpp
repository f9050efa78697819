// How much the collision quadtree saves over testing every box, for the level's collision
// queries: 1,000 boxes over a town-sized area, one million random query boxes.
#include "engine/scene/CollisionTree.h"

#include "app/Geometry.h"
#include "app/RandomUtils.h"
#include "platform/core/Random.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
struct Box
{
    Vec3 minimum;
    Vec3 maximum;
};

Box RandomBox(float maxSize)
{
    // Braced initialisers are evaluated left to right, so the random draws keep a fixed order and
    // a seed gives the same boxes with each compiler.
    const Vec3 corner{RandomFloat(0, 1000), RandomFloat(0, 50), RandomFloat(0, 1000)};
    return {corner, corner + Vec3{RandomFloat(0, maxSize), RandomFloat(0, 5), RandomFloat(0, maxSize)}};
}

struct World
{
    std::vector<Box> items;
    std::vector<Box> queries;
    Quadtree tree{{0, 0, 0}, {1000, 60, 1000}, 5.0f};

    World()
    {
        // Seeding comes before the first RandomBox, so items and queries are the same in each run.
        GameSrand(18);
        for (int i = 0; i < 1000; ++i)
            items.push_back(RandomBox(15.0f));
        // The id stored in the tree is the index into items, so a tree query and the brute-force
        // loop report boxes in the same terms.
        for (std::uint32_t i = 0; i < items.size(); ++i)
            tree.Root()->Insert(i, items[i].minimum, items[i].maximum, tree.MinimumSize());
        // Segment and sphere tests ask about small boxes around a character.
        for (int i = 0; i < 4096; ++i)
            queries.push_back(RandomBox(20.0f));
    }
};

const World& TheWorld()
{
    // Built on the first call and then shared by both benchmarks, which call this before their
    // timed loops, so filling the tree is not timed.
    static const World world;
    return world;
}

void QuadtreeQuery(benchmark::State& state)
{
    const World& world = TheWorld();
    std::vector<std::uint32_t> found;
    std::size_t next = 0;
    for (auto _ : state)
    {
        // The mask wraps the index because there are 4096 queries, a power of two: query 4096 is
        // number 0 again.
        const Box& query = world.queries[next++ & 4095];
        // Clearing keeps the capacity, so later queries seldom pay for allocation.
        found.clear();
        world.tree.Root()->Query(query.minimum, query.maximum, true, found);
        benchmark::DoNotOptimize(found.data());
    }
}

void BruteForceQuery(benchmark::State& state)
{
    const World& world = TheWorld();
    std::vector<std::uint32_t> found;
    std::size_t next = 0;
    for (auto _ : state)
    {
        const Box& query = world.queries[next++ & 4095];
        found.clear();
        for (std::uint32_t i = 0; i < world.items.size(); ++i)
            if (BoxesOverlapXZ(query.minimum, query.maximum, world.items[i].minimum, world.items[i].maximum))
                found.push_back(i);
        benchmark::DoNotOptimize(found.data());
    }
}
} // namespace

// Equal iteration counts give both benchmarks the same query sequence: 244 full rounds of 4096 and
// then the first 576.
BENCHMARK(QuadtreeQuery)->Iterations(1000000);
BENCHMARK(BruteForceQuery)->Iterations(1000000);
