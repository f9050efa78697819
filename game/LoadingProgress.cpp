/*
 * Draws a plain progress bar with nothing but rectangle clears, so it needs no texture, font or
 * vertex buffer. With ownFrame set, Render runs a whole frame from BeginScene to Present;
 * otherwise it draws into the frame its caller has open.
 */
#include "game/LoadingProgress.h"

#include "platform/device/GraphicsDevice.h"

#include <algorithm>

namespace
{
constexpr Color kOpaqueBlack = 0xFF000000u;
constexpr Color kTrackColour = 0xFF303030u;
constexpr Color kFillColour = 0xFFB0B0B0u;
} // namespace

void LoadingProgress::Render(GraphicsDevice* device, bool ownFrame)
{
    if (!device)
        return;
    if (ownFrame)
    {
        // A scene that fails to open ends the call here, so EndScene and Present run only for a
        // scene that did open.
        if (Failed(device->BeginScene()))
            return;
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kOpaqueBlack, 1.0f, 0);
    }

    // The bar sits in the middle of whatever the frame draws into: the clear rectangles are clipped to it.
    DeviceViewport viewport;
    device->GetViewport(viewport);
    const int32_t width = static_cast<int32_t>(viewport.width);
    const int32_t height = static_cast<int32_t>(viewport.height);
    ClearRect track;
    // An 800 by 600 viewport at the origin gives a track from x 160 to 640 and y 294 to 306.
    track.left = static_cast<int32_t>(viewport.x) + width / 5;
    track.right = static_cast<int32_t>(viewport.x) + width - width / 5;
    track.top = static_cast<int32_t>(viewport.y) + height / 2 - std::max(2, height / 100);
    track.bottom = static_cast<int32_t>(viewport.y) + height / 2 + std::max(2, height / 100);
    if (track.right > track.left)
    {
        device->Clear(1, &track, ClearFlag::kTarget, kTrackColour, 1.0f, 0);
        // Progress outside 0 to 100 (or not a number) never draws past the track.
        const float share = progress >= 0.0f ? std::min(progress, 100.0f) / 100.0f : 0.0f;
        ClearRect fill = track;
        // At progress 25 a track 480 pixels wide is filled for 120.
        fill.right = track.left + static_cast<int32_t>(static_cast<float>(track.right - track.left) * share);
        if (fill.right > fill.left)
            device->Clear(1, &fill, ClearFlag::kTarget, kFillColour, 1.0f, 0);
    }

    if (ownFrame)
    {
        device->EndScene();
        device->Present();
    }
}
