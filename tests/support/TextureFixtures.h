#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/DdsFile.h"
#include "platform/image/Image.h"
#include "tests/support/NullDevice.h"

// A null graphics object and a device on it whose adapter takes exactly the given texture
// formats, for the texture loading tests. The device is released with the object.
class TextureTestDevice
{
  public:
    explicit TextureTestDevice(std::vector<PixelFormat> textureFormats = {
                                   PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R5G6B5,
                                   PixelFormat::A1R5G5B5, PixelFormat::A4R4G4B4, PixelFormat::Dxt1,
                                   PixelFormat::Dxt2, PixelFormat::Dxt3});
    // An adapter described in full (caps, formats).
    explicit TextureTestDevice(const NullAdapterConfig& config);
    ~TextureTestDevice();
    TextureTestDevice(const TextureTestDevice&) = delete;
    TextureTestDevice& operator=(const TextureTestDevice&) = delete;

    GraphicsDevice* Get() const { return device; }

  private:
    std::unique_ptr<NullGraphicsSystem> system;
    GraphicsDevice* device = nullptr;
};

// A picture whose every pixel is pixel(x, y).
Image MakeImage(uint32_t width, uint32_t height, bool alpha,
                const std::function<uint32_t(uint32_t, uint32_t)>& pixel);
std::string PngFileBytes(const Image& image);
// A PNG file of one colour.
std::string PngBytes(uint32_t width, uint32_t height, uint32_t argb);
// A .dds file of one level per face, each face one colour, in a packed or DXT layout.
std::string DdsFileBytes(uint32_t format, uint32_t width, uint32_t height,
                         const std::vector<uint32_t>& faceColors, bool cube);
std::string ReadFileBytes(const std::string& path);
bool FileIsThere(const std::string& path);
