/*
 * Switches the device between 3D drawing and flat drawing over the scene. A caller sets the
 * transforms and the overlay states, draws, then ends the states; ending writes fixed defaults
 * rather than values saved beforehand, and leaves the transforms alone.
 */
#include "app/widgets/OverlayPass.h"

#include "platform/core/Math.h"
#include "platform/core/VirtualScreen.h"
#include "platform/device/GraphicsDevice.h"

namespace
{
constexpr uint32_t kOn = 1;
constexpr uint32_t kOff = 0;

uint32_t BlendValue(Blend blend)
{
    return static_cast<uint32_t>(blend);
}
} // namespace

void SetOverlayTransforms(GraphicsDevice* device)
{
    // The view is centred: x runs from -512 to 512 and y from -384 at the bottom to 384 at the
    // top. With identity world and view, a vertex's own z must lie between 1 and 10 or it is
    // clipped.
    device->SetTransform(TransformType::Projection,
                         MatrixOrthoLH(kVirtualScreenWidth, kVirtualScreenHeight, 1.0f, 10.0f));
    device->SetTransform(TransformType::World, MatrixIdentity());
    device->SetTransform(TransformType::View, MatrixIdentity());
}

void SetOverlayStates(GraphicsDevice* device)
{
    device->SetRenderState(RenderState::Lighting, kOff);
    device->SetRenderState(RenderState::AlphaBlendEnable, kOn);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    // A source alpha of 0.25 gives a quarter of the new colour plus three quarters of what is
    // already there.
    device->SetRenderState(RenderState::SrcBlend, BlendValue(Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, BlendValue(Blend::InvSrcAlpha));
    device->SetRenderState(RenderState::ZWriteEnable, kOff);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kFalse);
}

void EndOverlayStates(GraphicsDevice* device)
{
    device->SetRenderState(RenderState::ZWriteEnable, kOn);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kTrue);
    device->SetRenderState(RenderState::AlphaBlendEnable, kOff);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    device->SetRenderState(RenderState::SrcBlend, BlendValue(Blend::One));
    device->SetRenderState(RenderState::DestBlend, BlendValue(Blend::Zero));
    device->SetRenderState(RenderState::Lighting, kOn);
}
