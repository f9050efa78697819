/*
 * Turns .dds bytes in memory into a DdsTexture and back. ReadDds checks the 128 bytes of magic and
 * header, settles one surface format from the FourCC or the channel masks, then walks the levels
 * face by face, copying each or widening it from 24 to 32 bits. WriteDds checks every level's size
 * before it emits anything, then writes the header and appends the levels in the same order. Both
 * look formats up in one mask table, and both leave the output empty when they return false.
 */
#include "platform/image/DdsFile.h"

#include "platform/image/ImageOps.h"
#include "platform/image/SurfaceCodec.h"

#include <cstring>

namespace
{
constexpr uint32_t kMagic = surface::FourCC('D', 'D', 'S', ' ');
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;

// Header flags.
constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                   kMipMapCount = 0x20000, kLinearSize = 0x80000;
// Pixel-format flags.
constexpr uint32_t kAlphaPixels = 0x1, kFourCC = 0x4, kRgb = 0x40;
// Capabilities.
constexpr uint32_t kComplex = 0x8, kTexture = 0x1000, kMipMap = 0x400000;
// Six bits, 0x400 to 0x8000, one for each face of a cube.
constexpr uint32_t kCubeMap = 0x200, kAllFaces = 0xFC00;

struct Masks
{
    uint32_t format, bits, red, green, blue, alpha;
};

// Read in both directions: ReadDds goes from masks to format, WriteDds from format to masks. No
// two rows share the same bits and masks, so at most one can match a file.
constexpr Masks kMaskTable[] = {
    {surface::kA8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {surface::kX8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {surface::kR5G6B5, 16, 0xF800, 0x07E0, 0x001F, 0},
    {surface::kA1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {surface::kA4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
};

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A layout the device does not take but common tools write for a picture without alpha: its
// levels become 32-bit ones on load.
constexpr uint32_t kR8G8B8 = 20;

// 24-bit rows are taken as tightly packed, with no padding to four bytes: a 5 x 3 level is 45
// bytes.
size_t StoredLevelSize(uint32_t stored, uint32_t width, uint32_t height)
{
    if (stored == kR8G8B8)
        return size_t(width) * height * 3;
    return surface::LevelSize(stored, width, height);
}

// The caller must have checked that data holds width * height * 3 bytes, since no size is passed
// in.
bool ConvertLevel(uint32_t width, uint32_t height, const uint8_t* data, std::vector<uint8_t>& out)
{
    Image image;
    if (!ResizeImageStorage(image, width, height))
        return false;
    for (size_t i = 0; i < image.pixels.size(); ++i)
    {
        // Bytes 10 20 30 (hex) become 0xFF302010.
        const uint8_t* p = data + i * 3; // blue, green, red
        image.pixels[i] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    return surface::Encode(surface::kX8R8G8B8, image, out);
}

// Little-endian, to mirror Read32. It overwrites bytes in place, so out must already reach offset
// + 4.
void Put32(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = uint8_t(value >> (8 * i));
}
} // namespace

bool ReadDds(const uint8_t* data, size_t size, DdsTexture& out)
{
    out = DdsTexture{};
    if (data == nullptr || size < 4 + kHeaderSize || Read32(data) != kMagic)
        return false;
    // Offsets below count from here, past the magic, so each is 4 less than the one WriteDds uses
    // for the same field: the pixel-format flags are at 76 here and at 80 there.
    const uint8_t* h = data + 4;
    if (Read32(h) != kHeaderSize || Read32(h + 72) != kPixelFormatSize)
        return false;
    const uint32_t flags = Read32(h + 4);
    const uint32_t height = Read32(h + 8);
    const uint32_t width = Read32(h + 12);
    const uint32_t mipCount = Read32(h + 24);
    const uint32_t pfFlags = Read32(h + 76);
    const uint32_t fourCC = Read32(h + 80);
    const uint32_t bits = Read32(h + 84);
    const uint32_t red = Read32(h + 88), green = Read32(h + 92), blue = Read32(h + 96),
                   alpha = Read32(h + 100);
    const uint32_t caps2 = Read32(h + 108);

    // Bounding the sides first keeps the level sizes computed below small enough not to overflow.
    if (!ImageSizeAllowed(width, height))
        return false;
    uint32_t format = 0;
    uint32_t stored = 0;
    if (pfFlags & kFourCC)
    {
        // DXT5, the usual choice of tools for a picture with alpha, stays DXT5; the texture
        // loader converts it only for a device that does not take it.
        if (!surface::IsBlockCompressed(fourCC))
            return false;
        format = fourCC;
    }
    else if (pfFlags & kRgb)
    {
        // The alpha mask counts only when its flag is set, so leftover bits in that field do not
        // stop an X8R8G8B8 file from matching.
        const uint32_t alphaMask = (pfFlags & kAlphaPixels) ? alpha : 0;
        for (const Masks& m : kMaskTable)
        {
            if (m.bits == bits && m.red == red && m.green == green && m.blue == blue && m.alpha == alphaMask)
                format = m.format;
        }
        // Here stored and format part ways: stored gives the size of a level in the file, format
        // what the texture holds after conversion. For other layouts stored stays 0 and levels are
        // copied as they are.
        if (format == 0 && bits == 24 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF && alphaMask == 0)
        {
            stored = kR8G8B8;
            format = surface::kX8R8G8B8;
        }
        if (format == 0)
            return false;
    }
    else
    {
        return false;
    }

    const bool cube = (caps2 & kCubeMap) != 0;
    // Partial cube maps cannot be sampled as cubes; the game never makes them.
    if (cube && (caps2 & kAllFaces) != kAllFaces)
        return false;
    if (cube && width != height)
        return false;
    const uint32_t full = FullMipCount(width, height);
    // A file without the flag, or with a count of 0, has just its top level. The limit below also
    // bounds the reserve and the loops.
    uint32_t levels = (flags & kMipMapCount) && mipCount > 0 ? mipCount : 1;
    if (levels > full)
        return false;

    // Set before the loops, because FaceCount, LevelWidth and LevelHeight compute from these
    // fields.
    out.format = format;
    out.width = width;
    out.height = height;
    out.levels = levels;
    out.cube = cube;
    size_t offset = 4 + kHeaderSize;
    const uint32_t faces = out.FaceCount();
    out.surfaces.reserve(size_t(faces) * levels);
    for (uint32_t face = 0; face < faces; ++face)
    {
        for (uint32_t level = 0; level < levels; ++level)
        {
            const uint32_t levelWidth = out.LevelWidth(level), levelHeight = out.LevelHeight(level);
            const size_t bytes = stored ? StoredLevelSize(stored, levelWidth, levelHeight)
                                        : surface::LevelSize(format, levelWidth, levelHeight);
            // offset starts at 128, no more than size, and grows only by amounts that passed this
            // check, so the subtraction cannot wrap. A 4 x 4 24-bit picture with three levels
            // takes 48, 12 and 3 bytes and ends at offset 191. Bytes after the last level are
            // ignored.
            if (bytes > size - offset)
            {
                out = DdsTexture{};
                return false;
            }
            if (stored)
            {
                std::vector<uint8_t> converted;
                if (!ConvertLevel(levelWidth, levelHeight, data + offset, converted))
                {
                    out = DdsTexture{};
                    return false;
                }
                out.surfaces.push_back(std::move(converted));
            }
            else
            {
                out.surfaces.emplace_back(data + offset, data + offset + bytes);
            }
            offset += bytes;
        }
    }
    return true;
}

bool WriteDds(const DdsTexture& texture, std::vector<uint8_t>& out)
{
    out.clear();
    if (!surface::IsSupported(texture.format) || !ImageSizeAllowed(texture.width, texture.height) ||
        texture.levels == 0 || texture.levels > FullMipCount(texture.width, texture.height) ||
        texture.surfaces.size() != size_t(texture.FaceCount()) * texture.levels ||
        (texture.cube && texture.width != texture.height))
        return false;
    // This pass changes nothing in out; it proves that every level has the exact size a reader
    // will work out from the header, and sums the final file size.
    size_t total = 4 + kHeaderSize;
    for (uint32_t face = 0; face < texture.FaceCount(); ++face)
    {
        for (uint32_t level = 0; level < texture.levels; ++level)
        {
            const size_t bytes =
                surface::LevelSize(texture.format, texture.LevelWidth(level), texture.LevelHeight(level));
            if (texture.Surface(face, level).size() != bytes)
                return false;
            total += bytes;
        }
    }
    // Fields not written below stay zero.
    out.assign(4 + kHeaderSize, 0);
    const bool compressed = surface::IsBlockCompressed(texture.format);
    uint32_t flags = kCaps | kHeight | kWidth | kPixelFormat | (compressed ? kLinearSize : kPitch);
    uint32_t caps = kTexture;
    if (texture.levels > 1)
    {
        // ReadDds ignores the level count without this flag, so a chain needs both.
        flags |= kMipMapCount;
        caps |= kComplex | kMipMap;
    }
    if (texture.cube)
        caps |= kComplex;
    Put32(out, 0, kMagic);
    Put32(out, 4, kHeaderSize);
    Put32(out, 8, flags);
    Put32(out, 12, texture.height);
    Put32(out, 16, texture.width);
    // Describes the top level only: its whole size when block compressed, otherwise the bytes in
    // one row.
    Put32(out, 20,
          uint32_t(compressed ? surface::LevelSize(texture.format, texture.width, texture.height)
                              : surface::RowPitch(texture.format, texture.width)));
    Put32(out, 28, texture.levels > 1 ? texture.levels : 0);
    Put32(out, 76, kPixelFormatSize);
    if (compressed)
    {
        Put32(out, 80, kFourCC);
        // A compressed format's value is its FourCC, which is why ReadDds can take the code
        // straight as the format.
        Put32(out, 84, texture.format);
    }
    else
    {
        for (const Masks& m : kMaskTable)
        {
            if (m.format != texture.format)
                continue;
            Put32(out, 80, kRgb | (m.alpha ? kAlphaPixels : 0));
            Put32(out, 88, m.bits);
            Put32(out, 92, m.red);
            Put32(out, 96, m.green);
            Put32(out, 100, m.blue);
            Put32(out, 104, m.alpha);
        }
    }
    Put32(out, 108, caps);
    Put32(out, 112, texture.cube ? (kCubeMap | kAllFaces) : 0);
    out.reserve(total);
    // surfaces is already face-major, the order in which ReadDds consumes the levels.
    for (const std::vector<uint8_t>& s : texture.surfaces)
        out.insert(out.end(), s.begin(), s.end());
    return true;
}
