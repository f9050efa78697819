#include "app/widgets/OverlayPass.h"

#include "platform/core/VirtualScreen.h"
#include "platform/device/GraphicsDevice.h"

namespace
{
constexpr uint32_t kFalse = 0;
constexpr uint32_t kTrue = 1;
} // namespace

void BeginOverlayPass(GraphicsDevice* device)
{
    device->SetTransform(TransformType::Projection,
                         MatrixOrthoLH(kVirtualScreenWidth, kVirtualScreenHeight, 1.0f, 10.0f));
    device->SetTransform(TransformType::World, MatrixIdentity());
    device->SetTransform(TransformType::View, MatrixIdentity());

    device->SetRenderState(RenderState::Lighting, kFalse);
    device->SetRenderState(RenderState::AlphaBlendEnable, kTrue);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
    device->SetRenderState(RenderState::ZWriteEnable, kFalse);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kFalse);
}

void EndOverlayPass(GraphicsDevice* device)
{
    device->SetRenderState(RenderState::ZWriteEnable, kTrue);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kTrue);
    device->SetRenderState(RenderState::AlphaBlendEnable, kFalse);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
    device->SetRenderState(RenderState::Lighting, kTrue);
}
