#pragma once

// Pixel formats and what each one is: its size, its pitch, whether it carries alpha. The
// one place these facts are answered; the surface packing, the device model and the
// texture code all ask here. The numbers are the ones stored in texture files and
// settings, so they must not be renumbered.

#include <cstddef>
#include <cstdint>

enum class PixelFormat : uint32_t
{
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    R3G3B2 = 27,
    A8 = 28,
    A8R3G3B2 = 29,
    X4R4G4B4 = 30,
    A2B10G10R10 = 31,
    A8B8G8R8 = 32,
    G16R16 = 34,
    A2R10G10B10 = 35,
    A16B16G16R16 = 36,
    A8P8 = 40,
    P8 = 41,
    L8 = 50,
    A8L8 = 51,
    A4L4 = 52,
    D16Lockable = 70,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    D16 = 80,
    VertexData = 100,
    Index16 = 101,
    Index32 = 102,
    // Block-compressed formats are named by their four characters read as a little-endian number.
    Dxt1 = 0x31545844u,
    Dxt2 = 0x32545844u,
    Dxt3 = 0x33545844u,
    Dxt4 = 0x34545844u,
    Dxt5 = 0x35545844u,
};

// Bytes per texel for uncompressed formats, 0 for block formats and unknown ones.
uint32_t BytesPerPixel(PixelFormat format);
bool IsCompressedFormat(PixelFormat format);
bool IsDepthFormat(PixelFormat format);
// Whether texels of the format carry an alpha value (DXT1's one-bit key is not counted:
// a DXT1 texture is treated as opaque).
bool FormatHasAlpha(PixelFormat format);
// Bytes of one row of the level (a row of 4x4 blocks for compressed formats).
uint32_t RowPitchFor(PixelFormat format, uint32_t width);
// Number of rows that RowPitchFor describes (height / 4 rounded up for compressed formats).
uint32_t RowCountFor(PixelFormat format, uint32_t height);
// Bytes of a whole level; 0 for an empty level or a format without a size.
size_t LevelSizeFor(PixelFormat format, uint32_t width, uint32_t height);
