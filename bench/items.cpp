// What it costs to make loot: random items built from the sample item table, each given random magic, a
// grade roll and a socket roll, the way a level fills its floors and chests.
#include "SampleItems.h"
#include "app/RandomUtils.h"
#include "data/Item.h"
#include "platform/core/Random.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int kItemsPerBatch = 10000;

void BM_CreateTenThousandRandomItems(benchmark::State& state)
{
    const ItemDatabase& db = SampleItems();
    const int templates = static_cast<int>(db.all.size());
    GameSrand(7);
    std::size_t magical = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kItemsPerBatch; ++i)
        {
            const ItemTemplate& source = *db.all[RandomInt(0, templates - 1)];
            std::unique_ptr<Item> item = Item::CreateFromTemplate(NoBenchServices(), source);
            const int level = RandomInt(1, 100);
            item->AddRandomMagic(level, true, 0);
            item->RollGrade(RandomInt(0, 3));
            item->RollSockets(false);
            magical += item->GetEffectCount(0) > 0;
            benchmark::DoNotOptimize(item->GetValue());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItemsPerBatch);
    state.counters["templates"] = templates;
    state.counters["magical"] = static_cast<double>(magical) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CreateTenThousandRandomItems)->Unit(benchmark::kMillisecond);
} // namespace
