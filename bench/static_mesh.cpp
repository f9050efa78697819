// Static meshes: loading a generated 20,000-triangle mesh (the whole road: read, check, split,
// optimise, buffers, collision), ray and sphere queries against its collision mesh, and
// drawing 500 instances of a small textured mesh a frame on the GL device. Run the drawing
// under a display (xvfb-run with the software renderer for the reference figure).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/static/StaticMesh.h"
#include "platform/core/Random.h"
#include "tests/support/GlTestDevice.h"
#include "tests/support/NullDevice.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TextureFixtures.h"
#include "tools/formats/StaticMeshFile.h"

namespace
{
using formats::StaticMeshFile;

// A rolling height field of side x side quads (two triangles each), one normal per position.
std::vector<uint8_t> GridMesh(int side, bool textured)
{
    StaticMeshFile file;
    StaticMeshFile::Object object;
    StaticMeshFile::TexCoords tex;
    StaticMeshFile::Normals normals;
    const auto height = [](float x, float z) { return std::sin(x * 0.3f) * std::cos(z * 0.2f); };
    // Both loops include the far edge, since side quads need side + 1 positions: a side of 100
    // gives 101 x 101 = 10,201.
    for (int z = 0; z <= side; ++z)
        for (int x = 0; x <= side; ++x)
        {
            const auto fx = static_cast<float>(x), fz = static_cast<float>(z);
            object.positions.push_back({fx, height(fx, fz), fz});
            tex.coords.push_back({fx / static_cast<float>(side), fz / static_cast<float>(side)});
            // The two samples lie one unit apart, so their difference is already the slope. The
            // normal is then (-dx, 1, -dz) scaled to unit length, and the 1 keeps that length from
            // being zero.
            const float dx = height(fx + 0.5f, fz) - height(fx - 0.5f, fz);
            const float dz = height(fx, fz + 0.5f) - height(fx, fz - 0.5f);
            const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
            normals.normals.push_back(
                formats::EncodeAngleNormal({-dx / length, 1.0f / length, -dz / length}));
        }
    StaticMeshFile::FaceGroup group;
    const int row = side + 1;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
        {
            // Positions were pushed row by row along x, so one step in z is row entries. With side
            // 4 (row 5), the quad at x = 1, z = 2 has corners 11, 16, 17 and 12.
            const int32_t p[4] = {z * row + x, (z + 1) * row + x, (z + 1) * row + x + 1, z * row + x + 1};
            // Splits the quad along the diagonal from corner 0 to corner 2. The three index lists
            // grow in step, so one corner number selects position, texture coordinate and normal
            // alike.
            for (const int corner : {0, 1, 2, 0, 2, 3})
            {
                object.positionIndices.push_back(p[corner]);
                tex.indices.push_back(p[corner]);
                normals.indices.push_back(p[corner]);
            }
            // Triangles refer to corners, that is, entries of the index lists, and not to
            // positions. c is the first of the six corners just added: after the second quad there
            // are 12, so c is 6 and the triangles are 6, 7, 8 and 9, 10, 11.
            const auto c = static_cast<int32_t>(object.positionIndices.size()) - 6;
            group.triangles.push_back({c, c + 1, c + 2});
            group.triangles.push_back({c + 3, c + 4, c + 5});
        }
    object.texCoords = tex;
    object.normals = normals;
    object.groups = {group};
    file.objects = {object};
    if (textured)
    {
        file.textures = {{"grid.png", 0}};
        formats::MaterialRecord material;
        material.name = "GRID";
        // The value is an index into file.textures, where grid.png is the only entry.
        material.textures[formats::MaterialRecord::Colour] = 0;
        file.materials = {material};
    }
    return formats::WriteStaticMesh(file);
}

// The order of the members matters: settings is built from hardware and folder, so both must be
// declared before it.
struct Program
{
    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
};

void StaticMeshLoad20000Triangles(benchmark::State& state)
{
    Program program;
    // 100 x 100 quads of two triangles make the 20,000 that the loop checks for.
    const std::vector<uint8_t> bytes = GridMesh(100, false);
    const std::string path = program.folder.Write("MODELS/grid.mdl", std::string(bytes.begin(), bytes.end()));
    GraphicsDevice* device = RecordingDevice::CreateStandalone();
    RefManager cache(&program.settings, nullptr, program.folder.Path());
    for (auto _ : state)
    {
        // The mesh lives for one iteration, so its destruction is timed along with the load, and
        // it is gone before the device is released after the loop.
        StaticMesh mesh(&cache, &program.settings);
        mesh.Load(device, path, "", true, false);
        // A load that failed or dropped triangles would give a meaninglessly good time, so it ends
        // the run with an error instead.
        if (!mesh.IsLoaded() || mesh.triangleCount != 20000)
        {
            state.SkipWithError("the grid did not load");
            break;
        }
        benchmark::DoNotOptimize(mesh.collisionMesh.get());
        // The device records its calls, and without this the log would keep growing from one
        // iteration to the next.
        static_cast<RecordingDevice*>(device)->ClearLog();
    }
    device->Release();
}

void StaticMeshQueries(benchmark::State& state, bool sphere)
{
    Program program;
    const std::vector<uint8_t> bytes = GridMesh(100, false);
    const std::string path = program.folder.Write("MODELS/grid.mdl", std::string(bytes.begin(), bytes.end()));
    RefManager cache(&program.settings, nullptr, program.folder.Path());
    StaticMesh mesh(&cache, &program.settings);
    // The queries need only the collision mesh, so no device is passed.
    mesh.Load(nullptr, path, "", true, false);
    const CollisionMesh& collision = *mesh.collisionMesh;
    // The same seed gives the ray and the sphere variant the same 256 starting points.
    GameSrand(7);
    std::vector<Vec3> starts;
    for (int i = 0; i < 256; ++i)
        starts.push_back({static_cast<float>(GameRand() % 100), 3.0f, static_cast<float>(GameRand() % 100)});
    size_t i = 0, hits = 0;
    for (auto _ : state)
    {
        const Vec3 start = starts[i++ & 255];
        // The segment falls from y = 3 to y = -3 through a field whose heights stay within -1 and
        // 1. In that band it has moved 0.5 to 1.0 along x, so even a start at x = 99 meets the
        // grid before its edge at 100.
        const Vec3 end{start.x + 1.5f, -3.0f, start.z + 0.5f};
        // The box encloses the segment with a margin of 1 on each side, which leaves room for the
        // sphere's radius of 0.5.
        Vec3 boxMin{std::min(start.x, end.x) - 1, -4, std::min(start.z, end.z) - 1};
        Vec3 boxMax{std::max(start.x, end.x) + 1, 4, std::max(start.z, end.z) + 1};
        Vec3 point, contact, normal;
        // Reset for each query, so the distance of an earlier hit cannot affect the next one.
        float best = CollisionMesh::kNoHit;
        const bool hit =
            sphere ? collision.SweepSphere(start, end, boxMin, boxMax, 0.5f, point, contact, normal, best)
                   : collision.Raycast(start, end, boxMin, boxMax, point, normal, best);
        hits += hit ? 1 : 0;
    }
    state.counters["queries_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // i has counted the queries made. The lower bound of 1 avoids dividing by zero when the loop
    // never ran.
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(std::max<size_t>(i, 1));
}

// One frame: every instance drawn with its own model-view matrix.
void DrawInstances(StaticMesh& mesh, GraphicsDevice* device, int instances)
{
    for (int i = 0; i < instances; ++i)
    {
        Matrix modelView = MatrixIdentity();
        // Scales the mesh of 4 x 4 units down to 0.32, less than the spacing of 0.6 by 0.5, so
        // neighbours do not overlap.
        modelView.m[0][0] = modelView.m[1][1] = modelView.m[2][2] = 0.08f;
        // Lays the instances out in rows of 25, with the translation in the matrix's fourth row.
        // Instance 27 is column 2 of row 1, at x = -6.0 and y = -4.3; 500 instances fill 20 rows.
        modelView.m[3][0] = static_cast<float>(i % 25) * 0.6f - 7.2f;
        modelView.m[3][1] = static_cast<float>(i / 25) * 0.5f - 4.8f;
        modelView.m[3][2] = 15.0f;
        mesh.RenderWithoutCube(device, modelView, Vec3{0.0f, -1.0f, 1.0f});
    }
}

void StaticMeshDraw500Instances(benchmark::State& state)
{
    constexpr int kInstances = 500;
    GlTestDevice gl(256, 256);
    if (!gl.Ok())
    {
        state.SkipWithError(("no GL device (run under a display): " + gl.Failure()).c_str());
        return;
    }
    Program program;
    // The picture goes beside the model under the name GridMesh writes into the textured file, and
    // must exist before either mesh is loaded.
    program.folder.Write("MODELS/grid.png", PngBytes(16, 16, 0xFF8060C0u));
    const std::vector<uint8_t> bytes = GridMesh(4, true); // 32 triangles
    const std::string path =
        program.folder.Write("MODELS/small.mdl", std::string(bytes.begin(), bytes.end()));
    RefManager cache(&program.settings, nullptr, program.folder.Path());
    {
        // The calls of one frame, counted once on a recording device.
        RecordingDevice* recorder = RecordingDevice::CreateStandalone();
        {
            // The inner scope destroys this mesh before the recorder it was loaded on is released.
            StaticMesh counted(&cache, &program.settings);
            counted.Load(recorder, path, "", true, true);
            // Drops the calls made by loading, so that the log holds those of a single frame.
            recorder->ClearLog();
            DrawInstances(counted, recorder, kInstances);
        }
        size_t draws = 0, changes = 0;
        // rfind with position 0 tests whether the line starts with the name. Every other logged
        // call counts as a state change, whatever it does.
        for (const std::string& line : recorder->GetLog())
            (line.rfind("DrawIndexedPrimitive", 0) == 0 ? draws : changes) += 1;
        recorder->Release();

        // Declared after gl, program and cache, so it is destroyed before all three.
        StaticMesh mesh(&cache, &program.settings);
        mesh.Load(gl.device, path, "", true, true);
        if (!mesh.IsLoaded())
        {
            state.SkipWithError("the small mesh did not load");
            return;
        }
        Matrix projection = MatrixPerspectiveFovLH(0.8f, 1.0f, 1.0f, 100.0f);
        // Set once, outside the timed loop. The instances' depth of 15 lies between the near plane
        // at 1 and the far plane at 100.
        gl.device->SetTransform(TransformType::Projection, projection);
        for (auto _ : state)
        {
            gl.device->BeginScene();
            gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
            DrawInstances(mesh, gl.device, kInstances);
            gl.device->EndScene();
            // Presenting is part of the timed frame, so the figure covers more than issuing the
            // draw calls.
            gl.device->Present();
        }
        const auto frames = static_cast<double>(state.iterations());
        state.counters["draws_per_frame"] = static_cast<double>(draws);
        state.counters["state_changes_per_frame"] = static_cast<double>(changes);
        // The recorded count for one frame times the frames run gives the total, which kIsRate
        // divides by the elapsed time.
        state.counters["draws_per_second"] =
            benchmark::Counter(frames * static_cast<double>(draws), benchmark::Counter::kIsRate);
        state.counters["state_changes_per_second"] =
            benchmark::Counter(frames * static_cast<double>(changes), benchmark::Counter::kIsRate);
    }
}
} // namespace

BENCHMARK(StaticMeshLoad20000Triangles)->Unit(benchmark::kMillisecond);
// Both variants share one function; the last argument selects the sphere sweep over the ray.
BENCHMARK_CAPTURE(StaticMeshQueries, ray, false);
BENCHMARK_CAPTURE(StaticMeshQueries, sphere, true);
// Wall-clock time also takes in waiting and rendering done on other threads, which the benchmark
// thread's CPU time would miss.
BENCHMARK(StaticMeshDraw500Instances)->Unit(benchmark::kMillisecond)->UseRealTime();
