// Per-frame cost of the resource cache's update: 500 animated materials and 2 playing videos.

#include "app/Material.h"
#include "app/RefManager.h"
#include "tests/support/NullDevice.h"
#include "tests/support/TestVideo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// state.range(0): how many playing videos (2 for the figure that matters, 0 for the materials alone).
void CacheUpdate500Materials(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / "resource_cache_bench";
    fs::create_directories(dir);
    TestVideoSpec spec;
    spec.width = 128;
    spec.height = 128;
    spec.frames = 30;
    spec.rate = 30;
    for (const char* name : {"water.avi", "lava.avi"})
        if (!WriteTestVideo((dir / name).string(), spec))
        {
            state.SkipWithError("could not write the test videos");
            return;
        }

    NullDevice* device = NullDevice::CreateStandalone();
    {
        RefManager cache(nullptr, nullptr, (dir / "").string());
        for (int i = 0; i < 500; ++i)
        {
            auto* material = FromId<Material>(cache.AddMaterial(device, "", "", "", "", "", true, false));
            material->SetStageFlipbook(0, 4, 4, 0.05f);
            material->SetStageScroll(1, 0.1f, 0.2f);
        }
        if (state.range(0) > 0)
            cache.AddVideoTexture(device, "water.avi", true);
        if (state.range(0) > 1)
            cache.AddVideoTexture(device, "lava.avi", true);

        // At 60 frames a second each video shows a new frame every other update.
        for (auto _ : state)
            cache.Update(1.0f / 60.0f);
        state.SetItemsProcessed(state.iterations());
    }
    device->Release();
    fs::remove_all(dir);
}

// A texture request by name with 500 textures cached (the request finds its entry and
// shares it; the reference is given back so the count stays put), against a hash-map
// lookup of the same names. An iteration is 1,000 requests; ratio = cache request /
// hash-map lookup.
void CachedTextureRequestByName(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / "resource_cache_names_bench";
    fs::create_directories(dir);
    NullDevice* device = NullDevice::CreateStandalone();
    {
        RefManager cache(nullptr, nullptr, (dir / "").string());
        std::vector<std::string> names;
        std::unordered_map<std::string, ResourceId> plain;
        for (int i = 0; i < 500; ++i)
        {
            names.push_back("Textures\\Dungeon\\wall_" + std::to_string(i) + ".png");
            plain.emplace(names.back(), cache.AddTexture(device, names.back(), "", false, false));
        }
        using Clock = std::chrono::steady_clock;
        double cacheSeconds = 0.0;
        double plainSeconds = 0.0;
        size_t next = 0;
        constexpr int kBatch = 1000;
        for (auto _ : state)
        {
            const auto t0 = Clock::now();
            for (int i = 0; i < kBatch; ++i)
            {
                const ResourceId id =
                    cache.AddTexture(device, names[(next + i * 7) % names.size()], "", false, false);
                cache.ReleaseTexture(id);
                benchmark::DoNotOptimize(id);
            }
            const auto t1 = Clock::now();
            for (int i = 0; i < kBatch; ++i)
            {
                const auto found = plain.find(names[(next + i * 7) % names.size()]);
                benchmark::DoNotOptimize(found->second);
            }
            const auto t2 = Clock::now();
            next += 13;
            cacheSeconds += std::chrono::duration<double>(t1 - t0).count();
            plainSeconds += std::chrono::duration<double>(t2 - t1).count();
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        }
        const double requests = static_cast<double>(state.iterations()) * kBatch;
        state.counters["us_per_request"] = cacheSeconds / requests * 1e6;
        state.counters["hash_map_ns"] = plainSeconds / requests * 1e9;
        state.counters["ratio"] = plainSeconds > 0.0 ? cacheSeconds / plainSeconds : 0.0;
    }
    device->Release();
    fs::remove_all(dir);
}

BENCHMARK(CachedTextureRequestByName)->Unit(benchmark::kMicrosecond)->UseManualTime();

BENCHMARK(CacheUpdate500Materials)->ArgName("videos")->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
