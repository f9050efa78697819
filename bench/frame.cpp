// The whole frame of the running game on the GL device at 1024 x 768, under whatever renderer the display
// gives (the software one under Xvfb): the motion blur amount, the update, the off-screen maps and the
// blurred copy, the world, the interface through the do-nothing one, and the swap. In the sample town just
// after a new game, and at depth 1 of the sample style with 30 monsters placed around the hero, who come for
// him as the frames run; beside a plain clear-and-swap frame on the same device. The settings are the ones a
// first start picks on this card (a software renderer reports no video memory of its own, so no
// antialiasing); the dungeon is timed once more with antialiasing on, as a card with video memory picks it
// (the device is then made with two samples, as the game makes it).
//
// Counters of one frame: draws, primitives, state changes (what reached the GL device, redundant sets left
// out) and of them texture changes, program switches, buffers and textures sent again, bytes streamed from
// caller memory; frames a second; and the processor time of every thread a frame, the software renderer's
// own included (steadier than the wall time on a shared machine). The town session's peak memory is
// measured in a process of its own, against the same process drawing clear-and-swap frames only.
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundManager.h"
#include "characters/Player.h"
#include "data/MonsterTemplateSet.h"
#include "engine/EngineLoaders.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleManager.h"
#include "engine/render/Camera.h"
#include "platform/core/Paths.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tests/support/GlTestDevice.h"
#include "tests/support/TempFolder.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "world/client/Client.h"
#include "world/client/GameUiServices.h"
#include "world/level/Level.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int32_t kDungeonMonsters = 30;
constexpr int32_t kDungeonDepth = 1;
// Frames the peak-memory session draws (ten seconds at the target rate).
constexpr int32_t kSessionFrames = 600;
const char* const kSessionSwitch = "--town-session";
const char* const kBareSwitch = "--bare-session";

// The whole sample content, written once per program.
struct SampleContent
{
    SampleContent()
    {
        content::ContentTree tree(folder.Path());
        content::BuildAllContent(tree);
        ok = tree.Ok();
    }
    static SampleContent& Get()
    {
        static SampleContent content;
        return content;
    }
    TempFolder folder;
    bool ok = false;
};

uint32_t BenchClock()
{
    return 424242u;
}

// What a first start (no settings file) picks on the card, as the game does once its device exists.
void ApplyFirstStartSettings(GlTestDevice& gl, HardwareInfo& hardware, Settings& settings)
{
    settings.Load("config.dat");
    hardware.Detect(*gl.device, *gl.system, gl.device->GetPresentParameters());
    settings.ApplyCapabilityLimits();
}

// The game's services on a GL device, with the settings a first start picks on its card and the screen
// size of the figure.
struct RunningGame
{
    RunningGame(const std::string& programFolder, GlTestDevice& glIn, bool antialiased = false)
        : folder(programFolder), gl(glIn)
    {
        SetProgramDirectoryForTesting(folder);
        sound.Init(44100, 16, 0);
        ApplyFirstStartSettings(gl, hardware, settings);
        if (antialiased)
            settings.SetInt(IntSetting::Fsaa, 1);
        settings.SetInt(IntSetting::ScreenWidth, static_cast<int>(kWidth));
        settings.SetInt(IntSetting::ScreenHeight, static_cast<int>(kHeight));
        settings.SetInt(IntSetting::DungeonSeed, 1234);
        music = std::make_unique<SoundManager>(settings, folder);
        client = std::make_unique<Client>(gl.device, &cache, &settings, nullptr, nullptr, music.get(), ui,
                                          BenchClock);
        client->Init(gl.device);
        client->RestoreDeviceObjects(gl.device);
    }
    ~RunningGame()
    {
        client.reset();
        music.reset();
        cache.ClearAll();
        SetProgramDirectoryForTesting("");
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    bool Enter(int32_t depth)
    {
        if (client->EnterLevel(gl.device, 0, true, false, false) != EnterResult::Entered)
            return false;
        if (depth != 0 && client->EnterLevel(gl.device, depth, true, false, false) != EnterResult::Entered)
            return false;
        return client->level && client->hero;
    }

    int32_t CountMonsters() const
    {
        int32_t monsters = 0;
        for (auto* node = client->level->characters.Head(); node; node = node->next)
            monsters += node->element->GetAlignment() == Alignment::Evil ? 1 : 0;
        return monsters;
    }

    // The level's own monsters give way to `wanted` evil creatures of the sample set, in turn, around the
    // hero: a fight about to start.
    void FillWithMonsters(int32_t wanted)
    {
        for (auto* node = client->level->characters.Head(); node;)
        {
            Character* character = node->element;
            node = node->next;
            if (character->GetAlignment() == Alignment::Evil)
                client->level->DeleteCharacter(character);
        }
        std::vector<const MonsterTemplate*> evil;
        for (const MonsterTemplate* t : client->monsterTemplates->allTemplates)
            if (t->alignment == static_cast<int32_t>(Alignment::Evil))
                evil.push_back(t);
        if (evil.empty())
            return;
        const Vec3 at = client->hero->GetPosition();
        for (size_t next = 0; CountMonsters() < wanted; ++next)
            client->level->CreateCharacter(*evil[next % evil.size()],
                                           client->level->FindClearSpotNear(at, 4.0f, 30.0f));
    }

    void Frame()
    {
        GraphicsDevice* device = gl.device;
        client->UpdateMotionBlur();
        client->Update(device, gl.window.get(), kFrameSeconds);
        client->RenderOffscreen(device);
        device->BeginScene();
        DeviceViewport viewport;
        viewport.width = kWidth;
        viewport.height = kHeight;
        device->SetViewport(viewport);
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        client->Render(device);
        client->RenderUI(device);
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
};

// Whether a first start on this card asks for antialiasing: the device is then made with two samples, as
// the game makes it.
MultiSampleType FirstStartSamples(const std::string& programFolder)
{
    static const MultiSampleType samples = [&]
    {
        GlTestDevice probe(kWidth, kHeight);
        if (!probe.Ok())
            return MultiSampleType::None;
        SetProgramDirectoryForTesting(programFolder);
        HardwareInfo hardware;
        Settings settings{hardware, programFolder, programFolder};
        ApplyFirstStartSettings(probe, hardware, settings);
        SetProgramDirectoryForTesting("");
        return settings.GetInt(IntSetting::Fsaa) != 0 ? MultiSampleType::Samples2 : MultiSampleType::None;
    }();
    return samples;
}

// Processor time of every thread of the program so far, the renderer's own included.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t)
    { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void ClearAndSwap(GraphicsDevice* device)
{
    device->BeginScene();
    device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    device->EndScene();
    device->Present();
}

// Draws, state changes and streamed bytes of one more frame.
void CountOneFrame(benchmark::State& state, GlDevice& device, const std::function<void()>& frame)
{
    const uint64_t draws = device.GetDrawCount();
    const uint64_t changes = device.GetStateChangeCount();
    const uint64_t streamed = device.GetStreamedBytes();
    const uint64_t textures = device.GetTextureChangeCount();
    const uint64_t programs = device.GetProgramSwitchCount();
    const uint64_t updates = device.GetBufferUpdateCount();
    const uint64_t uploads = device.GetTextureUploadCount();
    const uint64_t primitives = device.GetPrimitiveCount();
    frame();
    state.counters["draws"] = static_cast<double>(device.GetDrawCount() - draws);
    state.counters["state changes"] = static_cast<double>(device.GetStateChangeCount() - changes);
    state.counters["texture changes"] = static_cast<double>(device.GetTextureChangeCount() - textures);
    state.counters["program switches"] = static_cast<double>(device.GetProgramSwitchCount() - programs);
    state.counters["buffer updates"] = static_cast<double>(device.GetBufferUpdateCount() - updates);
    state.counters["texture uploads"] = static_cast<double>(device.GetTextureUploadCount() - uploads);
    state.counters["primitives"] = static_cast<double>(device.GetPrimitiveCount() - primitives);
    state.counters["streamed KB"] = static_cast<double>(device.GetStreamedBytes() - streamed) / 1024.0;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Frames timed, then one more counted.
void TimeFrames(benchmark::State& state, GlDevice& device, const std::function<void()>& frame)
{
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state)
        frame();
    state.counters["all threads cpu ms"] =
        1000.0 * (ProcessCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    CountOneFrame(state, device, frame);
}

// The device a frame benchmark draws on, made as a first start makes it over the sample content; null, the
// benchmark skipped, when the content or the device could not be made.
std::unique_ptr<GlTestDevice> FrameDevice(benchmark::State& state, bool antialiased = false)
{
    SampleContent& content = SampleContent::Get();
    if (!content.ok)
    {
        state.SkipWithError("the sample content was not built");
        return nullptr;
    }
    auto gl = std::make_unique<GlTestDevice>(kWidth, kHeight, PixelFormat::D24S8,
                                             antialiased ? MultiSampleType::Samples2
                                                         : FirstStartSamples(content.folder.Path()));
    if (!gl->Ok())
    {
        state.SkipWithError(gl->Failure().c_str());
        return nullptr;
    }
    return gl;
}

void BM_ClearAndSwap(benchmark::State& state)
{
    std::unique_ptr<GlTestDevice> gl = FrameDevice(state);
    if (gl)
        TimeFrames(state, *gl->device, [&] { ClearAndSwap(gl->device); });
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

void RunGameFrames(benchmark::State& state, int32_t depth, int32_t monsters, bool antialiased = false)
{
    std::unique_ptr<GlTestDevice> gl = FrameDevice(state, antialiased);
    if (!gl)
        return;
    RunningGame game(SampleContent::Get().folder.Path(), *gl, antialiased);
    if (!game.Enter(depth))
    {
        state.SkipWithError("the level was not entered");
        return;
    }
    if (monsters > 0)
        game.FillWithMonsters(monsters);
    // The first frames load what the cache still lacks and build the GL programs.
    for (int i = 0; i < 5; ++i)
        game.Frame();
    TimeFrames(state, *gl->device, [&] { game.Frame(); });
    state.counters["monsters"] = static_cast<double>(game.CountMonsters());
    state.counters["characters drawn"] = static_cast<double>(game.client->level->charactersDrawn);
    state.counters["motion blur"] = static_cast<double>(game.settings.GetInt(IntSetting::MotionBlur));
    state.counters["shadow detail"] = static_cast<double>(game.settings.GetInt(IntSetting::ShadowDetail));
    state.counters["samples"] = static_cast<double>(gl->device->GetPresentParameters().multiSampleType);
}

void BM_TownFrame(benchmark::State& state)
{
    RunGameFrames(state, 0, 0);
}
BENCHMARK(BM_TownFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DungeonFrame30Monsters(benchmark::State& state)
{
    RunGameFrames(state, kDungeonDepth, kDungeonMonsters);
}
BENCHMARK(BM_DungeonFrame30Monsters)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DungeonFrame30MonstersAntialiased(benchmark::State& state)
{
    RunGameFrames(state, kDungeonDepth, kDungeonMonsters, true);
}
BENCHMARK(BM_DungeonFrame30MonstersAntialiased)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak resident size in MB of this program run again with the switch, drawing over the content folder.
double PeakOfSession(const char* selfSwitch, const std::string& folder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        execl("/proc/self/exe", "frame", selfSwitch, folder.c_str(), static_cast<char*>(nullptr));
        _exit(1);
    }
    if (child < 0)
        return 0.0;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_TownSessionPeakMemory(benchmark::State& state)
{
    SampleContent& content = SampleContent::Get();
    if (!content.ok)
    {
        state.SkipWithError("the sample content was not built");
        return;
    }
    double game = 0.0;
    double bare = 0.0;
    for (auto _ : state)
    {
        game = PeakOfSession(kSessionSwitch, content.folder.Path());
        bare = PeakOfSession(kBareSwitch, content.folder.Path());
    }
    if (game == 0.0 || bare == 0.0)
        state.SkipWithError("a session failed");
    state.counters["town_mb"] = game;
    state.counters["clear_swap_mb"] = bare;
}
BENCHMARK(BM_TownSessionPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The child's part of the peak-memory figure: a new game's town, or clear-and-swap frames alone.
int RunSession(bool town, const std::string& folder)
{
    GlTestDevice gl(kWidth, kHeight, PixelFormat::D24S8, FirstStartSamples(folder));
    if (!gl.Ok())
        return 1;
    if (!town)
    {
        for (int32_t i = 0; i < kSessionFrames; ++i)
            ClearAndSwap(gl.device);
        return 0;
    }
    RunningGame game(folder, gl);
    if (!game.Enter(0))
        return 1;
    for (int32_t i = 0; i < kSessionFrames; ++i)
        game.Frame();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && (std::strcmp(argv[1], kSessionSwitch) == 0 || std::strcmp(argv[1], kBareSwitch) == 0))
        return RunSession(std::strcmp(argv[1], kSessionSwitch) == 0, argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
