#pragma once

// Everything the game does to texture contents beyond creating them: loading picture and
// .dds files into device textures (resized, mip-mapped, colour-keyed and converted on the
// way), copying and converting levels, rebuilding mip chains, filling through a function and
// saving textures as .dds files inside the program folder.
//
// Filtering is fixed to what the art pipeline was tuned for: linear when a picture is
// resized or copied, a box filter for mip levels.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/device/GraphicsDevice.h"
#include "platform/image/DdsFile.h"
#include "platform/image/Image.h"

struct TextureLoadRequest
{
    // 0 takes the file's size (adjusted to what the device can hold).
    uint32_t width = 0;
    uint32_t height = 0;
    // 0 is a full chain; for a .dds file the levels it stores are used and the rest built.
    uint32_t mipLevels = 0;
    uint32_t usage = Usage::kNone;
    // Unknown keeps the file's own layout.
    PixelFormat format = PixelFormat::Unknown;
    MemoryPool pool = MemoryPool::Managed;
    // Pixels of exactly this colour become transparent black; 0 switches the key off.
    Color colorKey = 0;
};

// The size a texture of the wanted size gets on this device (powers of two, square and
// maximum-size limits), and whether the device takes the format as a texture.
void FitTextureSize(GraphicsDevice* device, bool cube, uint32_t& width, uint32_t& height);
bool DeviceTakesTextureFormat(GraphicsDevice* device, PixelFormat format);

// A texture of at least the given size and the given format, falling back to a layout with
// the same alpha when the device does not take it. levels 0 is a full chain.
HResult CreateFittedTexture(GraphicsDevice* device, uint32_t width, uint32_t height, uint32_t levels,
                            uint32_t usage, PixelFormat format, MemoryPool pool, DeviceTexture** texture);

HResult CreateTextureFromFile(GraphicsDevice* device, const std::string& fileName,
                              const TextureLoadRequest& request, DeviceTexture** texture);
HResult CreateTextureFromMemory(GraphicsDevice* device, const uint8_t* data, size_t size,
                                const TextureLoadRequest& request, DeviceTexture** texture);
// Cube maps come only from .dds files holding all six faces.
HResult CreateCubeTextureFromFile(GraphicsDevice* device, const std::string& fileName,
                                  const TextureLoadRequest& request, DeviceCubeTexture** texture);

// One level's pixels, whatever the texture's layout.
HResult ReadTextureLevel(DeviceBaseTexture* texture, uint32_t face, uint32_t level, Image& out);
// Replaces one level; the image must have the level's size.
HResult WriteTextureLevel(DeviceBaseTexture* texture, uint32_t face, uint32_t level, const Image& image);

// Copies one level into another, resampling linearly when the sizes differ and converting
// between layouts.
HResult CopyTextureLevel(DeviceBaseTexture* target, uint32_t targetFace, uint32_t targetLevel,
                         DeviceBaseTexture* source, uint32_t sourceFace, uint32_t sourceLevel);

// Rebuilds every level below `sourceLevel` of every face from that level with a box filter.
HResult FilterTexture(DeviceBaseTexture* texture, uint32_t sourceLevel);

// Colour of one texel, given its centre in texture coordinates and the texel size.
using TextureFillFunction = std::function<ColorValue(const Vec2& texCoord, const Vec2& texelSize)>;
HResult FillTexture(DeviceBaseTexture* texture, const TextureFillFunction& fill);

// Every level of every face as stored in a .dds file.
HResult CaptureTexture(DeviceBaseTexture* texture, DdsTexture& out);
// Writes a .dds file. The name is refused when it would land outside the program folder; the
// file is written under a temporary name and renamed, so a crash never leaves half a cache.
HResult SaveTextureToDdsFile(const std::string& fileName, DeviceBaseTexture* texture);
bool IsInsideProgramFolder(const std::string& fileName);
