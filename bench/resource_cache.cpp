// Per-frame cost of the resource cache's update: 500 animated materials and 2 playing videos.

#include "app/Material.h"
#include "app/RefManager.h"
#include "tests/support/NullDevice.h"
#include "tests/support/TestVideo.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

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

BENCHMARK(CacheUpdate500Materials)->ArgName("videos")->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
