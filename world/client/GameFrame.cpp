#include "world/client/GameFrame.h"

#include "app/AppStateQueue.h"
#include "app/RefManager.h"
#include "app/SoundManager.h"
#include "platform/core/VirtualScreen.h"
#include "platform/device/GraphicsDevice.h"
#include "world/client/Client.h"

namespace
{
// The values of the on-off render states.
constexpr uint32_t kOn = 1;
constexpr uint32_t kOff = 0;
} // namespace

namespace game_frame
{
void StepServices(SoundManager* sound, RefManager* cache, AppStateQueue* queue, float dt)
{
    if (sound)
        sound->Update();
    if (cache)
        cache->Update(dt);
    if (queue)
        queue->Update(dt);
}

void Update(Client& client, GraphicsDevice* device, Window* window, float dt)
{
    client.UpdateMotionBlur();
    client.Update(device, window, dt);
}

void BeginOverlayPass(GraphicsDevice* device)
{
    device->SetTransform(TransformType::Projection,
                         MatrixOrthoLH(kVirtualScreenWidth, kVirtualScreenHeight, 1.0f, 10.0f));
    device->SetTransform(TransformType::World, MatrixIdentity());
    device->SetTransform(TransformType::View, MatrixIdentity());
    device->SetRenderState(RenderState::Lighting, kOff);
    device->SetRenderState(RenderState::AlphaBlendEnable, kOn);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
    device->SetRenderState(RenderState::ZWriteEnable, kOff);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kFalse);
}

void EndOverlayPass(GraphicsDevice* device)
{
    device->SetRenderState(RenderState::ZWriteEnable, kOn);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kTrue);
    device->SetRenderState(RenderState::AlphaBlendEnable, kOff);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
    device->SetRenderState(RenderState::Lighting, kOn);
}

void Run(Client& client, RefManager* cache, GraphicsDevice* device, float dt, uint32_t width, uint32_t height)
{
    StepServices(client.soundManager, cache, client.stateQueue, dt);
    Update(client, device, nullptr, dt);
    client.RenderOffscreen(device);
    if (Succeeded(device->BeginScene()))
    {
        DeviceViewport viewport;
        viewport.width = width;
        viewport.height = height;
        viewport.minZ = 0.0f;
        viewport.maxZ = 1.0f;
        device->SetViewport(viewport);
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        client.Render(device);
        BeginOverlayPass(device);
        client.RenderUI(device);
        EndOverlayPass(device);
        device->EndScene();
    }
    device->Present();
}
} // namespace game_frame
