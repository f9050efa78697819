#pragma once

#include "platform/image/Image.h"

#include <cstdint>
#include <vector>

// Packing of texture levels in the pixel layouts the texture files and the device share.
// Layouts are named by their numbers (the four-character codes as little-endian words for
// the block-compressed ones), which is also how they are stored in files.
namespace surface
{
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

constexpr uint32_t kA8R8G8B8 = 21;
constexpr uint32_t kX8R8G8B8 = 22;
constexpr uint32_t kR5G6B5 = 23;
constexpr uint32_t kA1R5G5B5 = 25;
constexpr uint32_t kA4R4G4B4 = 26;
constexpr uint32_t kDxt1 = FourCC('D', 'X', 'T', '1');
constexpr uint32_t kDxt2 = FourCC('D', 'X', 'T', '2');
constexpr uint32_t kDxt3 = FourCC('D', 'X', 'T', '3');

bool IsSupported(uint32_t format);
bool IsBlockCompressed(uint32_t format);
bool HasAlpha(uint32_t format);

// Bytes of one row (of one row of 4 x 4 blocks for the compressed layouts).
size_t RowPitch(uint32_t format, uint32_t width);
// Rows of `RowPitch` bytes a level of that height takes.
uint32_t RowCount(uint32_t format, uint32_t height);
// Whole level size; 0 for an unknown layout or an empty level.
size_t LevelSize(uint32_t format, uint32_t width, uint32_t height);

// Packs an image into `format` (compressing the DXT layouts); false for an unknown layout.
bool Encode(uint32_t format, const Image& image, std::vector<uint8_t>& out);
// Unpacks `size` bytes of one level; false when the data is short or the layout unknown.
bool Decode(uint32_t format, uint32_t width, uint32_t height, const uint8_t* data, size_t size, Image& out);
} // namespace surface
