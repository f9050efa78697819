#pragma once

#include "platform/device/GraphicsDevice.h"

#include <cstdint>

// The set-ups every frame of the game uses: the frame's own defaults plus each pass's
// changes (static meshes with their material groups, particles and glows, the overlay,
// motion blur). The device builds their programs when it is made, so the first frame draws
// without stopping to compile (anything else still builds on first use); the program-key
// tests count the programs each pass needs from this same list.
//
// Run(build, reset) calls reset() before every pass and once after the last, and
// build(vertexFormat) at every draw of a pass.
class WarmUpSetUps
{
  public:
    WarmUpSetUps(GraphicsDevice* device, DeviceBaseTexture* flat, DeviceBaseTexture* cube)
        : device(device), flat(flat), cube(cube)
    {
    }

    // Each pass starts from a reset device with the frame's defaults, as the game's do.
    template <class Build, class Reset> void Run(Build build, Reset reset)
    {
        reset();
        Defaults();
        StaticMeshes(build);
        reset();
        Defaults();
        Particles(build);
        reset();
        Defaults();
        Overlay(build);
        reset();
        Defaults();
        MotionBlur(build);
        reset();
    }

  private:
    using TSS = TextureStageState;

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

    // The frame's defaults after every device creation and reset (the parts that shape a
    // program).
    void Defaults()
    {
        for (uint32_t s = 0; s < 3; ++s)
        {
            Op(s, s == 0 ? TextureOp::Modulate : TextureOp::Disable, TextureArg::kTexture,
               TextureArg::kCurrent);
            Stage(s, TSS::AlphaOp, static_cast<uint32_t>(TextureOp::Modulate));
            Stage(s, TSS::AlphaArg1, TextureArg::kDiffuse);
            Stage(s, TSS::AlphaArg2, TextureArg::kCurrent);
            if (s > 0)
                Stage(s, TSS::TexCoordIndex, 0);
        }
        Render(RenderState::Lighting, 1);
        Render(RenderState::AlphaTestEnable, 0);
        Render(RenderState::SpecularEnable, 1);
        Render(RenderState::LocalViewer, 0);
    }

    template <class Build> void StaticMeshes(Build build)
    {
        device->SetTexture(0, flat);
        build(0x112); // plain groups (group 0)
        Op(0, TextureOp::DotProduct3, TextureArg::kTexture, TextureArg::kTFactor);
        Op(1, TextureOp::AddSmooth, TextureArg::kDiffuse, TextureArg::kCurrent);
        Op(2, TextureOp::Modulate, TextureArg::kTexture, TextureArg::kCurrent);
        device->SetTexture(2, flat);
        Render(RenderState::SpecularEnable, 0);
        build(0x112); // normal mapped (group 8)
        Render(RenderState::SpecularEnable, 1);
        Op(0, TextureOp::Modulate, TextureArg::kTexture, TextureArg::kCurrent);
        Stage(1, TSS::ColorOp, static_cast<uint32_t>(TextureOp::Disable));
        Stage(2, TSS::ColorOp, static_cast<uint32_t>(TextureOp::Disable));
        device->SetTexture(2, nullptr);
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
        build(0x112); // cube environment maps (groups 5 and 4)
        environmentUndo();
        environment(flat);
        build(0x112); // flat environment maps (group 9)
        environmentUndo();
        Stage(0, TSS::AlphaArg1, TextureArg::kTexture);
        Render(RenderState::AlphaBlendEnable, 1);
        Render(RenderState::AlphaTestEnable, 1);
        Render(RenderState::AlphaRef, 50);
        Render(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Greater));
        build(0x112); // alpha-tested and blended groups (1, 2 and 3)
        Op(0, TextureOp::Modulate, TextureArg::kTexture, TextureArg::kTexture);
        Stage(0, TSS::AlphaArg1, TextureArg::kDiffuse);
        build(0x112); // multiplied and added layers (groups 7 and 6)
        Stage(0, TSS::AlphaArg1, TextureArg::kTexture);
        Op(0, TextureOp::Modulate, TextureArg::kTexture, TextureArg::kCurrent);
        environment(cube);
        build(0x112); // blended with an environment map (groups 11, 10 and 12)
        environmentUndo();
        Stage(0, TSS::AlphaArg1, TextureArg::kDiffuse);
        build(0x112); // added second layers
    }

    template <class Build> void Particles(Build build)
    {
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
                build(0x142);
            }
    }

    template <class Build> void Overlay(Build build)
    {
        Render(RenderState::Lighting, 0);
        Render(RenderState::AlphaBlendEnable, 1);
        Stage(0, TSS::AlphaArg1, TextureArg::kTexture);
        device->SetTexture(0, flat);
        build(0x144);
        device->SetTexture(0, nullptr);
        build(0x144);
    }

    template <class Build> void MotionBlur(Build build)
    {
        Render(RenderState::Lighting, 0);
        build(0x144);
        Op(0, TextureOp::SelectArg1, TextureArg::kTexture, TextureArg::kCurrent);
        device->SetTexture(0, flat);
        build(0x144);
    }

    GraphicsDevice* device;
    DeviceBaseTexture* flat;
    DeviceBaseTexture* cube;
};
