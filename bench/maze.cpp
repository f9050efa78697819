// Maze generation: 100 seeds for each of three styles (the least a style needs, a full style,
// and 48 x 48 with every dead end removal pass, twelve rooms and twelve pits), reported as the
// median and the slowest maze of the run against a target of 50 ms; and loading a style with
// its tile models (every piece kind of two wall sets, through the cache) beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "platform/core/Paths.h"
#include "tests/support/MazeStyles.h"
#include "tests/support/NullDevice.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TextureFixtures.h"
#include "tools/content/ContentArt.h"
#include "tools/formats/StaticMeshFile.h"
#include "world/maze/Maze.h"

namespace
{
void GenerateMazes(benchmark::State& state, const formats::LevelStyleFile& file)
{
    TempFolder folder;
    auto style = maze_styles::LoadStyle(folder, file);
    std::vector<double> times;
    int64_t cells = 0;
    for (auto _ : state)
        for (int32_t seed = 1; seed <= 100; ++seed)
        {
            const auto start = std::chrono::steady_clock::now();
            const Maze maze(*style, seed, 1);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            cells += maze.width * maze.height;
            benchmark::DoNotOptimize(maze.props.size());
        }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    state.counters["cells_per_maze"] = static_cast<double>(cells) / static_cast<double>(times.size());
}

void BM_MazeMinimalStyle(benchmark::State& state)
{
    GenerateMazes(state, maze_styles::MinimalStyle());
}
BENCHMARK(BM_MazeMinimalStyle)->Unit(benchmark::kMillisecond);

void BM_MazeFullStyle(benchmark::State& state)
{
    GenerateMazes(state, maze_styles::FullStyle());
}
BENCHMARK(BM_MazeFullStyle)->Unit(benchmark::kMillisecond);

void BM_MazeLargeStyle(benchmark::State& state)
{
    GenerateMazes(state, maze_styles::FullStyle(maze_styles::LargeRanges()));
}
BENCHMARK(BM_MazeLargeStyle)->Unit(benchmark::kMillisecond);

// Two wall sets with a model of its own for every piece kind the maze gives, each a textured
// box, read through a cache with a device that draws nothing.
void BM_LoadStyleWithTileModels(benchmark::State& state)
{
    TempFolder folder;
    SetProgramDirectoryForTesting(folder.Path());
    folder.Write("WALLS/stone.png", PngBytes(64, 64, 0xFF808080u));
    formats::LevelStyleFile file = maze_styles::FullStyle();
    for (size_t set = 0; set < file.walls.size(); ++set)
        for (int32_t kind = 1; kind <= 24; ++kind)
        {
            formats::StaticMeshFile piece;
            piece.textures = {{"stone.png", 0}};
            formats::MaterialRecord material;
            material.name = "STONE";
            material.textures[formats::MaterialRecord::Colour] = 0;
            piece.materials = {material};
            formats::StaticMeshFile::Object object;
            const float h = 1.0f + static_cast<float>(kind) * 0.1f;
            for (const content::Quad& quad : content::BoxQuads({-4, 0, 0}, {0, h * 10, 4}))
            {
                const auto base = static_cast<int32_t>(object.positions.size());
                for (int k = 0; k < 4; ++k)
                {
                    object.positions.push_back(quad.corners[k]);
                    object.positionIndices.push_back(base + k);
                }
                formats::StaticMeshFile::FaceGroup group;
                group.triangles = {{base, base + 1, base + 2}, {base, base + 2, base + 3}};
                object.groups.push_back(group);
            }
            piece.objects = {object};
            const std::string name =
                "WALLS/piece" + std::to_string(set) + "_" + std::to_string(kind) + ".mdl";
            const std::vector<uint8_t> bytes = formats::WriteStaticMesh(piece);
            folder.Write(name, std::string(bytes.begin(), bytes.end()));
            file.walls[set].pieces.push_back({std::string(kWallPieceKindNames[kind]), name, ""});
        }
    const std::string path = folder.Write("TEMPLATES/style.dat", formats::WriteLevelStyle(file).Str());
    HardwareInfo hardware;
    Settings settings(hardware, folder.Path(), folder.Path());
    RefManager cache(&settings, nullptr, folder.Path());
    NullDevice* device = NullDevice::CreateStandalone();
    for (auto _ : state)
    {
        LevelStyle style(device, &cache, path);
        benchmark::DoNotOptimize(style.CountWallModels(1, 5));
    }
    state.counters["tile_models"] = static_cast<double>(file.walls.size() * 24 * 2);
    cache.ClearAll();
    device->Release();
    SetProgramDirectoryForTesting("");
}
BENCHMARK(BM_LoadStyleWithTileModels)->Unit(benchmark::kMillisecond);
} // namespace
