// Animated (morph) meshes: loading a generated 2,000-vertex, 200-frame file, and drawing
// 30 instances of it with two blended channels each frame. Every instance poses the shared
// vertex buffer before its draw, so each draw uploads the whole buffer; the upload alone,
// the posing alone and the draws alone are measured beside the full frame so that their
// shares can be read off. Run the GL ones under a display (xvfb-run with the software
// renderer for the reference figure).
//
// Memory of the loaded mesh: the frame lists hold 2,000 x 200 positions and as many
// normals at 12 bytes each (9.6 MB); the file itself is 3.2 MB of frame vertices and is
// dropped after loading; the device holds one frame (64 KB of vertices).

#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/EngineLoaders.h"
#include "engine/morph/AnimatedMesh.h"
#include "engine/morph/AnimatedModel.h"
#include "support/GlTestDevice.h"
#include "support/NullDevice.h"
#include "support/TempFolder.h"
#include "tools/formats/AnimatedMeshFile.h"
#include "tools/formats/AnimationList.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int kColumns = 50;
constexpr int kRows = 40; // 2,000 vertices
constexpr int kFrames = 200;
constexpr int kInstances = 30;

std::vector<std::uint8_t> WavingSheet()
{
    formats::AnimatedMeshFile file;
    file.version = formats::AnimatedMeshFile::Version::V2;
    file.scale = 1.0f;
    file.stepDivisor = 64;
    file.frameCount = kFrames;
    formats::AnimatedMeshFile::Surface surface;
    surface.name = "SHEET";
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c)
        {
            const int a = r * kColumns + c;
            surface.triangles.push_back({a, a + 1, a + kColumns + 1, 0});
            surface.triangles.push_back({a, a + kColumns + 1, a + kColumns, 0});
        }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            surface.texCoords.push_back({float(c) / kColumns, float(r) / kRows});
    for (int f = 0; f < kFrames; ++f)
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
            {
                const float wave = std::sin(0.3f * float(c) + 0.05f * float(f)) * std::cos(0.2f * float(r));
                surface.vertices.push_back({static_cast<std::int16_t>(c * 16),
                                            static_cast<std::int16_t>(r * 16),
                                            static_cast<std::int16_t>(wave * 64.0f),
                                            formats::EncodeAngleNormal({0.0f, wave * 0.5f, -1.0f})});
            }
    file.surfaces.push_back(surface);
    return formats::WriteAnimatedMesh(file);
}

struct Scene30
{
    explicit Scene30(GraphicsDevice* deviceIn) : device(deviceIn)
    {
        folder.Write("SHEET/sheet.ams", std::string(bytes.begin(), bytes.end()));
        formats::AnimationListWriter list;
        list.Animated("WAVE", 0, kFrames - 1, 30).Animated("FLAP", 50, 150, 45);
        folder.Write("SHEET/animation.dat", list.Str());
        cache.SetEngineResources(&GetEngineLoaders());
        for (int i = 0; i < kInstances; ++i)
        {
            std::string listPath;
            AnimatedModel* model =
                FromId<AnimatedModel>(cache.CreateAnimatedModel(device, "SHEET/sheet.ams", "", listPath));
            model->PlayAnimation(0, true, 1.0f + 0.01f * float(i));
            // A long cross-fade keeps both channels in every frame that is measured.
            model->BlendToAnimation(1, true, 1e6f, 1.0f);
            model->Update(0.1f * float(i));
            models.push_back(model);
        }
    }
    ~Scene30() { cache.ClearAll(); }

    void Frame(bool update, bool draw)
    {
        const Matrix view = MatrixLookAtLH({12.0f, 8.0f, -30.0f}, {12.0f, 8.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        for (AnimatedModel* model : models)
        {
            model->Update(1.0f / 60.0f);
            if (draw)
                model->Render(device, view, Vec3{0.0f, 0.0f, 1.0f}, update);
            else if (update)
                model->GetMesh()->GetGeometry()->BlendChannels(model->channels);
        }
    }

    std::vector<std::uint8_t> bytes = WavingSheet();
    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    RefManager cache{&settings, nullptr, folder.Path()};
    GraphicsDevice* device;
    std::vector<AnimatedModel*> models;
};

void MorphLoad2000Vertices200Frames(benchmark::State& state)
{
    NullDevice* device = NullDevice::CreateStandalone();
    TempFolder folder;
    const std::vector<std::uint8_t> bytes = WavingSheet();
    const std::string path = folder.Write("sheet.ams", std::string(bytes.begin(), bytes.end()));
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    RefManager cache{&settings, nullptr, folder.Path()};
    std::size_t frameBytes = 0;
    for (auto _ : state)
    {
        AnimatedMesh mesh(cache, settings);
        if (!mesh.LoadFile(device, path, folder.Path()))
        {
            state.SkipWithError("the generated mesh did not load");
            break;
        }
        frameBytes =
            (mesh.GetGeometry()->Positions().size() + mesh.GetGeometry()->Normals().size()) * sizeof(Vec3);
        benchmark::DoNotOptimize(mesh.GetBoxMax());
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["frame_lists_MB"] = double(frameBytes) / 1e6;
    device->Release();
}
BENCHMARK(MorphLoad2000Vertices200Frames)->Unit(benchmark::kMillisecond);

// Posing alone: 30 two-channel blends into the shared buffer, no device work (null device).
void MorphPose30InstancesTwoChannels(benchmark::State& state)
{
    NullDevice* device = NullDevice::CreateStandalone();
    {
        Scene30 scene(device);
        for (auto _ : state)
            scene.Frame(true, false);
    }
    device->Release();
}
BENCHMARK(MorphPose30InstancesTwoChannels)->Unit(benchmark::kMillisecond);

void GlFrame(benchmark::State& state, bool update, bool draw, bool uploadOnly)
{
    GlTestDevice gl(256, 256);
    if (!gl.Ok())
    {
        state.SkipWithError(gl.Failure().c_str());
        return;
    }
    {
        Scene30 scene(gl.device);
        gl.device->SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(0.9f, 1.0f, 0.1f, 100.0f));
        VertexBuffer* buffer = scene.models[0]->GetMesh()->GetGeometry()->GetVertexBuffer();
        for (auto _ : state)
        {
            gl.device->BeginScene();
            gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
            if (uploadOnly)
            {
                // The buffer marked written 30 times, each followed by one draw that uploads it.
                const Matrix view =
                    MatrixLookAtLH({12.0f, 8.0f, -30.0f}, {12.0f, 8.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
                for (AnimatedModel* model : scene.models)
                {
                    std::uint8_t* data = nullptr;
                    buffer->Lock(0, 0, &data, 0);
                    buffer->Unlock();
                    model->RenderSimple(gl.device, view, false);
                }
            }
            else
                scene.Frame(update, draw);
            gl.device->EndScene();
            gl.device->Present();
        }
    }
}

void MorphGl30InstancesPosedAndDrawn(benchmark::State& state)
{
    GlFrame(state, true, true, false);
}
// The same draws with no pose written: nothing to upload.
void MorphGl30InstancesDrawnOnly(benchmark::State& state)
{
    GlFrame(state, false, true, false);
}
// Whole-buffer uploads with the plainest draw of each, no posing.
void MorphGl30BufferUploadsWithPlainDraws(benchmark::State& state)
{
    GlFrame(state, false, true, true);
}
BENCHMARK(MorphGl30InstancesPosedAndDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(MorphGl30InstancesDrawnOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(MorphGl30BufferUploadsWithPlainDraws)->Unit(benchmark::kMillisecond);
} // namespace
