/*
 * Checks which device states make up the key of a shader program, so that draws differing only in
 * values share one. A fixture puts state on a null device through the usual calls, and a draw is
 * only the building of a key from that state and a vertex format. One test compares keys around
 * single changes of state; the other replays the warm-up passes and counts the distinct keys of
 * each. State stays on the device from one step to the next, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unordered_set>
#include <vector>

#include "platform/device/FixedFunctionShader.h"
#include "platform/gl/GlWarmUpSetUps.h"
#include "tests/support/NullDevice.h"

namespace
{

using TSS = TextureStageState;

struct KeyFixture : ::testing::Test
{
    NullDevice* device = NullDevice::CreateStandalone();
    DeviceTexture* flat = nullptr;
    DeviceCubeTexture* cube = nullptr;

    KeyFixture()
    {
        device->CreateTexture(4, 4, 0, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &flat);
        device->CreateCubeTexture(4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &cube);
    }
    ~KeyFixture() override
    {
        // The textures are released before the device that made them.
        flat->Release();
        cube->Release();
        device->Release();
    }

    void Stage(uint32_t stage, TSS state, uint32_t value)
    {
        device->SetTextureStageState(stage, state, value);
    }
    void Op(uint32_t stage, TextureOp op, uint32_t arg1, uint32_t arg2)
    {
        Stage(stage, TSS::ColorOp, static_cast<uint32_t>(op));
        Stage(stage, TSS::ColorArg1, arg1);
        Stage(stage, TSS::ColorArg2, arg2);
    }
    void Render(RenderState state, uint32_t value) { device->SetRenderState(state, value); }

    // The frame's own defaults after every device creation and reset.
    void FrameDefaults()
    {
        for (uint32_t s = 0; s < 3; ++s)
        {
            Stage(s, TSS::MinFilter, static_cast<uint32_t>(TextureFilter::Linear));
            Stage(s, TSS::MagFilter, static_cast<uint32_t>(TextureFilter::Linear));
            Stage(s, TSS::MipFilter, static_cast<uint32_t>(TextureFilter::Linear));
            Op(s, s == 0 ? TextureOp::Modulate : TextureOp::Disable, TextureArg::kTexture,
               TextureArg::kCurrent);
            Stage(s, TSS::AlphaOp, static_cast<uint32_t>(TextureOp::Modulate));
            Stage(s, TSS::AlphaArg1, TextureArg::kDiffuse);
            Stage(s, TSS::AlphaArg2, TextureArg::kCurrent);
            // Stages 1 and 2 read the first set of texture coordinates; stage 0 keeps what the
            // device has.
            if (s > 0)
                Stage(s, TSS::TexCoordIndex, 0);
        }
        Render(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
        Render(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
        Render(RenderState::Lighting, 1);
        Render(RenderState::AlphaTestEnable, 0);
        Render(RenderState::SpecularEnable, 1);
        Render(RenderState::LocalViewer, 0);
    }

    // A scene light set-up: one directional light and two point lights.
    void SceneLights()
    {
        DeviceLight sun;
        device->SetLight(0, sun);
        device->LightEnable(0, true);
        DeviceLight lamp;
        lamp.type = LightType::Point;
        lamp.range = 10.0f;
        for (uint32_t i = 1; i <= 2; ++i)
        {
            device->SetLight(i, lamp);
            device->LightEnable(i, true);
        }
    }

    void ResetDevice()
    {
        PresentParameters params = device->GetPresentParameters();
        device->Reset(params);
    }

    // Equal keys fall together here, so the size after a pass is the number of programs it needs.
    std::unordered_set<ProgramKey, ProgramKeyHash> keys;
    void Draw(uint32_t fvf) { keys.insert(BuildProgramKey(device->GetState(), fvf)); }
};

} // namespace

TEST_F(KeyFixture, StatesTheSetUpDoesNotReadDoNotSplitTheCache)
{
    FrameDefaults();
    device->SetTexture(0, flat);
    const ProgramKey base = BuildProgramKey(device->GetState(), 0x112);
    const std::vector<std::function<void()>> irrelevant = {
        [&] { Render(RenderState::TextureFactor, 0x12345678u); }, // a value, not a shape
        [&] { Render(RenderState::AlphaBlendEnable, 1); },        // raster state
        [&] { Stage(1, TSS::ColorArg1, TextureArg::kSpecular); }, // stage 1 is disabled
        [&] { Stage(0, TSS::MinFilter, static_cast<uint32_t>(TextureFilter::Point)); },       // sampler state
        [&] { Render(RenderState::FogTableMode, static_cast<uint32_t>(FogMode::Linear)); },   // fog is off
        [&] { Render(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Greater)); }, // test is off
        [&] { device->SetTexture(2, cube); },                                                 // unused stage
        [&] { device->LightEnable(5, true); }, // lights are values, whatever their number
    };
    // No change is undone, so each comes on top of those before it, and all are held against the
    // same base. When several fail, the lowest number is the one to look at.
    for (size_t i = 0; i < irrelevant.size(); ++i)
    {
        irrelevant[i]();
        EXPECT_TRUE(BuildProgramKey(device->GetState(), 0x112) == base) << "change " << i;
    }
    const std::vector<std::function<void()>> relevant = {
        [&] { Stage(0, TSS::ColorOp, static_cast<uint32_t>(TextureOp::Modulate2x)); },
        [&] { device->SetTexture(0, cube); },
        [&] { Render(RenderState::Lighting, 0); },
        [&] { Render(RenderState::AlphaTestEnable, 1); },
    };
    for (size_t i = 0; i < relevant.size(); ++i)
    {
        relevant[i]();
        EXPECT_FALSE(BuildProgramKey(device->GetState(), 0x112) == base) << "change " << i;
    }
    // Both keys are built from the same state, so the one bit between the formats is all that can
    // set them apart.
    EXPECT_FALSE(BuildProgramKey(device->GetState(), 0x152) == BuildProgramKey(device->GetState(), 0x112))
        << "the vertex format is part of the key";
}

TEST_F(KeyFixture, AFrameOfEachPassTypeNeedsFewPrograms)
{
    struct Count
    {
        const char* pass;
        size_t programs;
    };
    std::vector<Count> counts;
    // Closes a pass: notes how many keys it gathered and empties the set, so that the next count
    // starts from zero.
    auto finish = [&](const char* pass)
    {
        counts.push_back({pass, keys.size()});
        keys.clear();
    };

    // The passes the device warms up at creation: static meshes (every group, with cube,
    // specular, normal mapping and alpha writes on, under the scene's lights), particles and
    // glows (each with and without opacity fading and animated frames), the 2D overlay and
    // motion blur.
    const char* const passes[] = {"static mesh", "particles and glows, all variants", "overlay",
                                  "motion blur"};
    size_t resets = 0;
    WarmUpSetUps setUps(device, flat, cube);
    setUps.Run([&](uint32_t fvf) { Draw(fvf); },
               [&]
               {
                   // This callback has to come before each pass and once more after the last. The
                   // first call has no pass to close; calls two to five close passes[0] to
                   // passes[3], so a new warm-up pass needs its name in the array, or the index
                   // runs past the end.
                   if (resets > 0)
                       finish(passes[resets - 1]);
                   ResetDevice();
                   // The lights belong to the static meshes, the first pass, so they are set only
                   // after the first reset.
                   if (resets == 0)
                       SceneLights();
                   ++resets;
               });

    for (const Count& count : counts)
        std::printf("programs for %s: %zu\n", count.pass, count.programs);
    // Ends the test if a pass is missing, since the lines below index four counts. Those numbers
    // are exact, so a key that comes to split or merge the draws of a pass shows up here, and the
    // counts printed above give the new figures.
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0].programs, 8u);
    EXPECT_EQ(counts[1].programs, 6u);
    EXPECT_EQ(counts[2].programs, 2u);
    EXPECT_EQ(counts[3].programs, 2u);
}
