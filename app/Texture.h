#pragma once

#include <cstdint>
#include <string>

#include "platform/device/GraphicsDevice.h"

// One 2D texture made from a picture file for a material: optionally colour-keyed,
// compressed to DXT with the result cached as a .dds file beside the source, merged with a
// separate alpha picture or converted to another layout. A failed load leaves the object
// usable, marked not loaded and without a device texture.
class Texture
{
  public:
    explicit Texture(bool compress);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    HResult Load(GraphicsDevice* device, const std::string& fileName, bool useColorKey, Color colorKey);
    // Opaque black A8R8G8B8 with a full chain, standing in for a file that cannot be used.
    HResult CreateBlank(GraphicsDevice* device, uint32_t width, uint32_t height);
    HResult ConvertFormat(GraphicsDevice* device, PixelFormat format);
    HResult ConvertFormatInSystemMemory(GraphicsDevice* device, PixelFormat format);
    // Writes the alpha picture's green (blue for 1-bit alpha) into this texture's alpha.
    // mipLevels 1 leaves the lower levels as they were.
    HResult MergeAlpha(GraphicsDevice* device, Texture* alpha, int32_t mipLevels);

    DeviceTexture* GetTexture() const { return texture; }
    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    const std::string& GetName() const { return name; }
    bool IsLoaded() const { return loaded; }
    bool HasAlpha() const { return hasAlpha; }
    bool IsColorKeyed() const { return colorKeyed; }
    bool GetCompress() const { return compress; }

  private:
    HResult Convert(GraphicsDevice* device, PixelFormat format, MemoryPool pool);
    void ReleaseTexture();

    uint32_t width = 0;
    uint32_t height = 0;
    std::string name;
    bool loaded = false;
    bool hasAlpha = false;
    bool colorKeyed = false;
    DeviceTexture* texture = nullptr;
    bool compress;
};
