// A town-sized scene (10,000 parts over 100 meshes, 50 materials, 200,000 corners):
// loading it whole (target under a second), and per frame the visibility walk and the main
// pass on the null device. The state changes a frame costs are counted once on the
// recording device and reported beside the timings.
#include "engine/scene/Scene.h"
#include "engine/render/Camera.h"

#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "tests/support/NullDevice.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TextureFixtures.h"
#include "tools/formats/SceneFile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
using namespace formats;

// The grid constants multiply out to 10 x 10 x 10 x 10 = 10,000 parts. LoadTownSizedScene checks
// that total as a literal, so it must change with them.
constexpr int kMeshesPerSide = 10; // 100 meshes of 100 x 100 units
constexpr int kGroupsPerSide = 10; // 100 parts per mesh, each a 10-unit tile
constexpr int kQuadsPerGroup = 5;  // 20 corners, 10 triangles per part
constexpr int kMaterials = 50;
// Equals ten groups of the 10-unit tiles laid out below, so neighbouring meshes meet edge to edge.
constexpr float kMeshSide = 100.0f;

// Builds the scene in memory. Points are local to their mesh and the origin alone moves each one
// to its place, so the 100 meshes differ just in origin and materials.
SceneFile TownSizedScene()
{
    SceneFile scene;
    for (int t = 0; t < kMaterials; ++t)
    {
        // The name must match a file that Town writes beside the scene. Texture, material and slot
        // all share the number t.
        scene.textures.push_back({"tex" + std::to_string(t) + ".png", t});
        MaterialRecord m;
        m.name = "M" + std::to_string(t);
        m.slot = t;
        m.textures[MaterialRecord::Colour] = t;
        scene.materials.push_back(m);
    }
    for (int mz = 0; mz < kMeshesPerSide; ++mz)
        for (int mx = 0; mx < kMeshesPerSide; ++mx)
        {
            SceneFile::Mesh mesh;
            mesh.origin = {mx * kMeshSide, 0, mz * kMeshSide};
            SceneFile::TexCoords tex;
            SceneFile::Normals normals;
            // One normal and four texture coordinates serve the whole mesh; the corners refer to
            // them by index.
            normals.normals = {EncodeAngleNormal({0, 1, 0})};
            tex.coords = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int gz = 0; gz < kGroupsPerSide; ++gz)
                for (int gx = 0; gx < kGroupsPerSide; ++gx)
                {
                    SceneFile::Group group;
                    // Within a mesh gx + gz * 10 runs from 0 to 99, so each of the 50 materials
                    // falls on exactly two parts. For mx 3, mz 2, gx 4, gz 5 the sum is 21 + 6 + 4
                    // + 50 = 81, giving material 31.
                    group.material =
                        static_cast<std::int16_t>((mx * 7 + mz * 3 + gx + gz * kGroupsPerSide) % kMaterials);
                    for (int q = 0; q < kQuadsPerGroup; ++q)
                    {
                        // Five strips 2 units wide fill the 10-unit tile.
                        const float x0 = gx * 10.0f + q * 2.0f, z0 = gz * 10.0f;
                        const float h = static_cast<float>((gx + gz + q) % 3);
                        // Read before the insert, so it is the index of this quad's first point.
                        // Points and corners both grow by four a quad, which keeps the two
                        // numberings equal.
                        const auto base = static_cast<std::int32_t>(mesh.points.size());
                        mesh.points.insert(
                            mesh.points.end(),
                            {{x0, h, z0}, {x0, h, z0 + 10}, {x0 + 2, h, z0 + 10}, {x0 + 2, h, z0}});
                        for (std::int32_t k = 0; k < 4; ++k)
                        {
                            mesh.cornerPoints.push_back(base + k);
                            tex.channel0.push_back(k);
                            normals.indices.push_back(0);
                        }
                        // The quad is split along the diagonal from its first corner to its third,
                        // both halves wound the same way: base 20 gives 20, 21, 22 and 20, 22, 23.
                        group.triangles.push_back({base, base + 1, base + 2});
                        group.triangles.push_back({base, base + 2, base + 3});
                    }
                    mesh.groups.push_back(group);
                }
            mesh.texCoords = tex;
            mesh.normals = normals;
            scene.meshes.push_back(mesh);
        }
    return scene;
}

// The files and settings shared by the benchmarks. The settings are built from the folder and the
// hardware, so they must stay declared after both.
struct Town
{
    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    std::string path;

    Town()
    {
        // The colour bytes are 5t, 3t and t. At t = 49 they reach 245, 147 and 49, so none carries
        // into the next and the top byte stays 0xFF.
        for (int t = 0; t < kMaterials; ++t)
            folder.Write("TOWN/tex" + std::to_string(t) + ".png",
                         PngBytes(8, 8, 0xFF000000u | (t * 0x050301u)));
        const std::vector<std::uint8_t> bytes = WriteScene(TownSizedScene());
        path = folder.Write("TOWN/big.scn", std::string(bytes.begin(), bytes.end()));
        settings.SetInt(IntSetting::ScreenWidth, 1024);
        settings.SetInt(IntSetting::ScreenHeight, 768);
    }
};

// Built on the first call and kept until the program ends, so the files are written once and the
// settings outlive every LoadedTown pointing at them.
Town& TheTown()
{
    static Town town;
    return town;
}

// A loaded town on a device of its own, and a street-level camera looking across it.
struct LoadedTown
{
    GraphicsDevice* device;
    std::unique_ptr<RefManager> cache;
    std::unique_ptr<Scene> scene;
    Camera camera{&TheTown().settings};

    explicit LoadedTown(GraphicsDevice* device) : device(device)
    {
        Town& town = TheTown();
        cache = std::make_unique<RefManager>(&town.settings, nullptr, town.folder.Path());
        scene = std::make_unique<Scene>(cache.get(), &town.settings);
        scene->Load(device, town.path, "", true, false, true);
        // The town covers 0 to 1000 on x and z, so the eye stands midway across, near the front
        // edge, looking inward and down.
        camera.eye = {500, 20, 100};
        camera.target = {500, 0, 400};
        camera.Update();
    }
    ~LoadedTown()
    {
        // Users go before what they use: scene, cache, then device. Left to the members' own
        // destruction, scene and cache would outlive the released device.
        scene.reset();
        cache.reset();
        device->Release();
    }
};

// Counts what the last CollectVisibleParts left in the lists.
std::size_t VisibleParts(const Scene& scene)
{
    std::size_t n = 0;
    for (const auto& classLists : scene.visiblePartLists)
        for (const auto& slot : classLists)
            n += slot.size();
    return n;
}

void LoadTownSizedScene(benchmark::State& state)
{
    Town& town = TheTown();
    GraphicsDevice* device = NullDevice::CreateStandalone();
    for (auto _ : state)
    {
        // A fresh cache each time keeps one iteration from reusing what the last one loaded. Both
        // locals die inside the loop, so tearing them down is timed too.
        RefManager cache(&town.settings, nullptr, town.folder.Path());
        Scene scene(&cache, &town.settings);
        scene.Load(device, town.path, "", true, false, true);
        if (!scene.IsLoaded() || scene.partCount != 10000)
            state.SkipWithError("the town did not load");
        benchmark::DoNotOptimize(scene.partCount);
    }
    device->Release();
}

void CollectVisibleParts(benchmark::State& state)
{
    LoadedTown town(NullDevice::CreateStandalone());
    for (auto _ : state)
    {
        town.scene->CollectVisibleParts(town.camera.frustum);
        benchmark::DoNotOptimize(town.scene->visiblePartLists.data());
    }
    state.counters["visible parts"] = static_cast<double>(VisibleParts(*town.scene));
}

// Times the visibility walk and the drawing together, then counts the calls on a second town, so
// that keeping the log adds nothing to the timings.
void DrawFrame(benchmark::State& state)
{
    LoadedTown town(NullDevice::CreateStandalone());
    for (auto _ : state)
    {
        town.scene->CollectVisibleParts(town.camera.frustum);
        town.scene->Draw(town.device, town.camera.view, nullptr);
    }
    // What one frame asks of the device.
    LoadedTown recorded(RecordingDevice::CreateStandalone());
    auto* recorder = static_cast<RecordingDevice*>(recorded.device);
    // Drops the calls logged while the town loaded, leaving one frame in the log.
    recorder->ClearLog();
    recorded.scene->CollectVisibleParts(recorded.camera.frustum);
    recorded.scene->Draw(recorder, recorded.camera.view, nullptr);
    std::size_t draws = 0, states = 0;
    // A line that begins with "Draw" is a draw; any other line counts as a state change.
    for (const std::string& line : recorder->GetLog())
        (line.rfind("Draw", 0) == 0 ? draws : states) += 1;
    state.counters["draws per frame"] = static_cast<double>(draws);
    state.counters["state changes per frame"] = static_cast<double>(states);
    state.counters["visible parts"] = static_cast<double>(VisibleParts(*recorded.scene));
}
} // namespace

BENCHMARK(LoadTownSizedScene)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CollectVisibleParts)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawFrame)->Unit(benchmark::kMillisecond);
