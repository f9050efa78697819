// The content builder runs on every build, so its modules are timed here: the creatures (rat,
// pets, collision boxes), the hero with pole and fish, and the rings, each written into a fresh
// folder per run, beside the whole sample content for scale.

#include <benchmark/benchmark.h>

#include "tests/support/TempFolder.h"
#include "tools/content/Modules.h"

namespace
{
void BuildModule(benchmark::State& state, content::ContentModule module)
{
    std::size_t files = 0;
    for (auto _ : state)
    {
        TempFolder folder;
        content::ContentTree tree(folder.Path());
        module(tree);
        if (!tree.Ok())
            state.SkipWithError("a module could not write its files");
        files = tree.Names().size();
    }
    state.counters["files"] = static_cast<double>(files);
}
} // namespace

BENCHMARK_CAPTURE(BuildModule, monsters, content::BuildMonsterContent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildModule, hero, content::BuildHeroContent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildModule, rings, content::BuildRingContent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildModule, everything, content::BuildAllContent)->Unit(benchmark::kMillisecond);
