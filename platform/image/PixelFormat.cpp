/*
 * Answers size, depth and alpha questions about a format from its enum value alone, with no state.
 * LevelSizeFor multiplies RowPitchFor by RowCountFor, and both ask IsCompressedFormat, so pitch
 * and row count are either both in texels or both in 4 x 4 blocks. A new format has size 0 until
 * BytesPerPixel or IsCompressedFormat knows it.
 */
#include "platform/image/PixelFormat.h"

uint32_t BytesPerPixel(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::A2B10G10R10:
    case PixelFormat::A8B8G8R8:
    case PixelFormat::G16R16:
    case PixelFormat::A2R10G10B10:
    case PixelFormat::D32:
    case PixelFormat::D24S8:
    case PixelFormat::D24X8:
    case PixelFormat::D24X4S4:
    case PixelFormat::Index32:
        return 4;
    case PixelFormat::R8G8B8:
        return 3;
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::A8R3G3B2:
    case PixelFormat::X4R4G4B4:
    case PixelFormat::A8P8:
    case PixelFormat::A8L8:
    case PixelFormat::D16Lockable:
    case PixelFormat::D15S1:
    case PixelFormat::D16:
    case PixelFormat::Index16:
        return 2;
    case PixelFormat::R3G3B2:
    case PixelFormat::A8:
    case PixelFormat::P8:
    case PixelFormat::L8:
    case PixelFormat::A4L4:
        return 1;
    case PixelFormat::A16B16G16R16:
        return 8;
    // Block formats end up here too, because their size is defined per block; RowPitchFor handles
    // them before it asks for bytes per texel.
    default:
        return 0;
    }
}

bool IsCompressedFormat(PixelFormat format)
{
    return format == PixelFormat::Dxt1 || format == PixelFormat::Dxt2 || format == PixelFormat::Dxt3 ||
           format == PixelFormat::Dxt4 || format == PixelFormat::Dxt5;
}

bool IsDepthFormat(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::D16Lockable:
    case PixelFormat::D32:
    case PixelFormat::D15S1:
    case PixelFormat::D24S8:
    case PixelFormat::D24X8:
    case PixelFormat::D24X4S4:
    case PixelFormat::D16:
        return true;
    default:
        return false;
    }
}

uint32_t RowPitchFor(PixelFormat format, uint32_t width)
{
    if (IsCompressedFormat(format))
    {
        const uint32_t blockBytes = format == PixelFormat::Dxt1 ? 8u : 16u;
        // A partly filled block is stored whole: width 5 takes 2 blocks, which is 16 bytes for
        // DXT1 and 32 for the others.
        return ((width + 3u) / 4u) * blockBytes;
    }
    return width * BytesPerPixel(format);
}

uint32_t RowCountFor(PixelFormat format, uint32_t height)
{
    // Small mips round up as well, so heights 1 to 4 all take one row of blocks.
    return IsCompressedFormat(format) ? (height + 3u) / 4u : height;
}

bool FormatHasAlpha(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::A8R3G3B2:
    case PixelFormat::A8B8G8R8:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A2B10G10R10:
    case PixelFormat::A2R10G10B10:
    case PixelFormat::A16B16G16R16:
    case PixelFormat::A8P8:
    case PixelFormat::Dxt2:
    case PixelFormat::Dxt3:
    case PixelFormat::Dxt4:
    case PixelFormat::Dxt5:
        return true;
    default:
        return false;
    }
}

size_t LevelSizeFor(PixelFormat format, uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return 0;
    // Widened before multiplying, so the product is formed in size_t and not in 32 bits. A 256 x
    // 256 DXT1 level is 512 bytes times 64 rows, 32768 in all.
    return size_t(RowPitchFor(format, width)) * RowCountFor(format, height);
}
