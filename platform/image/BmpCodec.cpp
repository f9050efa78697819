#include "platform/image/Image.h"

#include <algorithm>
#include <array>

namespace
{
uint32_t Read16(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}
uint32_t Read32(const uint8_t* p)
{
    return Read16(p) | (Read16(p + 2) << 16);
}

// Expands one channel picked out by a bit mask to 8 bits.
uint32_t MaskedChannel(uint32_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const uint32_t bits = mask >> shift;
    int width = 0;
    while (width < 32 && ((bits >> width) & 1u))
        ++width;
    const uint32_t maxValue = (width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1u);
    // A mask with a gap in it would give more than 8 bits and spill into the next channel.
    const uint32_t raw = std::min((value & mask) >> shift, maxValue);
    return static_cast<uint32_t>((uint64_t(raw) * 255u + maxValue / 2) / maxValue);
}

// Run-length pixels (8 or 4 bits an index) into a bottom-up picture. Runs past the right edge
// are clipped, pixels no run reaches keep palette entry 0, and data that stops early leaves
// the rest as it is: the run codes cannot make a write leave the picture.
bool DecodeRunLength(const uint8_t* src, size_t size, uint32_t bitCount,
                     const std::array<uint32_t, 256>& palette, Image& out)
{
    std::fill(out.pixels.begin(), out.pixels.end(), palette[0]);
    uint32_t x = 0, y = 0; // y counts rows from the bottom
    size_t at = 0;
    const auto put = [&](uint32_t index)
    {
        if (x < out.width && y < out.height)
            out.At(x, out.height - 1 - y) = palette[index & 0xFF];
        ++x;
    };
    while (at + 2 <= size && y < out.height)
    {
        const uint32_t count = src[at], value = src[at + 1];
        at += 2;
        if (count > 0)
        {
            for (uint32_t i = 0; i < count && x < out.width; ++i)
                put(bitCount == 8 ? value : (i & 1) ? (value & 0xF) : (value >> 4));
            continue;
        }
        if (value == 0) // end of line
        {
            x = 0;
            ++y;
        }
        else if (value == 1) // end of picture
        {
            return true;
        }
        else if (value == 2) // move right and up
        {
            if (at + 2 > size)
                return false;
            x += src[at];
            y += src[at + 1];
            at += 2;
        }
        else // a run of literal indices, padded to a whole 16-bit word
        {
            const size_t bytes = bitCount == 8 ? value : (value + 1) / 2;
            if (bytes > size - at)
                return false;
            for (uint32_t i = 0; i < value; ++i)
            {
                const uint8_t byte = src[at + (bitCount == 8 ? i : i / 2)];
                put(bitCount == 8 ? byte : (i & 1) ? (byte & 0xF) : (byte >> 4));
            }
            at += (bytes + 1) & ~size_t(1);
        }
    }
    return true;
}
} // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Image& out)
{
    out = Image{};
    if (data == nullptr || size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t pixelOffset = Read32(data + 10);
    const uint32_t headerSize = Read32(data + 14);
    if (headerSize < 12 || headerSize > size - 14)
        return false;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t paletteCount = 0;
    uint32_t paletteEntrySize = 4;
    const uint8_t* info = data + 14;
    if (headerSize == 12)
    {
        width = Read16(info + 4);
        height = static_cast<int16_t>(Read16(info + 6));
        bitCount = Read16(info + 10);
        paletteEntrySize = 3;
    }
    else
    {
        if (headerSize < 40)
            return false;
        width = static_cast<int32_t>(Read32(info + 4));
        height = static_cast<int32_t>(Read32(info + 8));
        bitCount = Read16(info + 14);
        compression = Read32(info + 16);
        paletteCount = Read32(info + 32);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || !ImageSizeAllowed(uint64_t(width), uint64_t(height)))
        return false;

    // Channel masks: the defaults of each depth, or the ones stored after the header.
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    enum : uint32_t
    {
        kRgb = 0,
        kRle8 = 1,
        kRle4 = 2,
        kBitFields = 3,
        kAlphaBitFields = 6
    };
    if (compression == kBitFields || compression == kAlphaBitFields)
    {
        if (bitCount != 16 && bitCount != 32)
            return false;
        const size_t maskOffset = 14 + 40;
        const size_t maskCount = compression == kAlphaBitFields ? 4 : 3;
        if (headerSize < 40 || maskOffset + maskCount * 4 > size)
            return false;
        redMask = Read32(data + maskOffset);
        greenMask = Read32(data + maskOffset + 4);
        blueMask = Read32(data + maskOffset + 8);
        if (maskCount == 4 || headerSize >= 56)
            alphaMask = Read32(data + maskOffset + 12);
    }
    else if (compression == kRle8 || compression == kRle4)
    {
        // Paint programs and converters write these; the runs only exist bottom-up.
        if (bitCount != (compression == kRle8 ? 8u : 4u) || topDown)
            return false;
    }
    else if (compression != kRgb)
    {
        return false; // embedded JPEG and PNG pictures are not used by the game's art
    }
    else if (bitCount == 16)
    {
        redMask = 0x7C00;
        greenMask = 0x03E0;
        blueMask = 0x001F;
    }
    else if (bitCount == 24 || bitCount == 32)
    {
        redMask = 0xFF0000;
        greenMask = 0x00FF00;
        blueMask = 0x0000FF;
    }

    // An index the palette does not cover draws opaque black, like the rest of the picture.
    std::array<uint32_t, 256> palette;
    palette.fill(0xFF000000u);
    if (bitCount == 1 || bitCount == 4 || bitCount == 8)
    {
        const uint32_t maxEntries = 1u << bitCount;
        const uint32_t entries = (paletteCount == 0 || paletteCount > maxEntries) ? maxEntries : paletteCount;
        const size_t paletteOffset = 14 + size_t(headerSize) + (compression == kBitFields ? 12 : 0);
        if (paletteOffset > size)
            return false;
        const size_t available = (size - paletteOffset) / paletteEntrySize;
        for (uint32_t i = 0; i < entries && i < available; ++i)
        {
            const uint8_t* e = data + paletteOffset + size_t(i) * paletteEntrySize;
            palette[i] = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
        }
    }
    else if (bitCount != 16 && bitCount != 24 && bitCount != 32)
    {
        return false;
    }

    if (compression == kRle8 || compression == kRle4)
    {
        if (pixelOffset > size || !ResizeImageStorage(out, uint32_t(width), uint32_t(height)))
            return false;
        if (!DecodeRunLength(data + pixelOffset, size - pixelOffset, bitCount, palette, out))
        {
            out = Image{};
            return false;
        }
        return true;
    }

    const uint64_t rowBytes = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    if (pixelOffset > size || rowBytes * uint64_t(height) > size - pixelOffset)
        return false;
    if (!ResizeImageStorage(out, uint32_t(width), uint32_t(height)))
        return false;

    for (uint32_t row = 0; row < out.height; ++row)
    {
        const uint8_t* src = data + pixelOffset + row * rowBytes;
        const uint32_t y = topDown ? row : out.height - 1 - row;
        for (uint32_t x = 0; x < out.width; ++x)
        {
            uint32_t argb = 0;
            switch (bitCount)
            {
            case 1:
                argb = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                argb = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
                break;
            case 8:
                argb = palette[src[x]];
                break;
            default:
            {
                const uint32_t bytes = bitCount / 8;
                uint32_t value = 0;
                for (uint32_t b = 0; b < bytes; ++b)
                    value |= uint32_t(src[x * bytes + b]) << (8 * b);
                const uint32_t a = alphaMask ? MaskedChannel(value, alphaMask) : 0xFF;
                argb = (a << 24) | (MaskedChannel(value, redMask) << 16) |
                       (MaskedChannel(value, greenMask) << 8) | MaskedChannel(value, blueMask);
                break;
            }
            }
            out.At(x, y) = argb;
        }
    }
    out.hasAlpha = alphaMask != 0;
    return true;
}
