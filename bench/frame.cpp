// The whole frame of the running game on the GL device at 1024 x 768 in a shown window (a hidden one skips
// the copy to the screen and runs faster than the game's own window), under whatever renderer the display
// gives (the software one under Xvfb, with its own choice of threads): the motion blur amount, the update,
// the off-screen maps and the blurred copy, the world, the interface (the heads-up bar, and in one town
// figure the inventory open beside the world), and the swap. In the sample town just after a new game, and
// at depth 1 of the sample style with 30 monsters placed around the hero, who come for him as the frames run
// (every run times the same 240 frames, so two builds are timed on the same pictures), and the interface at
// its heaviest over depth 1 (BM_InterfaceWorstCase); beside a plain clear-and-swap frame on the same device.
// The interface is drawn in the overlay pass the game draws it in. The
// settings are the ones a first start picks on this card (a software renderer reports no video memory of its
// own, so no antialiasing); the dungeon is timed once more with antialiasing on, as a card with video memory
// picks it (the device is then made with two samples, as the game makes it).
//
// Counters of one frame: draws, primitives, state changes (what reached the GL device, redundant sets left
// out) and of them texture changes, program switches, buffers and textures sent again, bytes streamed from
// caller memory; frames a second; and the processor time of every thread a frame, the software renderer's
// own included (steadier than the wall time on a shared machine). With --pass-shares the device waits for
// the renderer at every pass the drawing code marks, and each pass's share of the frame and its time are
// counters too (the waits slow the frame down: its time is then no figure of speed). The peak memory of a
// town session, of a dungeon session and of the town again after that dungeon is measured in a process of
// their own, against the bare SDL and GL program and against the same process drawing clear-and-swap frames
// only, beside the heap each holds after its last frame.
#include "FrameBench.h"
#include "FrameTiming.h"
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundManager.h"
#include "app/widgets/OverlayPass.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "engine/EngineLoaders.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleManager.h"
#include "engine/render/Camera.h"
#include "platform/core/Paths.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tests/support/GlTestDevice.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/TextureFixtures.h"
#include "ui/GameUI.h"
#include "ui/InventoryWindow.h"
#include "world/client/Client.h"
#include "world/level/Level.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int32_t kDungeonMonsters = 30;
constexpr int32_t kDungeonDepth = 1;
// Frames timed of each game benchmark: the same stretch of the fight in every run (four seconds of it).
constexpr int64_t kTimedFrames = 240;
// Frames the peak-memory session draws (ten seconds at the target rate).
constexpr int32_t kSessionFrames = 600;
const char* const kSessionSwitch = "--session";
const char* const kPassSharesSwitch = "--pass-shares";
bool passShares = false;
// With --pictures FOLDER, three frames of each game benchmark before it is timed (the 6th, the 56th and the
// 206th, as the fight goes on) are left there as PNGs named after it, to compare a change of the drawing
// against (the frames are the same from run to run).
const char* const kPicturesSwitch = "--pictures";
std::string picturesFolder;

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
        ui = std::make_unique<GameUI>(gl.device, &cache, &settings, nullptr, nullptr, nullptr);
        client = std::make_unique<Client>(gl.device, &cache, &settings, nullptr, nullptr, music.get(), *ui,
                                          BenchClock);
        client->Init(gl.device);
        client->RestoreDeviceObjects(gl.device);
    }
    ~RunningGame()
    {
        client.reset();
        ui.reset();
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
        for (auto* node = client->level->contents.characters.Head(); node; node = node->next)
            monsters += node->element->GetAlignment() == Alignment::Evil ? 1 : 0;
        return monsters;
    }

    // The level's own monsters give way to `wanted` evil creatures of the sample set, in turn, around the
    // hero: a fight about to start.
    void FillWithMonsters(int32_t wanted)
    {
        for (auto* node = client->level->contents.characters.Head(); node;)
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

    // keep: the frame shown stays readable for a picture.
    void Frame(bool keep = false)
    {
        GraphicsDevice* device = gl.device;
        device->MarkPass("update");
        client->UpdateMotionBlur();
        client->Update(device, pointerFromWindow ? gl.window.get() : nullptr, kFrameSeconds);
        client->RenderOffscreen(device);
        device->MarkPass("scene start");
        device->BeginScene();
        DeviceViewport viewport;
        viewport.width = kWidth;
        viewport.height = kHeight;
        device->SetViewport(viewport);
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        client->Render(device);
        SetOverlayTransforms(device);
        SetOverlayStates(device);
        client->RenderUI(device);
        EndOverlayStates(device);
        device->EndScene();
        device->MarkPass("present");
        if (keep)
            device->KeepNextFrontBuffer();
        device->Present();
    }

    std::string folder;
    GlTestDevice& gl;
    // Off: the interface's pointer stays where the benchmark put it, not where the desktop's is.
    bool pointerFromWindow = true;
    FakeSoundLibrary sound;
    ScopedSoundLibrary useSound{sound};
    HardwareInfo hardware;
    Settings settings{hardware, folder, folder};
    RefManager cache{&settings, &hardware, folder, &GetEngineLoaders()};
    std::unique_ptr<SoundManager> music;
    std::unique_ptr<GameUI> ui;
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
    auto gl = std::make_unique<GlTestDevice>(
        kWidth, kHeight, PixelFormat::D24S8,
        antialiased ? MultiSampleType::Samples2 : FirstStartSamples(content.folder.Path()), false, true);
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
        TimeFrames(
            state, *gl->device, [&] { ClearAndSwap(gl->device); }, passShares);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame drawn and left in the pictures folder as NAME.png.
void KeepPicture(GlTestDevice& gl, const std::function<void()>& keptFrame, const std::string& name)
{
    keptFrame();
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    if (Failed(gl.device->GetFrontBufferData(pixels, width, height)) || pixels.size() != width * height)
        return;
    const Image picture =
        MakeImage(width, height, false,
                  [&](uint32_t x, uint32_t y) { return pixels[static_cast<size_t>(y) * width + x]; });
    std::ofstream(picturesFolder + "/" + name + ".png", std::ios::binary) << PngFileBytes(picture);
}

// The heads-up bar is always drawn; withInventory opens the inventory beside it (the world then fills the
// other half of the screen).
void RunGameFrames(benchmark::State& state, const char* name, int32_t depth, int32_t monsters,
                   bool antialiased = false, bool withInventory = false)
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
    // The first frames load what the cache still lacks and build the GL programs; the tips a new game
    // shows are closed as a player closes them, the heads-up bar staying.
    for (int i = 0; i < 5; ++i)
    {
        game.Frame();
        game.ui->CloseAllWindows(game.client->level.get());
    }
    if (withInventory)
        game.ui->ToggleInventory(game.client->level.get());
    game.Frame();
    if (!picturesFolder.empty())
        for (int picture = 0; picture < 3; ++picture)
        {
            for (int i = 0; i < (picture == 0 ? 0 : picture == 1 ? 49 : 149); ++i)
                game.Frame();
            KeepPicture(
                *gl, [&] { game.Frame(true); }, std::string(name) + "-" + std::to_string(picture));
        }
    TimeFrames(
        state, *gl->device, [&] { game.Frame(); }, passShares);
    state.counters["monsters"] = static_cast<double>(game.CountMonsters());
    state.counters["characters drawn"] = static_cast<double>(game.client->level->counters.charactersDrawn);
    state.counters["motion blur"] = static_cast<double>(game.settings.GetInt(IntSetting::MotionBlur));
    state.counters["shadow detail"] = static_cast<double>(game.settings.GetInt(IntSetting::ShadowDetail));
    state.counters["samples"] = static_cast<double>(gl->device->GetPresentParameters().multiSampleType);
}

void BM_TownFrame(benchmark::State& state)
{
    RunGameFrames(state, "town", 0, 0);
}
BENCHMARK(BM_TownFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TownFrameInventoryOpen(benchmark::State& state)
{
    RunGameFrames(state, "town_inventory", 0, 0, false, true);
}
BENCHMARK(BM_TownFrameInventoryOpen)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DungeonFrame30Monsters(benchmark::State& state)
{
    RunGameFrames(state, "dungeon", kDungeonDepth, kDungeonMonsters);
}
BENCHMARK(BM_DungeonFrame30Monsters)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DungeonFrame30MonstersAntialiased(benchmark::State& state)
{
    RunGameFrames(state, "dungeon_antialiased", kDungeonDepth, kDungeonMonsters, true);
}
BENCHMARK(BM_DungeonFrame30MonstersAntialiased)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The interface at its heaviest over the dungeon: the heads-up bar, the tooltip of an item of the hero's
// under the pointer, 60 items lying around the hero with their name plates (the reveal switch on), and open
// beside them the inventory (argument 0: the world fills the left half) or the inventory and the character
// sheet (argument 1: the world then stands still behind them, and no plate shows).
constexpr int32_t kWorstCasePlates = 60;
void BM_InterfaceWorstCase(benchmark::State& state)
{
    std::unique_ptr<GlTestDevice> gl = FrameDevice(state);
    if (!gl)
        return;
    RunningGame game(SampleContent::Get().folder.Path(), *gl);
    if (!game.Enter(kDungeonDepth))
    {
        state.SkipWithError("the level was not entered");
        return;
    }
    Level& level = *game.client->level;
    const std::vector<std::unique_ptr<ItemTemplate>>& templates = game.client->itemTemplates->all;
    const Vec3 at = game.client->hero->GetPosition();
    for (int32_t i = 0; i < kWorstCasePlates && !templates.empty(); ++i)
        if (Item* item = level.CreateItem(*templates[static_cast<size_t>(i) % templates.size()],
                                          level.FindFreePositionNear(at, 12.0f)))
            item->Drop(level);
    for (int i = 0; i < 5; ++i)
    {
        game.Frame();
        game.ui->CloseAllWindows(&level);
    }
    UiSavedSwitches switches = game.ui->GetSavedSwitches();
    switches.showAllItems = true;
    game.ui->SetSavedSwitches(switches);
    game.ui->ToggleInventory(&level);
    if (state.range(0) == 1)
        game.ui->ToggleCharacterStats(&level);
    // The first opening's tip comes up in the next frame; it is closed as a player closes it.
    game.Frame();
    game.ui->WindowAt(WindowSlot::TipWindow).SetOpen(false);
    game.pointerFromWindow = false;
    InventoryWindow& inventory = game.ui->Get<WindowSlot::Inventory>();
    InventoryWindow::Placement place{};
    bool placed = false;
    for (const auto& entry : game.client->hero->inventory->Entries())
        if ((placed = inventory.PlaceOf(*entry->item, entry->slot, place)))
            break;
    game.ui->mouse.cursorX = static_cast<int>(place.iconX) + 12;
    game.ui->mouse.cursorY = static_cast<int>(place.iconY) + 12;
    game.Frame();
    if (!placed || !game.ui->IsOpen(WindowSlot::Inventory) ||
        game.ui->IsOpen(WindowSlot::CharacterStats) != (state.range(0) == 1))
    {
        state.SkipWithError("the windows did not open");
        return;
    }
    if (!picturesFolder.empty())
        KeepPicture(
            *gl, [&] { game.Frame(true); }, "interface_worst_case-" + std::to_string(state.range(0)));
    TimeFrames(
        state, *gl->device, [&] { game.Frame(); }, passShares);
    int32_t lying = 0;
    for (auto* node = level.contents.items.Head(); node; node = node->next)
        ++lying;
    state.counters["items lying"] = static_cast<double>(lying);
}
BENCHMARK(BM_InterfaceWorstCase)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peak resident size in MB of a finished child; 0 when it failed.
double PeakOfChild(pid_t child)
{
    if (child < 0)
        return 0.0;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct SessionMemory
{
    double peakMb = 0.0;
    // What the heap held once the session's last frame was drawn.
    double heapAtEndMb = 0.0;
};

// This program run again for one session ("town", "dungeon", "town-after-dungeon" or "clear"), drawing
// over the content folder; it writes its heap at the end into a pipe.
SessionMemory MemoryOfSession(const char* kind, const std::string& folder)
{
    SessionMemory figures;
    int ends[2];
    if (pipe(ends) != 0)
        return figures;
    const pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        const std::string end = std::to_string(ends[1]);
        execl("/proc/self/exe", "frame", kSessionSwitch, kind, folder.c_str(), end.c_str(),
              static_cast<char*>(nullptr));
        _exit(1);
    }
    close(ends[1]);
    std::string said;
    char buffer[64];
    for (ssize_t got = 0; child > 0 && (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(got));
    close(ends[0]);
    figures.peakMb = PeakOfChild(child);
    figures.heapAtEndMb = std::atof(said.c_str());
    return figures;
}

// The bare SDL and GL program in a window of the same size, clearing and swapping for a few seconds.
double PeakOfBareProgram()
{
    const pid_t child = fork();
    if (child == 0)
    {
        const std::string width = std::to_string(kWidth);
        const std::string height = std::to_string(kHeight);
        execl(BARE_WINDOW, "bare_window", width.c_str(), height.c_str(), "5", static_cast<char*>(nullptr));
        _exit(1);
    }
    return PeakOfChild(child);
}

// Argument 0: the town of a new game; 1: depth 1 with 30 monsters; 2: the town again after depth 1 with its
// monsters (what the dungeon leaves held across a stay in town).
void BM_SessionPeakMemory(benchmark::State& state)
{
    SampleContent& content = SampleContent::Get();
    if (!content.ok)
    {
        state.SkipWithError("the sample content was not built");
        return;
    }
    static const char* const kinds[] = {"town", "dungeon", "town-after-dungeon"};
    const char* kind = kinds[state.range(0)];
    SessionMemory game;
    double clear = 0.0;
    double bare = 0.0;
    for (auto _ : state)
    {
        game = MemoryOfSession(kind, content.folder.Path());
        clear = MemoryOfSession("clear", content.folder.Path()).peakMb;
        bare = PeakOfBareProgram();
    }
    if (game.peakMb == 0.0 || clear == 0.0 || bare == 0.0)
        state.SkipWithError("a session failed");
    state.counters["session_mb"] = game.peakMb;
    state.counters["heap_at_end_mb"] = game.heapAtEndMb;
    state.counters["clear_swap_mb"] = clear;
    state.counters["bare_mb"] = bare;
    state.counters["ratio"] = bare > 0.0 ? game.peakMb / bare : 0.0;
}
BENCHMARK(BM_SessionPeakMemory)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A new game's town, depth 1 with its monsters, the town after that depth, or clear-and-swap frames alone;
// heapAtEnd is what the heap holds after the last frame, the game still running.
int DrawSession(const std::string& kind, const std::string& folder, size_t& heapAtEnd)
{
    GlTestDevice gl(kWidth, kHeight, PixelFormat::D24S8, FirstStartSamples(folder), false, true);
    if (!gl.Ok())
        return 1;
    if (kind == "clear")
    {
        for (int32_t i = 0; i < kSessionFrames; ++i)
            ClearAndSwap(gl.device);
        heapAtEnd = HeapInUse();
        return 0;
    }
    RunningGame game(folder, gl);
    const bool dungeon = kind != "town";
    if (!game.Enter(dungeon ? kDungeonDepth : 0))
        return 1;
    if (dungeon)
        game.FillWithMonsters(kDungeonMonsters);
    for (int32_t i = 0; i < kSessionFrames; ++i)
        game.Frame();
    if (kind == "town-after-dungeon")
    {
        if (game.client->EnterLevel(gl.device, 0, false, false, false) != EnterResult::Entered)
            return 1;
        for (int32_t i = 0; i < kSessionFrames; ++i)
            game.Frame();
    }
    heapAtEnd = HeapInUse();
    return 0;
}

// The child's part of the memory figures; its heap at the end goes into the pipe's end.
int RunSession(const std::string& kind, const std::string& folder, int end)
{
    size_t heapAtEnd = 0;
    const int result = DrawSession(kind, folder, heapAtEnd);
    dprintf(end, "%f\n", static_cast<double>(heapAtEnd) / (1024.0 * 1024.0));
    close(end);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kSessionSwitch) == 0)
        return RunSession(argv[2], argv[3], std::atoi(argv[4]));
    // Ours, taken out before the library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], kPassSharesSwitch) == 0)
            passShares = true;
        else if (std::strcmp(argv[i], kPicturesSwitch) == 0 && i + 1 < argc)
            picturesFolder = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    return RunBenchmarks(kept, argv);
}
