// The whole of a level entry as the running game makes it: the old level stored and deleted, the new one
// generated from the game seed, the hero and the pet carried over, the level's sound, explored map and music,
// and the save written at the end; on the null device. Entering again a depth the hero has seen (the town
// and depths 1 and 5, its snapshot held) and a first visit (depths 1, 5 and 20, populated anew; the town
// between two entries is not timed). The level benchmark times every style at those depths; the entry's
// whole budget is 50 ms. The sample content is built once and the cache stays warm across entries, as in a
// running game.
// The first visits are timed twice: on a card without compressed textures, every picture decoded from its
// file, and on one that takes them (as the software renderer here does, and so the game on this machine),
// the pictures read from the compressed copies a first load writes beside them; that first load, which
// the game's first start makes under its loading screen, is not timed.

#include <benchmark/benchmark.h>

#include "app/HardwareInfo.h"
#include "app/Settings.h"
#include "app/SoundManager.h"
#include "characters/Player.h"
#include "platform/core/Paths.h"
#include "tests/support/NullDevice.h"
#include "tests/support/RecordingGameUi.h"
#include "tests/support/SampleLevel.h"
#include "tests/support/TempFolder.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "world/client/Client.h"
#include "world/level/VisitedLevel.h"

#include <memory>

namespace
{
struct SampleGame
{
    SampleGame()
    {
        content::ContentTree tree(folder.Path());
        content::BuildAllContent(tree);
        ok = tree.Ok();
        // The game works in its program folder: names not found as written are looked for in a folder
        // that stands still, not in whatever busy folder the benchmark was started from.
        SetWorkingDirectory(folder.Path());
    }
    static SampleGame& Get()
    {
        static SampleGame game;
        return game;
    }
    TempFolder folder;
    bool ok = false;
};

uint32_t BenchClock()
{
    return 424242u;
}

class CompressingCard : public HardwareInfo
{
  public:
    CompressingCard()
    {
        detected = true;
        caps[Cap::Dxt1Textures] = true;
        caps[Cap::Dxt3Textures] = true;
    }
};

// Back to town with the depth's snapshot forgotten, so the next entry of the depth is a first visit.
void ForgetDepth(Client& client, GraphicsDevice* device, int32_t depth)
{
    client.EnterLevel(device, 0, true, false, false);
    std::erase_if(client.hero->journey.visitedLevels,
                  [&](const std::unique_ptr<VisitedLevel>& seen) { return seen->depth == depth; });
}

// Apart, so a profile tells the timed entry from the untimed one back to town.
[[gnu::noinline]] void TimedEntry(Client& client, GraphicsDevice* device, int32_t depth)
{
    client.EnterLevel(device, depth, true, false, false);
    benchmark::DoNotOptimize(client.level.get());
}

// firstVisit: before each timed entry the hero goes back to town and forgets the depth's snapshot.
void EnterLevels(benchmark::State& state, bool firstVisit, bool compressed = false)
{
    SampleGame& game = SampleGame::Get();
    if (!game.ok)
    {
        state.SkipWithError("the sample content was not built");
        return;
    }
    NullDevice* device = NullDevice::CreateStandalone();
    {
        CompressingCard card;
        SampleLevelServices sample(game.folder.Path(), device, compressed ? &card : nullptr);
        sample.OpenSound();
        sample.settings.SetInt(IntSetting::DungeonSeed, 1234);
        SoundManager music(sample.settings, game.folder.Path());
        RecordingGameUi ui;
        Client client(device, &sample.cache, &sample.settings, nullptr, nullptr, &music, ui, BenchClock);
        client.Init(device);
        const int32_t depth = static_cast<int32_t>(state.range(0));
        if (client.EnterLevel(device, 0, true, false, false) != EnterResult::Entered)
            state.SkipWithError("no new game");
        if (compressed)
            client.EnterLevel(device, depth, true, false, false);
        for (auto _ : state)
        {
            if (firstVisit)
            {
                state.PauseTiming();
                ForgetDepth(client, device, depth);
                state.ResumeTiming();
            }
            TimedEntry(client, device, depth);
        }
        client.LeaveLevel();
    }
    device->Release();
}

void BM_EnterLevel(benchmark::State& state)
{
    EnterLevels(state, false);
}
BENCHMARK(BM_EnterLevel)->Arg(0)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_EnterLevelFirstVisit(benchmark::State& state)
{
    EnterLevels(state, true);
}
BENCHMARK(BM_EnterLevelFirstVisit)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_EnterLevelFirstVisitCompressed(benchmark::State& state)
{
    EnterLevels(state, true, true);
}
BENCHMARK(BM_EnterLevelFirstVisitCompressed)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
} // namespace
