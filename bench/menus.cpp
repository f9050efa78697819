// The menus' frame on the GL device at 1024 x 768, under whatever renderer the display gives (the software
// one under Xvfb): the blur amount, the backdrop's step (the previews, the camera along its path, the glows
// and sounds), its shadow and blur passes, the backdrop with the hero and pet previews, and the swap, over
// the sample content with the settings a first start picks on this card; with motion blur and projected
// shadows each on and off, beside a plain clear-and-swap frame on the same device. The target is 60 frames
// a second with both on.
//
// Counters of one frame: draws, primitives and state changes (what reached the GL device); frames a second;
// and the processor time of every thread a frame, the software renderer's own included (steadier than the
// wall time on a shared machine). With --pass-shares, each pass's time and share of the frame as well.
#include "FrameBench.h"
#include "FrameTiming.h"
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundManager.h"
#include "engine/EngineLoaders.h"
#include "frontend/FrontEndBackdrop.h"
#include "platform/core/Paths.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tests/support/FrameStates.h"
#include "tests/support/GlTestDevice.h"
#include "world/client/Client.h"
#include "world/client/GameUiServices.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr float kFrameSeconds = 1.0f / 60.0f;
const char* const kPassSharesSwitch = "--pass-shares";
bool passShares = false;

uint32_t BenchClock()
{
    return 424242u;
}

// The menus as the game runs them after its initial load: the running game's services and tables, the
// backdrop entered, the frame's default states set, on the card's first-start settings with the two
// switches of the figure.
struct Menus
{
    Menus(const std::string& programFolder, GlTestDevice& glIn, bool blur, bool shadows)
        : folder(programFolder), gl(glIn)
    {
        SetProgramDirectoryForTesting(folder);
        sound.Init(44100, 16, 0);
        settings.Load("config.dat");
        hardware.Detect(*gl.device, *gl.system, gl.device->GetPresentParameters());
        settings.ApplyCapabilityLimits();
        settings.SetInt(IntSetting::ScreenWidth, static_cast<int>(kWidth));
        settings.SetInt(IntSetting::ScreenHeight, static_cast<int>(kHeight));
        settings.SetInt(IntSetting::MotionBlur, blur ? 1 : 0);
        settings.SetInt(IntSetting::ProjectedShadows, shadows ? 1 : 0);
        if (shadows && settings.GetInt(IntSetting::ShadowDetail) < 1)
            settings.SetInt(IntSetting::ShadowDetail, 1);
        music = std::make_unique<SoundManager>(settings, folder);
        client = std::make_unique<Client>(gl.device, &cache, &settings, nullptr, nullptr, music.get(), ui,
                                          BenchClock);
        client->Init(gl.device);
        ApplyFrameDefaults(gl.device);
        client->RestoreDeviceObjects(gl.device);
        backdrop =
            std::make_unique<FrontEndBackdrop>(gl.device, &cache, &settings, music.get(), client.get());
        backdrop->Enter(gl.device);
    }
    ~Menus()
    {
        backdrop.reset();
        client.reset();
        music.reset();
        cache.ClearAll();
        SetProgramDirectoryForTesting("");
    }
    Menus(const Menus&) = delete;
    Menus& operator=(const Menus&) = delete;

    void Frame()
    {
        GraphicsDevice* device = gl.device;
        client->UpdateMotionBlur();
        backdrop->AnimatePreviews(kFrameSeconds);
        backdrop->Update(kFrameSeconds);
        backdrop->RenderOffscreen(device, true);
        device->MarkPass("clear");
        BeginClearedFrame(device, kWidth, kHeight);
        backdrop->RenderBackdrop(device, true);
        device->EndScene();
        device->Present();
    }

    std::string folder;
    GlTestDevice& gl;
    FakeSoundLibrary sound;
    ScopedSoundLibrary useSound{sound};
    HardwareInfo hardware;
    Settings settings{hardware, folder, folder};
    RefManager cache{&settings, &hardware, folder, &GetEngineLoaders()};
    std::unique_ptr<SoundManager> music;
    NoGameUi ui;
    std::unique_ptr<Client> client;
    std::unique_ptr<FrontEndBackdrop> backdrop;
};

// The device of a figure; null, the benchmark skipped, when the content or the device could not be made.
std::unique_ptr<GlTestDevice> MenuDevice(benchmark::State& state)
{
    if (!SampleContent::Get().ok)
    {
        state.SkipWithError("the sample content was not built");
        return nullptr;
    }
    auto gl = std::make_unique<GlTestDevice>(kWidth, kHeight);
    if (!gl->Ok())
    {
        state.SkipWithError(gl->Failure().c_str());
        return nullptr;
    }
    return gl;
}

void BM_ClearAndSwap(benchmark::State& state)
{
    std::unique_ptr<GlTestDevice> gl = MenuDevice(state);
    if (!gl)
        return;
    GraphicsDevice* device = gl->device;
    TimeFrames(
        state, *gl->device, [device] { ClearAndSwap(device); }, passShares);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: motion blur, projected shadows.
void BM_MenuBackdrop(benchmark::State& state)
{
    std::unique_ptr<GlTestDevice> gl = MenuDevice(state);
    if (!gl)
        return;
    Menus menus(SampleContent::Get().folder.Path(), *gl, state.range(0) != 0, state.range(1) != 0);
    // The first frames load what the cache still lacks and build the GL programs.
    for (int i = 0; i < 5; ++i)
        menus.Frame();
    TimeFrames(
        state, *gl->device, [&menus] { menus.Frame(); }, passShares);
    state.counters["motion blur"] = static_cast<double>(menus.settings.GetInt(IntSetting::MotionBlur));
    state.counters["shadow detail"] =
        static_cast<double>(menus.settings.GetInt(IntSetting::ProjectedShadows) != 0
                                ? menus.settings.GetInt(IntSetting::ShadowDetail)
                                : 0);
}
BENCHMARK(BM_MenuBackdrop)
    ->ArgNames({"blur", "shadows"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // Ours, taken out before the library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], kPassSharesSwitch) == 0)
            passShares = true;
        else
            argv[kept++] = argv[i];
    }
    return RunBenchmarks(kept, argv);
}
