/*
 * Steps the services, then the client, and only then draws, so the picture shows the state just
 * updated.
 */
#include "world/client/GameFrame.h"

#include "app/AppStateQueue.h"
#include "app/RefManager.h"
#include "app/SoundManager.h"
#include "app/widgets/OverlayPass.h"
#include "platform/device/GraphicsDevice.h"
#include "world/client/Client.h"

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

void Run(Client& client, RefManager* cache, GraphicsDevice* device, float dt, uint32_t width, uint32_t height)
{
    StepServices(client.soundManager, cache, client.stateQueue, dt);
    Update(client, device, nullptr, dt);
    client.RenderOffscreen(device);
    // When BeginScene fails, the drawing and EndScene are skipped together, but the off-screen
    // passes have already run and Present is still called.
    if (Succeeded(device->BeginScene()))
    {
        DeviceViewport viewport;
        viewport.width = width;
        viewport.height = height;
        viewport.minZ = 0.0f;
        viewport.maxZ = 1.0f;
        device->SetViewport(viewport);
        // With no rectangles given, Clear covers the current viewport, so the viewport must be set
        // first; depth 1.0 is the far end of its 0 to 1 range.
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        client.Render(device);
        SetOverlayTransforms(device);
        SetOverlayStates(device);
        client.RenderUI(device);
        EndOverlayStates(device);
        device->EndScene();
    }
    device->Present();
}
} // namespace game_frame
