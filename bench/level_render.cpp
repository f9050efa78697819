// The level's frame in a generated dungeon of the sample content (the caverns style, seed 1234, depth 2),
// seen by a follow camera above the hero's arrival: the level's update, its render (mesh, projected pass
// off, props, water) and the fog sheet. On the GL device at 1024 x 768 under whatever renderer the display
// gives (the software one under Xvfb), presented each frame; on the null device, where the level's own work
// is all there is; and on the recording device, which also counts the draws and state changes of one frame.
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "data/GameServices.h"
#include "engine/EngineLoaders.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneLighting.h"
#include "platform/core/Paths.h"
#include "tests/support/GlTestDevice.h"
#include "tests/support/NullDevice.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/TempFolder.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/level/Level.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;

class DetectedHardware : public HardwareInfo
{
  public:
    DetectedHardware() { detected = true; }
};

// The sample styles written once per program.
const TempFolder& Content()
{
    static const TempFolder folder;
    static const bool written = []
    {
        content::ContentTree tree(folder.Path());
        content::BuildLevelStyleContent(tree);
        content::BuildLevelArtContent(tree);
        return tree.Ok();
    }();
    (void)written;
    return folder;
}

struct DungeonFrame
{
    explicit DungeonFrame(GraphicsDevice* deviceIn) : device(deviceIn)
    {
        const TempFolder& folder = Content();
        SetProgramDirectoryForTesting(folder.Path());
        settings.SetInt(IntSetting::ScreenWidth, static_cast<int>(kWidth));
        settings.SetInt(IntSetting::ScreenHeight, static_cast<int>(kHeight));
        // The still fog picture: the sample content has no fog video.
        settings.SetInt(IntSetting::AnimatedFog, 0);
        cache.SetEngineResources(&GetEngineLoaders());
        services.device = device;
        services.cache = &cache;
        services.settings = &settings;
        level = std::make_unique<Level>(services, 1, folder.Path() + "TEMPLATES/caverns.dat");
        level->Generate(nullptr, 1234, 2);
        hero = level->ArrivalPosition();
        level->RevealAround(hero);
        level->RefreshExploredDisplay();
        lighting.SetAmbient(1.0f, 1.0f, 1.0f);
        camera.eye = hero + Vec3{0.0f, 70.0f, -70.0f};
        camera.target = hero;
        camera.Update();
    }
    ~DungeonFrame()
    {
        level.reset();
        cache.ClearAll();
        SetProgramDirectoryForTesting("");
    }

    void Frame()
    {
        level->Update(1.0f / 60.0f);
        device->SetTransform(TransformType::World, MatrixIdentity());
        device->SetTransform(TransformType::Projection, camera.projection);
        device->BeginScene();
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        level->Render(hero, &lighting, camera.view, &camera, MatrixIdentity(), nullptr, nullptr);
        level->geometry.dungeonMesh->RenderFog(device, camera.view);
        device->EndScene();
    }

    GraphicsDevice* device;
    DetectedHardware hardware;
    Settings settings{hardware, Content().Path(), Content().Path()};
    RefManager cache{&settings, &hardware, Content().Path()};
    GameServices services;
    SceneLighting lighting{&settings};
    Camera camera{&settings};
    Vec3 hero;
    std::unique_ptr<Level> level;
};

void CountOneFrame(benchmark::State& state)
{
    RecordingDevice* recorder = RecordingDevice::CreateStandalone({}, kWidth, kHeight);
    {
        DungeonFrame frame(recorder);
        frame.Frame();
        recorder->ClearLog();
        frame.Frame();
        size_t draws = 0;
        size_t states = 0;
        for (const std::string& line : recorder->GetLog())
            (line.rfind("Draw", 0) == 0 ? draws : states) += 1;
        state.counters["draws per frame"] = static_cast<double>(draws);
        state.counters["device calls besides draws"] = static_cast<double>(states);
        state.counters["visible patches"] =
            static_cast<double>(frame.level->geometry.dungeonMesh->visiblePatches.size());
        state.counters["props drawn"] = static_cast<double>(frame.level->counters.propsDrawn);
    }
    recorder->Release();
}

void BM_DungeonFrameRecorded(benchmark::State& state)
{
    RecordingDevice* recorder = RecordingDevice::CreateStandalone({}, kWidth, kHeight);
    {
        DungeonFrame frame(recorder);
        for (auto _ : state)
        {
            frame.Frame();
            recorder->ClearLog();
        }
    }
    recorder->Release();
    CountOneFrame(state);
}
BENCHMARK(BM_DungeonFrameRecorded)->Unit(benchmark::kMillisecond);

// The level's own work a frame, on a device that does nothing.
void BM_DungeonFrameNull(benchmark::State& state)
{
    GraphicsDevice* device = NullDevice::CreateStandalone();
    {
        DungeonFrame frame(device);
        for (auto _ : state)
            frame.Frame();
    }
    device->Release();
}
BENCHMARK(BM_DungeonFrameNull)->Unit(benchmark::kMillisecond);

void BM_DungeonFrameGl(benchmark::State& state)
{
    GlTestDevice gl(kWidth, kHeight);
    if (!gl.Ok())
    {
        state.SkipWithError(gl.Failure().c_str());
        return;
    }
    DungeonFrame frame(gl.device);
    for (auto _ : state)
    {
        frame.Frame();
        gl.device->Present();
    }
    state.counters["frames per second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DungeonFrameGl)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
