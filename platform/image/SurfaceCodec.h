#pragma once

#include "platform/image/Image.h"
#include "platform/image/PixelFormat.h"

#include <cstdint>
#include <vector>

// Packing of texture levels in the pixel layouts the texture files and the device share.
// Layouts are named by their numbers as stored in files (the PixelFormat values); what a
// layout is (alpha, pitch, size) is answered by PixelFormat.h, and the functions here that
// ask it only take the stored number.
namespace surface
{
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

constexpr uint32_t kA8R8G8B8 = static_cast<uint32_t>(PixelFormat::A8R8G8B8);
constexpr uint32_t kX8R8G8B8 = static_cast<uint32_t>(PixelFormat::X8R8G8B8);
constexpr uint32_t kR5G6B5 = static_cast<uint32_t>(PixelFormat::R5G6B5);
constexpr uint32_t kA1R5G5B5 = static_cast<uint32_t>(PixelFormat::A1R5G5B5);
constexpr uint32_t kA4R4G4B4 = static_cast<uint32_t>(PixelFormat::A4R4G4B4);
constexpr uint32_t kDxt1 = static_cast<uint32_t>(PixelFormat::Dxt1);
constexpr uint32_t kDxt2 = static_cast<uint32_t>(PixelFormat::Dxt2);
constexpr uint32_t kDxt3 = static_cast<uint32_t>(PixelFormat::Dxt3);
constexpr uint32_t kDxt5 = static_cast<uint32_t>(PixelFormat::Dxt5);

// The layouts this code packs and unpacks.
bool IsSupported(uint32_t format);
bool IsBlockCompressed(uint32_t format);
inline bool HasAlpha(uint32_t format)
{
    return FormatHasAlpha(static_cast<PixelFormat>(format));
}

// Bytes of one row (of one row of 4 x 4 blocks for the compressed layouts).
inline size_t RowPitch(uint32_t format, uint32_t width)
{
    return RowPitchFor(static_cast<PixelFormat>(format), width);
}
// Rows of `RowPitch` bytes a level of that height takes.
inline uint32_t RowCount(uint32_t format, uint32_t height)
{
    return RowCountFor(static_cast<PixelFormat>(format), height);
}
// Whole level size; 0 for an unknown layout or an empty level.
inline size_t LevelSize(uint32_t format, uint32_t width, uint32_t height)
{
    return LevelSizeFor(static_cast<PixelFormat>(format), width, height);
}

// Packs an image into `format` (compressing the DXT layouts); false for an unknown layout.
bool Encode(uint32_t format, const Image& image, std::vector<uint8_t>& out);
// Unpacks `size` bytes of one level; false when the data is short or the layout unknown.
bool Decode(uint32_t format, uint32_t width, uint32_t height, const uint8_t* data, size_t size, Image& out);
} // namespace surface
