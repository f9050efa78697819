// A level entry's share of the level: generation, meshing and first-visit population of a dungeon depth from
// the sample styles at depths 1, 5 and 20 on the null device, with the time to each progress step and to the
// end of the population, and one on the GL device; the
// buffers a 48 x 48 sample level holds; and, on a generated 48 x 48 maze (the large style: twelve rooms,
// twelve pits, every dead end removal pass), the rebuild of the blocked grid against the maze ground and
// 1,000 random free positions drawn over it, and its population on a first visit (Populate, then
// AddVisitors) from the sample templates; beside them the town's share of an entry, a merchant of every kind
// with its fresh stock from the sample item table, for a hero of level 10, and the sample town's people
// placed from its markers with their stock and quests. A level entry's whole budget
// (generated, meshed and populated) is 50 ms. The sample content is built once and the cache kept across
// iterations, as it is between the entries of a running game: what only the level held is loaded again.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <regex>
#include <sstream>
#include <vector>

#include "SampleItems.h"
#include "characters/CharacterTables.h"
#include "characters/Quest.h"
#include "data/GameServices.h"
#include "data/Inventory.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "data/QuestTextTable.h"
#include "data/TemplateManifest.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "tests/support/GlTestDevice.h"
#include "tests/support/MazeStyles.h"
#include "tests/support/NullDevice.h"
#include "tests/support/SampleLevel.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLevel.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/dungeon/LevelCollision.h"

namespace
{
// The sample content, built once for the program, and the styles of its manifest; a copy of the first
// style draws 48 x 48 mazes.
struct SampleContent
{
    SampleContent()
    {
        content::ContentTree tree(folder.Path());
        content::BuildAllContent(tree);
        ok = tree.Ok();
        // The manifest's reader finds its file through the program folder; and the game works in its
        // program folder, where a name not found as written costs one look in a folder that stands still
        // (from a busy working folder every such look would read that folder again).
        SetProgramDirectoryForTesting(folder.Path());
        SetWorkingDirectory(folder.Path());
        styles = TemplateManifest(folder.Path() + "TEMPLATES/manifest.dat").Entries();
        if (styles.empty())
            return;
        std::ifstream in(folder.Path() + styles[0]);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string large = std::regex_replace(
            text.str(), std::regex("<(MINIMUM|MAXIMUM)(WIDTH|HEIGHT)>:[0-9]+"), "<$1$2>:48");
        folder.Write("TEMPLATES/large48.dat", large);
    }
    static SampleContent& Get()
    {
        static SampleContent content;
        return content;
    }
    TempFolder folder;
    bool ok = false;
    std::vector<std::string> styles;
};

// The time from the start of generation to each progress step.
class TimedProgress final : public ProgressScreen
{
  public:
    void Start()
    {
        start = std::chrono::steady_clock::now();
        times.clear();
    }
    void Render(GraphicsDevice*, bool) override
    {
        times.emplace_back(
            progress,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::chrono::steady_clock::time_point start;
    std::vector<std::pair<float, double>> times;
};

// The sample templates, names and quest texts handed to a sample level's services.
struct SampleLevelTemplates
{
    explicit SampleLevelTemplates(GameServices& services)
    {
        SetProgramDirectoryForTesting(SampleContent::Get().folder.Path());
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        names = std::make_unique<NameGenerator>("NAMES");
        texts = std::make_unique<QuestTextTable>("QUESTS\\quests.dat");
        services.itemTemplates = items.get();
        services.monsterTemplates = monsters.get();
        services.names = names.get();
        services.questTexts = texts.get();
    }
    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<MonsterTemplateSet> monsters;
    std::unique_ptr<NameGenerator> names;
    std::unique_ptr<QuestTextTable> texts;
};

void GenerateSampleLevels(benchmark::State& state, GraphicsDevice* device)
{
    const SampleContent& content = SampleContent::Get();
    if (!content.ok || content.styles.empty())
    {
        state.SkipWithError("the sample content was not built");
        return;
    }
    SampleLevelServices sample(content.folder.Path(), device);
    sample.OpenSound();
    SampleLevelTemplates templates(sample.services);
    const std::string& style = content.styles[static_cast<size_t>(state.range(0))];
    const auto depth = static_cast<int32_t>(state.range(1));
    TimedProgress progress;
    std::vector<double> stepTotals;
    double generated = 0.0;
    double populated = 0.0;
    for (auto _ : state)
    {
        progress.Start();
        std::unique_ptr<Level> level = sample.Generate(style, 1234, depth, &progress);
        const auto since = [&]
        {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             progress.start)
                .count();
        };
        // After the last progress step come the ambient sounds, the props' collision and the blocked grid.
        generated += since();
        // A level entry's first visit: the spawn tables for a hero as deep as his level, then the population.
        level->BuildSpawnTables(depth);
        GameSrand(static_cast<unsigned>(depth));
        level->Populate();
        level->AddVisitors();
        benchmark::DoNotOptimize(level.get());
        populated += since();
        stepTotals.resize(progress.times.size(), 0.0);
        for (size_t i = 0; i < progress.times.size(); ++i)
            stepTotals[i] += progress.times[i].second;
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    for (size_t i = 0; i < stepTotals.size(); ++i)
        state.counters["ms_to_" + std::to_string(static_cast<int>(progress.times[i].first))] =
            stepTotals[i] / n;
    state.counters["ms_to_generated"] = generated / n;
    state.counters["ms_to_populated"] = populated / n;
    state.SetLabel(style);
}

void BM_GenerateSampleLevel(benchmark::State& state)
{
    NullDevice* device = NullDevice::CreateStandalone();
    GenerateSampleLevels(state, device);
    device->Release();
}
BENCHMARK(BM_GenerateSampleLevel)->ArgsProduct({{0, 1, 2, 3}, {1, 5, 20}})->Unit(benchmark::kMillisecond);

void BM_GenerateSampleLevelOnGl(benchmark::State& state)
{
    GlTestDevice gl(64, 64);
    if (!gl.Ok())
    {
        state.SkipWithError(("no GL device (run under a display): " + gl.Failure()).c_str());
        return;
    }
    GenerateSampleLevels(state, gl.device);
}
BENCHMARK(BM_GenerateSampleLevelOnGl)->Args({0, 5})->Unit(benchmark::kMillisecond);

// What a 48 x 48 sample level leaves in device buffers: how many and their bytes.
void BM_LargeSampleLevelBuffers(benchmark::State& state)
{
    NullDevice* device = NullDevice::CreateStandalone();
    {
        SampleLevelServices sample(SampleContent::Get().folder.Path(), device);
        sample.OpenSound();
        std::unique_ptr<Level> level;
        for (auto _ : state)
        {
            state.PauseTiming();
            level.reset();
            state.ResumeTiming();
            level = sample.Generate("TEMPLATES/large48.dat", 1234, 5);
        }
        double buffers = 0.0;
        double bytes = 0.0;
        const auto count = [&](bool present, uint32_t elements, uint32_t size)
        {
            if (!present)
                return;
            buffers += 1.0;
            bytes += static_cast<double>(elements) * size;
        };
        const DungeonMesh& mesh = *level->geometry.dungeonMesh;
        for (int32_t i = 0; i < mesh.PatchColumns(); ++i)
            for (int32_t j = 0; j < mesh.PatchRows(); ++j)
            {
                const MeshPatch& p = *mesh.Patch(i, j);
                for (size_t t = 0; t < p.groundVertices.size(); ++t)
                {
                    count(static_cast<bool>(p.groundVertices[t]), p.groundVertexCounts[t], sizeof(Vertex36));
                    count(static_cast<bool>(p.groundIndices[t]), p.groundIndexCounts[t], 2);
                }
                count(static_cast<bool>(p.wallVertices), p.wallVertexCount, sizeof(Vertex36));
                for (size_t w = 0; w < p.wallIndices.size(); ++w)
                    count(static_cast<bool>(p.wallIndices[w]), p.wallIndexCounts[w], 2);
                count(static_cast<bool>(p.raisedVertices), p.raisedVertexCount, sizeof(Vertex36));
                count(static_cast<bool>(p.raisedIndices), p.raisedIndexCount, 2);
                count(static_cast<bool>(p.fogVertices), p.fogVertexCount, sizeof(Vertex36));
                count(static_cast<bool>(p.fogIndices), p.fogIndexCount, 2);
                count(static_cast<bool>(p.mapVertices), p.mapVertexCount, sizeof(MapVertex));
                count(static_cast<bool>(p.mapIndices), p.mapIndexCount, 2);
                count(static_cast<bool>(p.waterVertices), p.waterVertexCount, sizeof(Vertex36));
                count(static_cast<bool>(p.waterIndices), p.waterIndexCount, 2);
            }
        state.counters["maze_width"] = level->geometry.maze->width;
        state.counters["buffers"] = buffers;
        state.counters["buffer_kib"] = bytes / 1024.0;
        state.counters["props"] = static_cast<double>(level->geometry.props.size());
        state.counters["triangles"] =
            static_cast<double>(level->geometry.collision->mesh->GetTriangleCount());
        level.reset();
    }
    device->Release();
}
BENCHMARK(BM_LargeSampleLevelBuffers)->Unit(benchmark::kMillisecond);

struct LargeLevel
{
    LargeLevel()
    {
        const std::string path =
            folder.Write("TEMPLATES/large.dat",
                         formats::WriteLevelStyle(maze_styles::FullStyle(maze_styles::LargeRanges())).Str());
        level = test_level::Generated(services, path, 1234, 3);
    }
    TempFolder folder;
    GameServices services;
    std::unique_ptr<Level> level;
};

void BM_RebuildBlockedGrid(benchmark::State& state)
{
    LargeLevel large;
    Level& level = *large.level;
    for (auto _ : state)
    {
        level.RebuildBlockedGrid();
        benchmark::DoNotOptimize(level.grids.blockedGrid.data());
    }
    state.counters["tiles"] = static_cast<double>(level.grids.blockedGrid.size());
    state.counters["blocked"] = static_cast<double>(
        std::accumulate(level.grids.blockedGrid.begin(), level.grids.blockedGrid.end(), 0u));
    state.counters["triangles"] = static_cast<double>(level.geometry.collision->mesh->GetTriangleCount());
}
BENCHMARK(BM_RebuildBlockedGrid)->Unit(benchmark::kMillisecond);

void BM_ThousandRandomFreePositions(benchmark::State& state)
{
    LargeLevel large;
    Level& level = *large.level;
    GameSrand(7);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(level.FindRandomFreePosition());
}
BENCHMARK(BM_ThousandRandomFreePositions)->Unit(benchmark::kMillisecond);

// The sample templates and names, and a small level standing in for the town: the stock asks the level only
// for its depth, its difficulty and its gem table.
struct TownFolk
{
    TownFolk()
    {
        trader = samples.monsters->FindByName("Smith Harl");
        level = test_level::Dungeon(samples.services, folder.Path(),
                                    {"##########", "#........#", "#........#", "#........#", "##########"});
        level->depth = 0;
        level->BuildSpawnTables(kHeroLevel);
    }
    static constexpr int32_t kHeroLevel = 10;
    TempFolder folder;
    SampleTemplates samples{folder.Path()};
    const MonsterTemplate* trader = nullptr;
    std::unique_ptr<Level> level;
};

void BM_StockEveryMerchantKind(benchmark::State& state)
{
    TownFolk town;
    if (!town.trader)
    {
        state.SkipWithError("the sample content has no smith");
        return;
    }
    GameSrand(19);
    size_t stocked = 0;
    std::vector<Character*> merchants;
    for (auto _ : state)
    {
        for (int32_t kind = 0; kind < MerchantKinds::kCount; ++kind)
            merchants.push_back(
                town.level->CreateMerchant(*town.trader, {12.0f, 0.0f, -12.0f}, kind, TownFolk::kHeroLevel));
        state.PauseTiming();
        for (Character* merchant : merchants)
        {
            stocked += merchant->inventory->Entries().size();
            town.level->DeleteCharacter(merchant);
        }
        merchants.clear();
        state.ResumeTiming();
    }
    state.counters["items per town"] =
        benchmark::Counter(static_cast<double>(stocked), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StockEveryMerchantKind)->Unit(benchmark::kMillisecond);

template <class T> double CountOf(const PointerList<T>& list)
{
    double n = 0.0;
    for (auto* node = list.Head(); node; node = node->next)
        n += 1.0;
    return n;
}

// A first visit's population of a generated 48 x 48 sample level at depth 5: Populate, then AddVisitors.
void BM_PopulateLargeSampleLevel(benchmark::State& state)
{
    NullDevice* device = NullDevice::CreateStandalone();
    {
        SampleLevelServices sample(SampleContent::Get().folder.Path(), device);
        sample.OpenSound();
        SampleLevelTemplates templates(sample.services);
        double characters = 0.0, items = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            std::unique_ptr<Level> level = sample.Generate("TEMPLATES/large48.dat", 1234, 5);
            level->BuildSpawnTables(8);
            const double before = CountOf(level->contents.items);
            GameSrand(static_cast<unsigned>(state.iterations()));
            state.ResumeTiming();
            level->Populate();
            level->AddVisitors();
            state.PauseTiming();
            characters += CountOf(level->contents.characters);
            items += CountOf(level->contents.items) - before;
            level.reset();
            state.ResumeTiming();
        }
        const auto n = static_cast<double>(state.iterations());
        state.counters["characters"] = characters / n;
        state.counters["items"] = items / n;
    }
    device->Release();
}
BENCHMARK(BM_PopulateLargeSampleLevel)->Unit(benchmark::kMillisecond);

// The sample town's people from its markers, for a hero of level 10: every merchant with its stock, the
// quest giver with its quest and the elder.
void BM_PlaceSampleTownFolk(benchmark::State& state)
{
    NullDevice* device = NullDevice::CreateStandalone();
    {
        SampleLevelServices sample(SampleContent::Get().folder.Path(), device);
        sample.OpenSound();
        SampleLevelTemplates templates(sample.services);
        const std::string& town = SampleContent::Get().styles.empty() ? "" : SampleContent::Get().styles[0];
        Character hero(sample.services);
        hero.stats.level = 10;
        double stocked = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            std::unique_ptr<Level> level = sample.Generate(town, 1234, 0);
            level->BuildSpawnTables(hero.stats.level);
            GameSrand(static_cast<unsigned>(state.iterations()));
            state.ResumeTiming();
            level->PlaceTownNPCs(&hero);
            state.PauseTiming();
            for (auto* node = level->contents.characters.Head(); node; node = node->next)
                stocked += static_cast<double>(node->element->inventory->Entries().size());
            level.reset();
            state.ResumeTiming();
        }
        state.counters["items per town"] = stocked / static_cast<double>(state.iterations());
    }
    device->Release();
}
BENCHMARK(BM_PlaceSampleTownFolk)->Unit(benchmark::kMillisecond);
} // namespace
