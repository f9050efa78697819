// Skinned models per frame: 20 instances of a 3,000-vertex mesh (two influences a vertex,
// 40 bones) each skinning the shared buffer in its own pose and drawing it, on the null
// device (the processor's share) and on the GL device (with the upload; argument 0 draws
// the same frames without skinning, so the difference is the skinning and its upload); and
// 50 instances of the 40-bone skeleton updating two cross-fading channels each; and loading a
// mesh of a bone chain listed child first (each pass over the bones adds one), beside the same
// chain listed parent first (one pass).
#include "engine/skinned/SkinnedMesh.h"
#include "engine/skinned/SkinnedModel.h"

#include "support/GlTestDevice.h"
#include "support/NullDevice.h"
#include "tests/engine/SkinnedFixtures.h"
#include "tools/formats/AnimationList.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kBones = 40;
constexpr int kVertices = 3000;
constexpr int kFrames = 30;

formats::SkinnedMeshFile BigMesh()
{
    formats::SkinnedMeshFile file;
    for (int b = 0; b < kBones; ++b)
        file.bones.push_back(
            {"BONE" + std::to_string(b), b == 0 ? -1 : (b - 1) / 2, {0, 0.1f, 0}, IdentityRotation()});
    formats::SkinnedMeshFile::Segment segment;
    segment.name = "BODY";
    for (int v = 0; v < kVertices; ++v)
    {
        const float a = 0.01f * static_cast<float>(v);
        const formats::Vec3f p{std::cos(a), 0.001f * static_cast<float>(v), std::sin(a)};
        segment.vertices.push_back(
            {Influence(v % kBones, p, 0.6f), Influence((v * 7 + 3) % kBones, p, 0.4f)});
        segment.texCoords.push_back({a, 0});
    }
    for (int t = 0; t + 2 < kVertices; t += 3)
        segment.triangles.push_back({t, t + 1, t + 2, 0});
    file.segments = {segment};
    return file;
}

formats::AnimationClipFile Clip(float swing)
{
    formats::AnimationClipFile clip;
    for (int b = 0; b < kBones; ++b)
        clip.boneNames.push_back("BONE" + std::to_string(b));
    for (int f = 0; f < kFrames; ++f)
    {
        formats::AnimationClipFile::Frame frame;
        const float angle = swing * std::sin(0.2f * static_cast<float>(f));
        const float c = std::cos(angle), s = std::sin(angle);
        for (int b = 0; b < kBones; ++b)
            frame.boneKeys.push_back(
                formats::AnimationClipFile::BoneKey({0, 0.1f, 0}, {c, s, 0, -s, c, 0, 0, 0, 1}));
        clip.frames.push_back(frame);
    }
    return clip;
}

// The content of one model folder, and models of it on a device.
struct Herd
{
    explicit Herd(GraphicsDevice* deviceIn, int count) : device(deviceIn)
    {
        world.Write("BENCH/big.sms", formats::WriteSkinnedMesh(BigMesh()));
        world.Write("BENCH/walk.clp", formats::WriteAnimationClip(Clip(0.3f)));
        world.Write("BENCH/run.clp", formats::WriteAnimationClip(Clip(0.6f)));
        formats::AnimationListWriter list;
        list.Skinned("WALK", "walk.clp", 30).Skinned("RUN", "run.clp", 30);
        world.WriteText("BENCH/animation.dat", list.Str());
        for (int i = 0; i < count; ++i)
        {
            std::string listPath;
            models.push_back(
                FromId<SkinnedModel>(world.cache.CreateSkinnedModel(device, "BENCH/big.sms", "", listPath)));
        }
    }

    SkinnedWorld world;
    GraphicsDevice* device;
    std::vector<SkinnedModel*> models;
};

void SkinAndDraw(benchmark::State& state, GraphicsDevice* device, bool present)
{
    Herd herd(device, 20);
    device->SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 0.1f, 50.0f));
    for (std::size_t i = 0; i < herd.models.size(); ++i)
        herd.models[i]->SetPoseAtTime(0, static_cast<float>(i));
    const Matrix view = MatrixLookAtLH({0, 2, -6}, {0, 1, 0}, {0, 1, 0});
    for (auto _ : state)
    {
        // Every model differs from the one drawn before it, so each one skins the shared buffer.
        if (present)
            device->BeginScene();
        for (SkinnedModel* model : herd.models)
            model->Render(device, view, {0, -1, 0}, state.range(0) != 0);
        if (present)
        {
            device->EndScene();
            device->Present();
        }
    }
    state.counters["vertices/s"] = benchmark::Counter(double(kVertices) * double(herd.models.size()),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SkinAndDraw20ModelsNullDevice(benchmark::State& state)
{
    NullDevice* device = NullDevice::CreateStandalone();
    SkinAndDraw(state, device, false);
    device->Release();
}
BENCHMARK(BM_SkinAndDraw20ModelsNullDevice)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SkinAndDraw20ModelsGlDevice(benchmark::State& state)
{
    GlTestDevice gl(320, 240);
    if (!gl.Ok())
    {
        state.SkipWithError(gl.Failure().c_str());
        return;
    }
    SkinAndDraw(state, gl.device, true);
}
BENCHMARK(BM_SkinAndDraw20ModelsGlDevice)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_Update50ModelsTwoChannels(benchmark::State& state)
{
    NullDevice* device = NullDevice::CreateStandalone();
    {
        Herd herd(device, 50);
        for (SkinnedModel* model : herd.models)
        {
            model->PlayAnimation(0, true, 1.0f);
            // A fade that never ends keeps both channels playing.
            model->BlendToAnimation(1, true, 1.0e9f, 1.0f);
        }
        for (auto _ : state)
            for (SkinnedModel* model : herd.models)
                model->Update(1.0f / 60.0f);
        state.counters["models/s"] = benchmark::Counter(50, benchmark::Counter::kIsIterationInvariantRate);
        if (herd.models.front()->channels.size() != 2)
            state.SkipWithError("the cross-fade ended");
    }
    device->Release();
}
BENCHMARK(BM_Update50ModelsTwoChannels)->Unit(benchmark::kMicrosecond);

// Argument: bones in the chain; second argument 1 lists them child first.
void BM_LoadBoneChain(benchmark::State& state)
{
    const auto bones = static_cast<int>(state.range(0));
    const bool childFirst = state.range(1) != 0;
    formats::SkinnedMeshFile file;
    for (int i = 0; i < bones; ++i)
    {
        const int k = childFirst ? bones - 1 - i : i;
        const int parent = k == 0 ? -1 : (childFirst ? i + 1 : i - 1);
        file.bones.push_back({"BONE" + std::to_string(k), parent, {0, 0.1f, 0}, IdentityRotation()});
    }
    NullDevice* device = NullDevice::CreateStandalone();
    {
        SkinnedWorld world;
        const std::string path = world.Write("BENCH/chain.sms", formats::WriteSkinnedMesh(file));
        for (auto _ : state)
        {
            SkinnedMesh mesh(world.cache, &world.settings);
            if (!mesh.Load(device, path, world.files.Path()))
                state.SkipWithError("the chain did not load");
        }
    }
    device->Release();
}
BENCHMARK(BM_LoadBoneChain)->Args({1600, 1})->Args({1600, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);
} // namespace
