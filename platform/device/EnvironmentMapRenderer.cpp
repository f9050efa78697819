/*
 * Turns face calls on a borrowed cube texture into paired device begin and end calls: a new face
 * first closes the one before it, and End closes the last and lets go of the cube.
 */
#include "platform/device/EnvironmentMapRenderer.h"

EnvironmentMapRenderer::EnvironmentMapRenderer(GraphicsDevice* device, uint32_t size, PixelFormat format,
                                               bool depthStencil, PixelFormat depthFormat)
    : device(device), size(size), format(format),
      depthFormat(depthStencil ? depthFormat : PixelFormat::Unknown)
{
    if (device != nullptr)
        device->AddRef();
}

EnvironmentMapRenderer::~EnvironmentMapRenderer()
{
    // Must run before Release, since closing an open face still calls the device.
    End();
    if (device != nullptr)
        device->Release();
}

HResult EnvironmentMapRenderer::BeginCube(DeviceCubeTexture* cube)
{
    if (device == nullptr || cube == nullptr || target != nullptr)
        return kResultFail;
    target = cube;
    return kResultOk;
}

HResult EnvironmentMapRenderer::BeginFace(CubeFace face)
{
    if (target == nullptr)
        return kResultFail;
    if (faceOpen)
    {
        // Cleared before the next begin, so that if it fails End makes no unmatched call.
        device->EndRenderTarget();
        faceOpen = false;
    }
    if (Failed(device->BeginRenderTargetCube(target, face, depthFormat)))
        return kResultFail;
    faceOpen = true;
    return kResultOk;
}

HResult EnvironmentMapRenderer::End()
{
    if (faceOpen)
        device->EndRenderTarget();
    faceOpen = false;
    const bool wasOpen = target != nullptr;
    target = nullptr;
    return wasOpen ? kResultOk : kResultFail;
}
