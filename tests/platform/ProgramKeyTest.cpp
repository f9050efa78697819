#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unordered_set>
#include <vector>

#include "platform/device/FixedFunctionShader.h"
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
    auto finish = [&](const char* pass)
    {
        counts.push_back({pass, keys.size()});
        keys.clear();
    };

    // Static mesh, every group, with cube, specular, normal mapping and alpha writes on.
    FrameDefaults();
    SceneLights();
    device->SetTexture(0, flat);
    Draw(0x112); // group 0
    Op(0, TextureOp::DotProduct3, TextureArg::kTexture, TextureArg::kTFactor);
    Op(1, TextureOp::AddSmooth, TextureArg::kDiffuse, TextureArg::kCurrent);
    Op(2, TextureOp::Modulate, TextureArg::kTexture, TextureArg::kCurrent);
    device->SetTexture(2, flat);
    Render(RenderState::SpecularEnable, 0);
    Draw(0x112); // group 8, normal mapped
    Render(RenderState::SpecularEnable, 1);
    Op(0, TextureOp::Modulate, TextureArg::kTexture, TextureArg::kCurrent);
    Stage(1, TSS::ColorOp, static_cast<uint32_t>(TextureOp::Disable));
    Stage(2, TSS::ColorOp, static_cast<uint32_t>(TextureOp::Disable));
    auto environment = [&](DeviceBaseTexture* map)
    {
        Stage(0, TSS::AlphaArg1, TextureArg::kTexture);
        Stage(1, TSS::TexCoordIndex, TexCoordIndex::kCameraSpaceReflectionVector);
        Op(1, TextureOp::ModulateAlphaAddColor, TextureArg::kCurrent, TextureArg::kTexture);
        device->SetTexture(1, map);
        Render(RenderState::SpecularEnable, 0);
        Op(2, TextureOp::ModulateAlphaAddColor, TextureArg::kCurrent, TextureArg::kSpecular);
    };
    auto environmentUndo = [&]
    {
        Stage(0, TSS::AlphaArg1, TextureArg::kDiffuse);
        Stage(1, TSS::TexCoordIndex, 0);
        Op(1, TextureOp::Disable, TextureArg::kTexture, TextureArg::kCurrent);
        Stage(1, TSS::TextureTransformFlags, TextureTransform::kDisable);
        Render(RenderState::SpecularEnable, 1);
        Op(2, TextureOp::Disable, TextureArg::kTexture, TextureArg::kCurrent);
    };
    environment(cube);
    Draw(0x112); // groups 5 and 4
    environmentUndo();
    environment(flat);
    Draw(0x112); // group 9, 2D environment maps
    environmentUndo();
    Stage(0, TSS::AlphaArg1, TextureArg::kTexture);
    Render(RenderState::AlphaBlendEnable, 1);
    Render(RenderState::AlphaTestEnable, 1);
    Render(RenderState::AlphaRef, 50);
    Render(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Greater));
    Draw(0x112); // groups 1, 2 and 3
    Op(0, TextureOp::Modulate, TextureArg::kTexture, TextureArg::kTexture);
    Stage(0, TSS::AlphaArg1, TextureArg::kDiffuse);
    Draw(0x112); // groups 7 and 6, multiplied and added layers
    Stage(0, TSS::AlphaArg1, TextureArg::kTexture);
    Op(0, TextureOp::Modulate, TextureArg::kTexture, TextureArg::kCurrent);
    environment(cube);
    Draw(0x112); // groups 11, 10 and 12
    environmentUndo();
    Stage(0, TSS::AlphaArg1, TextureArg::kDiffuse);
    Draw(0x112); // added second layers
    finish("static mesh");

    // Particles and glows: lighting off, alpha from the texture, each with and without
    // opacity fading (colour fade or alpha fade) and with and without animated frames.
    ResetDevice();
    FrameDefaults();
    device->SetTexture(0, flat);
    Render(RenderState::AlphaBlendEnable, 1);
    Render(RenderState::Lighting, 0);
    Stage(0, TSS::AlphaArg1, TextureArg::kTexture);
    for (int fade = 0; fade < 3; ++fade)
        for (int frames = 0; frames < 2; ++frames)
        {
            Op(0, TextureOp::Modulate, TextureArg::kTexture, TextureArg::kCurrent);
            Stage(0, TSS::AlphaArg2, TextureArg::kCurrent);
            if (fade == 1)
                Op(0, TextureOp::BlendFactorAlpha, TextureArg::kTexture, TextureArg::kTFactor);
            if (fade == 2)
            {
                Op(0, TextureOp::BlendFactorAlpha, TextureArg::kTexture, TextureArg::kTexture);
                Stage(0, TSS::AlphaArg2, TextureArg::kTFactor);
            }
            Stage(0, TSS::TextureTransformFlags,
                  frames ? TextureTransform::kCount2 : TextureTransform::kDisable);
            Draw(0x142);
        }
    finish("particles and glows, all variants");

    // The 2D overlay: screen quads, textured and plain.
    ResetDevice();
    FrameDefaults();
    Render(RenderState::Lighting, 0);
    Render(RenderState::AlphaBlendEnable, 1);
    Stage(0, TSS::AlphaArg1, TextureArg::kTexture);
    device->SetTexture(0, flat);
    Draw(0x144);
    device->SetTexture(0, nullptr);
    Draw(0x144);
    finish("overlay");

    // Motion blur: the fade quad and the additive full-screen quad.
    ResetDevice();
    FrameDefaults();
    Render(RenderState::Lighting, 0);
    device->SetTexture(0, nullptr);
    Draw(0x144);
    Op(0, TextureOp::SelectArg1, TextureArg::kTexture, TextureArg::kCurrent);
    device->SetTexture(0, flat);
    Draw(0x144);
    finish("motion blur");

    for (const Count& count : counts)
        std::printf("programs for %s: %zu\n", count.pass, count.programs);
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0].programs, 8u);
    EXPECT_EQ(counts[1].programs, 6u);
    EXPECT_EQ(counts[2].programs, 2u);
    EXPECT_EQ(counts[3].programs, 2u);
}
