/*
 * Puts a device into a fixed starting state and finds out which states some drawing code left
 * changed. A test takes one snapshot before that code and one after, then compares them by name.
 * Snapshots cover the render states and texture stages 0 to 2, the same three stages that the
 * defaults set; the world transform is set but not captured.
 */
#include "tests/support/FrameStates.h"

void ApplyFrameDefaults(GraphicsDevice* device)
{
    device->SetTransform(TransformType::World, MatrixIdentity());
    const auto modulate = static_cast<uint32_t>(TextureOp::Modulate);
    // Stage 0 multiplies texture by current for colour, but diffuse by current for alpha, so the
    // texture's alpha is not used.
    device->SetTextureStageState(0, TextureStageState::ColorOp, modulate);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, modulate);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::kCurrent);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::kTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::kCurrent);
    for (uint32_t stage = 1; stage < 3; ++stage)
    {
        device->SetTextureStageState(stage, TextureStageState::ColorOp,
                                     static_cast<uint32_t>(TextureOp::Disable));
        device->SetTextureStageState(stage, TextureStageState::AlphaOp, modulate);
    }
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::AlphaTestEnable, 0);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kTrue);
    device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::CounterClockwise));
}

StateSnapshot TakeStates(GraphicsDevice* device)
{
    StateSnapshot s;
    for (uint32_t i = 0; i < kRenderStateCount; ++i)
    {
        // Starts from 0 each time, so a read that writes nothing can't repeat the previous state's
        // value.
        uint32_t value = 0;
        device->GetRenderState(static_cast<RenderState>(i), value);
        s.renderStates.push_back(value);
    }
    // The stages are stored one after another, which StateDifferences relies on to name them.
    for (uint32_t stage = 0; stage < 3; ++stage)
        for (uint32_t i = 0; i < kTextureStageStateCount; ++i)
        {
            uint32_t value = 0;
            device->GetTextureStageState(stage, static_cast<TextureStageState>(i), value);
            s.stageStates.push_back(value);
        }
    return s;
}

std::vector<std::string> StateDifferences(const StateSnapshot& before, const StateSnapshot& after)
{
    std::vector<std::string> out;
    // Both snapshots must come from TakeStates, since their sizes are not checked. A change to
    // TextureFactor is deliberately not reported.
    for (uint32_t i = 0; i < kRenderStateCount; ++i)
        if (before.renderStates[i] != after.renderStates[i] &&
            static_cast<RenderState>(i) != RenderState::TextureFactor)
            out.push_back(RenderStateName(static_cast<RenderState>(i)));
    for (uint32_t j = 0; j < before.stageStates.size(); ++j)
        if (before.stageStates[j] != after.stageStates[j])
            out.push_back("stage " + std::to_string(j / kTextureStageStateCount) + " " +
                          TextureStageStateName(static_cast<TextureStageState>(j % kTextureStageStateCount)));
    return out;
}
