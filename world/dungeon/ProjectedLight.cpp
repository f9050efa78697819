/*
 * Lays a projector's light or shadow map over geometry that is drawn again with blending.
 * ProjectedTexture picks the map, BeginProjectedLight loads it with a matrix that turns
 * camera-space positions into map coordinates, the caller draws, and EndProjectedLight writes
 * fixed state values. No state is kept here between the two calls, so a Begin without its End
 * leaks blending and generated coordinates into later draws.
 */
#include "world/dungeon/ProjectedLight.h"

#include "app/Material.h"
#include "platform/device/GraphicsDevice.h"
#include "world/dungeon/DrawStates.h"

using draw_states::BlendValue;
using draw_states::OpValue;
using draw_states::SetBlend;

namespace
{
constexpr float kNear = 0.01f;
constexpr float kFar = 2000.0f;

void SetStage0(GraphicsDevice* device, TextureStageState state, uint32_t value)
{
    device->SetTextureStageState(0, state, value);
}

uint32_t Value(TextureAddress address)
{
    return static_cast<uint32_t>(address);
}
} // namespace

DeviceTexture* ProjectedTexture(const Material* material)
{
    if (!material)
        return nullptr;
    if (DeviceTexture* target = material->GetRenderTargetTexture())
        return target;
    return material->GetTexture();
}

Matrix ProjectorProjection(bool orthographic, bool wide)
{
    if (orthographic)
        return MatrixOrthoLH(wide ? 125.0f : 50.0f, wide ? 125.0f : 50.0f, kNear, kFar);
    // The angles are 120 and 90 degrees: at equal distance the wide map spans tan 60 / tan 45,
    // about 1.73 times the width. The tiny near distance keeps clip z almost equal to w (99.99 at
    // depth 100), which matters where the third coordinate is the divisor.
    return MatrixPerspectiveFovLH(wide ? 2.0943952f : 1.5707964f, 1.0f, kNear, kFar);
}

void BeginProjectedLight(GraphicsDevice* device, DeviceTexture* texture, const Matrix& view,
                         const Matrix& projectorView, const Matrix& toTexels, bool orthographic, bool wide)
{
    device->SetTexture(0, texture);
    // Read left to right: camera space back to world, world to projector, projector to clip space,
    // clip space to texels. The view must be the one the geometry is drawn with, or the map slides
    // with the camera.
    device->SetTransform(TransformType::Texture0, MatrixInverse(view) * projectorView *
                                                      ProjectorProjection(orthographic, wide) * toTexels);
    // Outside the projector's area the map's edge texels repeat instead of the map tiling across
    // the world.
    SetStage0(device, TextureStageState::AddressU, Value(TextureAddress::Clamp));
    SetStage0(device, TextureStageState::AddressV, Value(TextureAddress::Clamp));
    // A perspective map needs the divide by the last of its three coordinates; an orthographic one
    // has no perspective to undo.
    SetStage0(device, TextureStageState::TextureTransformFlags,
              orthographic ? TextureTransform::kCount3
                           : TextureTransform::kCount3 | TextureTransform::kProjected);
    SetStage0(device, TextureStageState::TexCoordIndex, TexCoordIndex::kCameraSpacePosition | 1u);

    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->SetRenderState(RenderState::ZBias, 0);
    device->SetRenderState(RenderState::Lighting, 0);
    // Source times destination is added to destination times source, giving 2 x source x
    // destination: a source of 0.5 keeps a pixel, 0.25 halves it.
    device->SetRenderState(RenderState::DestBlend, BlendValue(Blend::SrcColor));
    device->SetRenderState(RenderState::SrcBlend, BlendValue(Blend::DestColor));
    SetStage0(device, TextureStageState::ColorOp, OpValue(TextureOp::Modulate2x));
}

void EndProjectedLight(GraphicsDevice* device)
{
    // These are constants, not the values found at Begin. The texture and its matrix stay set on
    // the device; disabling the transform below stops the old matrix from acting.
    device->SetRenderState(RenderState::ZBias, 0);
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    SetBlend(device, Blend::One, Blend::Zero);
    SetStage0(device, TextureStageState::ColorOp, OpValue(TextureOp::Modulate));
    SetStage0(device, TextureStageState::TexCoordIndex, 0);
    SetStage0(device, TextureStageState::TextureTransformFlags, TextureTransform::kDisable);
    SetStage0(device, TextureStageState::AddressU, Value(TextureAddress::Wrap));
    SetStage0(device, TextureStageState::AddressV, Value(TextureAddress::Wrap));
}
