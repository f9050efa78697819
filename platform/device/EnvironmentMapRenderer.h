#pragma once

#include "platform/device/GraphicsDevice.h"

// Draws the six faces of a render-target cube in turn, each with its own depth buffer when
// one is asked for. Between BeginCube and End the caller picks each face with BeginFace and
// draws it like any frame.
class EnvironmentMapRenderer
{
  public:
    EnvironmentMapRenderer(GraphicsDevice* device, uint32_t size, PixelFormat format, bool depthStencil,
                           PixelFormat depthFormat);
    ~EnvironmentMapRenderer();
    EnvironmentMapRenderer(const EnvironmentMapRenderer&) = delete;
    EnvironmentMapRenderer& operator=(const EnvironmentMapRenderer&) = delete;

    uint32_t GetSize() const { return size; }
    PixelFormat GetFormat() const { return format; }

    HResult BeginCube(DeviceCubeTexture* cube);
    HResult BeginFace(CubeFace face);
    HResult End();

  private:
    GraphicsDevice* device;
    uint32_t size;
    PixelFormat format;
    PixelFormat depthFormat;
    DeviceCubeTexture* target = nullptr;
    bool faceOpen = false;
};
