#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/device/EnvironmentMapRenderer.h"
#include "platform/device/GraphicsDevice.h"

// An environment cube map. It lives in the device's default pool, so the resource cache
// releases it when the device is lost and has it rebuilt after the reset, from whatever
// source the last build used (the mode).
class CubeTexture
{
  public:
    enum Mode : int32_t
    {
        kFromFile = 0,
        kFromFaces = 1,
        kEmpty = 2,
        kRenderTarget = 3
    };

    CubeTexture() = default;
    ~CubeTexture();
    CubeTexture(const CubeTexture&) = delete;
    CubeTexture& operator=(const CubeTexture&) = delete;

    HResult Load(GraphicsDevice* device, const std::string& fileName);
    void InvalidateDeviceObjects();
    void RestoreDeviceObjects(GraphicsDevice* device);

    HResult Create(GraphicsDevice* device, uint32_t size, int32_t mode);
    // Face order +X, -X, +Y, -Y, +Z, -Z.
    HResult LoadFaces(GraphicsDevice* device, const std::array<std::string, 6>& faceNames);
    HResult CreateFromTextures(GraphicsDevice* device, const std::array<DeviceTexture*, 6>& textures);
    // Faces that are not size x size stay as they were.
    void CopyFace(GraphicsDevice* device, CubeFace face, DeviceTexture* texture);

    DeviceCubeTexture* GetCubeTexture() const { return cube; }
    EnvironmentMapRenderer* GetRenderer() const { return renderer.get(); }
    const std::string& GetName() const { return name; }
    uint32_t GetSize() const { return size; }
    bool IsCreated() const { return created; }
    int32_t GetMode() const { return mode; }

  private:
    void ReleaseObjects();

    DeviceCubeTexture* cube = nullptr;
    std::unique_ptr<EnvironmentMapRenderer> renderer;
    std::string name;
    std::array<std::string, 6> faceNames;
    uint32_t size = 64;
    bool created = false;
    int32_t mode = kEmpty;
};
