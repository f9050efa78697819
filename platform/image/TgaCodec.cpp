/*
 * Decodes a TGA picture held in memory into ARGB pixels with the top row first. DecodeTga checks
 * the header, loads the colour map if there is one, then walks the pixel data raw or packet by
 * packet and hands each pixel to the store lambda, which finds its place from the file's origin.
 * TgaPixel converts both colour map entries and direct pixels, so a mapped picture only needs a
 * lookup at the end. Each length check must stay ahead of the reads it covers.
 */
#include "platform/image/Image.h"

#include <array>

namespace
{
uint32_t Read16(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

uint32_t Expand5(uint32_t v)
{
    // Repeats the top bits in the low ones so the range is filled: 31 becomes 255, where a plain
    // shift would stop at 248.
    return (v << 3) | (v >> 2);
}

// One stored pixel of `bytes` bytes to 0xAARRGGBB.
uint32_t TgaPixel(const uint8_t* p, uint32_t bytes, bool grey, bool useAlpha)
{
    if (grey)
    {
        const uint32_t g = p[0];
        // Two-byte grey is a grey value followed by alpha, not a packed 5-5-5 colour, which is why
        // grey is handled before the switch.
        const uint32_t a = (bytes == 2 && useAlpha) ? p[1] : 0xFF;
        return (a << 24) | (g << 16) | (g << 8) | g;
    }
    switch (bytes)
    {
    case 2:
    {
        const uint32_t v = Read16(p);
        // The top bit is the whole alpha: set means opaque, clear means transparent, but only when
        // useAlpha is on.
        const uint32_t a = (useAlpha && !(v & 0x8000)) ? 0 : 0xFF;
        return (a << 24) | (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
    }
    case 3:
        return 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    default:
        return ((useAlpha ? uint32_t(p[3]) : 0xFFu) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) |
               p[0];
    }
}
} // namespace

bool DecodeTga(const uint8_t* data, size_t size, Image& out)
{
    out = Image{};
    // The fixed header is 18 bytes, and the reads below reach data[17].
    if (data == nullptr || size < 18)
        return false;
    const uint32_t idLength = data[0];
    const uint32_t mapType = data[1];
    const uint32_t imageType = data[2];
    const uint32_t mapFirst = Read16(data + 3);
    const uint32_t mapLength = Read16(data + 5);
    const uint32_t mapBits = data[7];
    const uint32_t width = Read16(data + 12);
    const uint32_t height = Read16(data + 14);
    const uint32_t bits = data[16];
    const uint32_t descriptor = data[17];
    const uint32_t alphaBits = descriptor & 0x0F;

    const bool rle = imageType >= 9;
    // Types 9 to 11 are the run-length forms of 1 to 3: 10 becomes 2, true colour. The next test
    // refuses whatever does not map to 1, 2 or 3.
    const uint32_t baseType = rle ? imageType - 8 : imageType;
    // A colour map must be present exactly when the pixels are indices; a true-colour file that
    // carries one is refused.
    if (mapType > 1 || (baseType != 1 && baseType != 2 && baseType != 3) || (baseType == 1) != (mapType == 1))
        return false;
    if ((descriptor & 0xC0) != 0 || !ImageSizeAllowed(width, height))
        return false;
    const bool mapped = baseType == 1;
    const bool grey = baseType == 3;
    if (mapped && bits != 8)
        return false;
    if (grey && bits != 8 && bits != 16)
        return false;
    if (baseType == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return false;

    size_t offset = 18 + idLength;
    // An index the colour map does not cover draws opaque black.
    std::array<uint32_t, 256> palette;
    palette.fill(0xFF000000u);
    // Only 16- and 32-bit pixels have room for alpha; a 15-bit one's spare bit is no alpha,
    // whatever the descriptor claims.
    const uint32_t storedBits = mapped ? mapBits : bits;
    const bool useAlpha = alphaBits > 0 && (storedBits == 16 || storedBits == 32);
    if (mapType == 1)
    {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            return false;
        // Rounds up to whole bytes, so 15-bit entries take 2.
        const uint32_t entryBytes = (mapBits + 7) / 8;
        if (offset + size_t(mapLength) * entryBytes > size)
            return false;
        for (uint32_t i = 0; i < mapLength; ++i)
        {
            // The file may store only part of the map: with mapFirst 16 the first entry lands in
            // slot 16. Entries past 255 are dropped, as an 8-bit index cannot reach them, but the
            // offset still moves past the whole table.
            const uint32_t index = mapFirst + i;
            if (index < palette.size())
                palette[index] =
                    TgaPixel(data + offset + size_t(i) * entryBytes, entryBytes, false, useAlpha);
        }
        offset += size_t(mapLength) * entryBytes;
    }
    // Keeps size - offset below from wrapping round when the id field or map runs past the end.
    if (offset > size)
        return false;
    const uint32_t bytes = (bits + 7) / 8;
    const uint64_t pixelCount = uint64_t(width) * height;
    // Raw data has a known length, so this one test covers the whole unchecked raw path in the
    // loop. Run-length data is checked packet by packet instead.
    if (!rle && pixelCount * bytes > size - offset)
        return false;
    if (!ResizeImageStorage(out, width, height))
        return false;

    const bool topOrigin = (descriptor & 0x20) != 0;
    const bool rightOrigin = (descriptor & 0x10) != 0;
    // Turns a position in file order into picture coordinates. In a 4 x 2 file stored bottom row
    // first, index 5 is file column 1, row 1, and lands at x 1, y 0.
    auto store = [&](uint64_t index, const uint8_t* p)
    {
        const uint32_t x0 = uint32_t(index % width);
        const uint32_t y0 = uint32_t(index / width);
        const uint32_t x = rightOrigin ? width - 1 - x0 : x0;
        const uint32_t y = topOrigin ? y0 : height - 1 - y0;
        out.At(x, y) = mapped ? palette[p[0]] : TgaPixel(p, bytes, grey, useAlpha);
    };

    const uint8_t* src = data + offset;
    const uint8_t* end = data + size;
    uint64_t index = 0;
    while (index < pixelCount)
    {
        if (!rle)
        {
            store(index, src);
            src += bytes;
            ++index;
            continue;
        }
        if (src >= end)
        {
            out = Image{};
            return false;
        }
        const uint8_t header = *src++;
        // The low seven bits hold the count less one, so 0x83 means 4 pixels. The index runs over
        // the whole picture, so a packet may cross from one row into the next.
        const uint64_t run = uint64_t(header & 0x7F) + 1;
        // Without this a long packet would store past the last pixel.
        if (run > pixelCount - index)
        {
            out = Image{};
            return false;
        }
        // With the top bit set, one stored pixel is repeated for the whole run; otherwise the
        // packet carries a separate pixel for each position.
        if (header & 0x80)
        {
            if (size_t(end - src) < bytes)
            {
                out = Image{};
                return false;
            }
            for (uint64_t i = 0; i < run; ++i)
                store(index++, src);
            src += bytes;
        }
        else
        {
            if (uint64_t(end - src) < run * bytes)
            {
                out = Image{};
                return false;
            }
            for (uint64_t i = 0; i < run; ++i, src += bytes)
                store(index++, src);
        }
    }
    out.hasAlpha = useAlpha;
    return true;
}
