/*
 * Turns 32-bit ARGB pictures into the bytes of one texture level and back. Encode and Decode both
 * check IsSupported and take the byte count from LevelSize, then go one of two ways: through
 * CompressBlocks or DecompressBlocks for the DXT layouts, or through PackPixel and UnpackPixel for
 * the rest. The two directions mirror each other, so a change to bit positions or block order on
 * one side needs the same change on the other. Nothing is kept between calls, and a failed call
 * leaves its output empty.
 */
#include "platform/image/SurfaceCodec.h"

#include <squish.h>

#include <algorithm>
#include <cstring>

namespace surface
{
namespace
{
int SquishFlags(uint32_t format)
{
    // Range fit: the first run compresses every picture of the game while the player
    // waits, and the library's cluster fit took about forty times as long (0.2 s for one
    // 256 x 256 picture with its mips) for a difference hardly visible on our art.
    const int layout = format == kDxt1 ? squish::kDxt1 : format == kDxt5 ? squish::kDxt5 : squish::kDxt3;
    // DXT2 and DXT3 share one block layout and differ only in whether the colours are multiplied
    // by alpha, so both use kDxt3 here. Decode passes these flags too, but the fit only matters
    // when compressing.
    return layout | squish::kColourRangeFit;
}

// Block by block on this thread: the library's whole-image calls fan out to a thread pool
// whose idle threads spin; on a busy machine that made compression about twenty times
// slower than doing the same blocks here. Each block is gathered straight from the picture's
// pixels (DXT2 with its colours multiplied by their alpha), with no copy of the whole picture
// in the library's byte order first.
void CompressBlocks(const Image& image, uint32_t format, uint8_t* blocks)
{
    const int flags = SquishFlags(format);
    const size_t blockBytes = (flags & squish::kDxt1) ? 8 : 16;
    const uint32_t width = image.width, height = image.height;
    uint8_t* target = blocks;
    for (uint32_t by = 0; by < height; by += 4)
    {
        for (uint32_t bx = 0; bx < width; bx += 4)
        {
            // Zeroed so that texels beyond the picture's edge have a defined value; the mask below
            // tells the library not to fit colours to them.
            uint8_t block[16 * 4] = {};
            int mask = 0;
            for (uint32_t py = 0; py < 4 && by + py < height; ++py)
            {
                const uint32_t* row = image.pixels.data() + size_t(by + py) * width;
                for (uint32_t px = 0; px < 4 && bx + px < width; ++px)
                {
                    const uint32_t p = row[bx + px];
                    const uint32_t a = p >> 24;
                    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    if (format == kDxt2)
                    {
                        // Adding 127 rounds to nearest: 200 at alpha 128 becomes 25727 / 255 =
                        // 100.
                        r = (r * a + 127) / 255;
                        g = (g * a + 127) / 255;
                        b = (b * a + 127) / 255;
                    }
                    uint8_t* texel = block + (py * 4 + px) * 4;
                    texel[0] = uint8_t(r);
                    texel[1] = uint8_t(g);
                    texel[2] = uint8_t(b);
                    texel[3] = uint8_t(a);
                    // Bit n stands for texel n, counted row by row. In a picture 6 wide the second
                    // block has only its two left columns, so with four full rows its mask is
                    // 0x3333.
                    mask |= 1 << (py * 4 + px);
                }
            }
            // Blocks are written left to right, then top to bottom, the order in which
            // DecompressBlocks reads them. The caller must have sized the target for whole blocks.
            squish::CompressMasked(block, mask, target, flags);
            target += blockBytes;
        }
    }
}

void DecompressBlocks(uint8_t* rgba, uint32_t width, uint32_t height, const uint8_t* blocks, int flags)
{
    const size_t blockBytes = (flags & squish::kDxt1) ? 8 : 16;
    const uint8_t* source = blocks;
    for (uint32_t by = 0; by < height; by += 4)
    {
        for (uint32_t bx = 0; bx < width; bx += 4)
        {
            // The library fills all 16 texels, so it decodes into this local block and only texels
            // inside the picture are copied. Decoding straight into the output would write past
            // its edge when a side is not a multiple of 4.
            uint8_t block[16 * 4];
            squish::Decompress(block, source, flags);
            source += blockBytes;
            for (uint32_t py = 0; py < 4; ++py)
            {
                for (uint32_t px = 0; px < 4; ++px)
                {
                    const uint32_t x = bx + px, y = by + py;
                    if (x < width && y < height)
                        std::memcpy(rgba + (size_t(y) * width + x) * 4, block + (py * 4 + px) * 4, 4);
                }
            }
        }
    }
}

uint32_t Expand(uint32_t value, int bits)
{
    const uint32_t maxValue = (1u << bits) - 1;
    // Scales to the full 0 to 255 range, rounding to nearest. With 5 bits, 31 gives 255 and 16
    // gives 4095 / 31 = 132.
    return (value * 255 + maxValue / 2) / maxValue;
}

uint32_t Quantize(uint32_t value8, int bits)
{
    const uint32_t maxValue = (1u << bits) - 1;
    // The inverse of Expand: 132 at 5 bits gives 4219 / 255 = 16 again, so unpacking and repacking
    // keeps the stored value.
    return (value8 * maxValue + 127) / 255;
}

uint32_t PackPixel(uint32_t format, uint32_t argb)
{
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    switch (format)
    {
    case kA8R8G8B8:
        return argb;
    case kX8R8G8B8:
        // The spare byte is written as 0xFF, and UnpackPixel forces it again on reading, so the
        // pixel is opaque whatever a file holds there.
        return argb | 0xFF000000u;
    case kR5G6B5:
        return (Quantize(r, 5) << 11) | (Quantize(g, 6) << 5) | Quantize(b, 5);
    case kA1R5G5B5:
        // One bit of alpha: 128 and above is opaque, anything lower fully transparent.
        return ((a >= 128 ? 1u : 0u) << 15) | (Quantize(r, 5) << 10) | (Quantize(g, 5) << 5) | Quantize(b, 5);
    case kA4R4G4B4:
        return (Quantize(a, 4) << 12) | (Quantize(r, 4) << 8) | (Quantize(g, 4) << 4) | Quantize(b, 4);
    default:
        return 0;
    }
}

uint32_t UnpackPixel(uint32_t format, uint32_t v)
{
    switch (format)
    {
    case kA8R8G8B8:
        return v;
    case kX8R8G8B8:
        return v | 0xFF000000u;
    case kR5G6B5:
        // The top field needs no mask, because Decode fills only the low 16 bits for a two-byte
        // layout.
        return 0xFF000000u | (Expand(v >> 11, 5) << 16) | (Expand((v >> 5) & 63, 6) << 8) | Expand(v & 31, 5);
    case kA1R5G5B5:
        return ((v & 0x8000) ? 0xFF000000u : 0u) | (Expand((v >> 10) & 31, 5) << 16) |
               (Expand((v >> 5) & 31, 5) << 8) | Expand(v & 31, 5);
    case kA4R4G4B4:
        return (Expand(v >> 12, 4) << 24) | (Expand((v >> 8) & 15, 4) << 16) |
               (Expand((v >> 4) & 15, 4) << 8) | Expand(v & 15, 4);
    default:
        return 0;
    }
}

// Knows just the layouts that PackPixel and UnpackPixel handle, and IsSupported relies on that. A
// layout added here without a case in both would pass the check and come out as zeros.
uint32_t BytesPerPixel(uint32_t format)
{
    switch (format)
    {
    case kA8R8G8B8:
    case kX8R8G8B8:
        return 4;
    case kR5G6B5:
    case kA1R5G5B5:
    case kA4R4G4B4:
        return 2;
    default:
        return 0;
    }
}
} // namespace

bool IsSupported(uint32_t format)
{
    return BytesPerPixel(format) != 0 || IsBlockCompressed(format);
}

bool IsBlockCompressed(uint32_t format)
{
    // DXT4 is absent, so IsSupported refuses it although IsCompressedFormat accepts it.
    return format == kDxt1 || format == kDxt2 || format == kDxt3 || format == kDxt5;
}

bool Encode(uint32_t format, const Image& image, std::vector<uint8_t>& out)
{
    out.clear();
    // The pixel count must match the dimensions, because CompressBlocks indexes the pixels by
    // width and height without further checks.
    if (!IsSupported(format) || image.Empty() || image.pixels.size() != size_t(image.width) * image.height)
        return false;
    out.resize(LevelSize(format, image.width, image.height));
    if (IsBlockCompressed(format))
    {
        // DXT1 keeps pixels with alpha below one half as its one-bit transparency.
        CompressBlocks(image, format, out.data());
        return true;
    }
    const uint32_t bpp = BytesPerPixel(format);
    for (size_t i = 0; i < image.pixels.size(); ++i)
    {
        const uint32_t v = PackPixel(format, image.pixels[i]);
        // Low byte first, whatever the host's byte order: 0xF800 is stored as 00 F8.
        for (uint32_t b = 0; b < bpp; ++b)
            out[i * bpp + b] = uint8_t(v >> (8 * b));
    }
    return true;
}

bool Decode(uint32_t format, uint32_t width, uint32_t height, const uint8_t* data, size_t size, Image& out)
{
    out = Image{};
    // The length is tested before storage is taken. Bytes beyond the level are allowed and
    // ignored, so the caller may pass a longer buffer.
    if (!IsSupported(format) || data == nullptr || size < LevelSize(format, width, height) ||
        !ResizeImageStorage(out, width, height))
    {
        out = Image{};
        return false;
    }
    out.hasAlpha = HasAlpha(format);
    if (IsBlockCompressed(format))
    {
        std::vector<uint8_t> rgba(out.pixels.size() * 4);
        DecompressBlocks(rgba.data(), width, height, data, SquishFlags(format));
        for (size_t i = 0; i < out.pixels.size(); ++i)
        {
            uint32_t r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
            const uint32_t a = rgba[i * 4 + 3];
            // Undoes the multiplication by alpha done when packing. Alpha 0 is skipped because it
            // would divide by zero.
            if (format == kDxt2 && a != 0)
            {
                // The limit is needed because colour and alpha are stored with different
                // precision, so a colour can come back above its alpha: 140 at alpha 136 gives
                // 263, which would spill into the next channel.
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            out.pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
        return true;
    }
    const uint32_t bpp = BytesPerPixel(format);
    for (size_t i = 0; i < out.pixels.size(); ++i)
    {
        uint32_t v = 0;
        for (uint32_t b = 0; b < bpp; ++b)
            v |= uint32_t(data[i * bpp + b]) << (8 * b);
        out.pixels[i] = UnpackPixel(format, v);
    }
    return true;
}
} // namespace surface
