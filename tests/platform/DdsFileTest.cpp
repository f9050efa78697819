/*
 * Pins the DDS writer to exact header bytes, then checks that the reader gives back what was
 * written and refuses damaged input. Solid builds a texture in memory, WriteDds turns it into file
 * bytes, and At32 or ReadDds looks at the result; no file on disk is involved.
 */
#include "platform/image/DdsFile.h"

#include "platform/image/SurfaceCodec.h"

#include <gtest/gtest.h>

namespace
{
DdsTexture Solid(uint32_t format, uint32_t size, uint32_t levels, bool cube)
{
    DdsTexture t;
    t.format = format;
    t.width = t.height = size;
    t.levels = levels;
    t.cube = cube;
    // Surfaces are stored face by face, each with its levels from large to small. The fill byte is
    // face * 16 + level, so face 2 level 1 holds 33 and a swapped surface fails the comparison.
    for (uint32_t face = 0; face < t.FaceCount(); ++face)
        for (uint32_t level = 0; level < levels; ++level)
            t.surfaces.emplace_back(surface::LevelSize(format, t.LevelWidth(level), t.LevelHeight(level)),
                                    uint8_t(face * 16 + level));
    return t;
}

// Reads four bytes as a little-endian number on any machine; offset + 4 must lie within the
// vector.
uint32_t At32(const std::vector<uint8_t>& v, size_t offset)
{
    return uint32_t(v[offset]) | (uint32_t(v[offset + 1]) << 8) | (uint32_t(v[offset + 2]) << 16) |
           (uint32_t(v[offset + 3]) << 24);
}
} // namespace

TEST(DdsFileTest, HeaderFieldsArePinned)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteDds(Solid(surface::kDxt1, 8, 4, false), file));
    // 128 bytes are the magic and the header. DXT1 takes 8 bytes per 4 x 4 block, so 8 x 8 is 32
    // bytes, and the levels of 4, 2 and 1 pixels still take one whole block each.
    ASSERT_EQ(file.size(), 128u + 32 + 8 + 8 + 8);
    EXPECT_EQ(At32(file, 0), 0x20534444u); // "DDS "
    EXPECT_EQ(At32(file, 4), 124u);
    EXPECT_EQ(At32(file, 8), 0x000A1007u); // caps, height, width, pixel format, mip count, linear size
    EXPECT_EQ(At32(file, 12), 8u);
    EXPECT_EQ(At32(file, 16), 8u);
    EXPECT_EQ(At32(file, 20), 32u); // size of level 0
    EXPECT_EQ(At32(file, 28), 4u);
    EXPECT_EQ(At32(file, 76), 32u);
    EXPECT_EQ(At32(file, 80), 0x4u); // four-character code follows
    EXPECT_EQ(At32(file, 84), surface::kDxt1);
    EXPECT_EQ(At32(file, 108), 0x401008u); // complex, texture, mip map
    EXPECT_EQ(At32(file, 112), 0u);

    ASSERT_TRUE(WriteDds(Solid(surface::kA8R8G8B8, 4, 1, true), file));
    EXPECT_EQ(At32(file, 8), 0x100Fu); // with pitch, no mip count
    // Uncompressed, this field is the length of one row: 4 pixels of 4 bytes.
    EXPECT_EQ(At32(file, 20), 16u);
    EXPECT_EQ(At32(file, 80), 0x41u); // RGB with alpha
    EXPECT_EQ(At32(file, 88), 32u);
    EXPECT_EQ(At32(file, 92), 0x00FF0000u);
    EXPECT_EQ(At32(file, 104), 0xFF000000u);
    EXPECT_EQ(At32(file, 108), 0x1008u);
    EXPECT_EQ(At32(file, 112), 0xFE00u); // cube with all six faces
}

TEST(DdsFileTest, EveryLayoutRoundTripsWithMipsAndFaces)
{
    for (uint32_t format : {surface::kA8R8G8B8, surface::kX8R8G8B8, surface::kR5G6B5, surface::kA1R5G5B5,
                            surface::kA4R4G4B4, surface::kDxt1, surface::kDxt2, surface::kDxt3})
    {
        for (bool cube : {false, true})
        {
            SCOPED_TRACE(format);
            const DdsTexture source = Solid(format, 8, 3, cube);
            std::vector<uint8_t> file;
            ASSERT_TRUE(WriteDds(source, file));
            DdsTexture read;
            ASSERT_TRUE(ReadDds(file.data(), file.size(), read));
            EXPECT_EQ(read.format, format);
            EXPECT_EQ(read.width, 8u);
            EXPECT_EQ(read.levels, 3u);
            EXPECT_EQ(read.cube, cube);
            EXPECT_EQ(read.surfaces, source.surfaces);
        }
    }
}

TEST(DdsFileTest, TruncatedOrInconsistentFilesAreRefused)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteDds(Solid(surface::kDxt3, 8, 4, true), file));
    for (size_t length = 0; length < file.size(); ++length)
    {
        const std::vector<uint8_t> prefix(file.begin(), file.begin() + std::ptrdiff_t(length));
        DdsTexture read;
        EXPECT_FALSE(ReadDds(prefix.data(), prefix.size(), read)) << length;
        EXPECT_TRUE(read.surfaces.empty());
    }

    auto broken = file;
    broken[112] = 0x00; // cube flag without its faces
    broken[113] = 0x02;
    DdsTexture read;
    EXPECT_FALSE(ReadDds(broken.data(), broken.size(), read));
    broken = file;
    // An 8 x 8 texture has at most four levels: 8, 4, 2 and 1.
    broken[28] = 40; // more levels than the size allows
    EXPECT_FALSE(ReadDds(broken.data(), broken.size(), read));
    broken = file;
    broken[87] = '4'; // a layout nothing loads
    EXPECT_FALSE(ReadDds(broken.data(), broken.size(), read));

    DdsTexture wrong = Solid(surface::kA8R8G8B8, 4, 2, false);
    // Leaves the 2 x 2 level one byte short of its 16.
    wrong.surfaces[1].pop_back();
    EXPECT_FALSE(WriteDds(wrong, file));
}
