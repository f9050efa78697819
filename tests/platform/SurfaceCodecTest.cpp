/*
 * Encodes small images to packed and block-compressed surface layouts, decodes them again and
 * compares the result. Packed layouts are checked byte for byte, while the block-compressed ones,
 * which lose detail, are held to a largest error per channel. Sizes and refusals of short data or
 * unknown layouts are pinned as well.
 */
#include "platform/image/SurfaceCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Red rises with x and green with y from 0 to 255, while blue stays at 0x40 and alpha is full. The
// size must be at least 2, since the steps divide by size - 1.
Image Gradient(uint32_t size)
{
    Image image;
    ResizeImageStorage(image, size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            image.At(x, y) =
                0xFF000000u | ((x * 255 / (size - 1)) << 16) | ((y * 255 / (size - 1)) << 8) | 0x40;
    return image;
}

// Compares all four bytes of each pixel, alpha included, and returns the largest difference. The
// loop runs over the first image, so the second must have at least as many pixels.
int WorstChannelError(const Image& a, const Image& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(
                worst, std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)));
    return worst;
}
} // namespace

TEST(SurfaceCodecTest, PackedLayoutsStoreTheExpectedBits)
{
    struct Case
    {
        uint32_t format;
        uint32_t argb;
        std::vector<uint8_t> bytes;
        uint32_t back;
    };
    // Bytes are stored low byte first: pure red in R5G6B5 is 0xF800, so 00 F8. Layouts without
    // alpha decode as opaque. One-bit alpha splits at half: 0x7F becomes 0 and 0x80 becomes 1.
    // Four-bit channels widen by repeating the digit, so 8 comes back as 0x88.
    const std::vector<Case> cases = {
        {surface::kA8R8G8B8, 0x80112233, {0x33, 0x22, 0x11, 0x80}, 0x80112233},
        {surface::kX8R8G8B8, 0x00112233, {0x33, 0x22, 0x11, 0xFF}, 0xFF112233},
        {surface::kR5G6B5, 0x80FF0000, {0x00, 0xF8}, 0xFFFF0000},
        {surface::kR5G6B5, 0xFF00FF00, {0xE0, 0x07}, 0xFF00FF00},
        {surface::kA1R5G5B5, 0x7F0000FF, {0x1F, 0x00}, 0x000000FF},
        {surface::kA1R5G5B5, 0x80FFFFFF, {0xFF, 0xFF}, 0xFFFFFFFF},
        {surface::kA4R4G4B4, 0x8811FF00, {0xF0, 0x81}, 0x8811FF00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Image one;
        ResizeImageStorage(one, 1, 1, c.argb);
        std::vector<uint8_t> packed;
        ASSERT_TRUE(surface::Encode(c.format, one, packed));
        EXPECT_EQ(packed, c.bytes);
        Image back;
        ASSERT_TRUE(surface::Decode(c.format, 1, 1, packed.data(), packed.size(), back));
        EXPECT_EQ(back.At(0, 0), c.back);
    }
}

TEST(SurfaceCodecTest, Dxt1GradientStaysWithinBlockError)
{
    const Image source = Gradient(64);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(surface::Encode(surface::kDxt1, source, packed));
    // 64 pixels make 16 blocks each way, at 8 bytes a block.
    EXPECT_EQ(packed.size(), 16u * 16u * 8u);
    Image back;
    ASSERT_TRUE(surface::Decode(surface::kDxt1, 64, 64, packed.data(), packed.size(), back));
    // A 4 x 4 block of this gradient spans about 16 steps per axis; two 5/6-bit end points
    // and two interpolated colours keep every channel within 12.
    EXPECT_LE(WorstChannelError(source, back), 12);
    EXPECT_FALSE(back.hasAlpha);
}

TEST(SurfaceCodecTest, Dxt3AndDxt2KeepAlpha)
{
    Image source;
    ResizeImageStorage(source, 4, 4);
    // The upper two rows are transparent black and the lower two an opaque colour, all within one
    // block. DXT2 holds colours multiplied by alpha, but black at alpha 0 and colours at full
    // alpha are the same either way, so one expectation serves both layouts.
    for (uint32_t i = 0; i < 16; ++i)
        source.pixels[i] = (i < 8 ? 0x00000000u : 0xFFC08040u);
    source.hasAlpha = true;
    for (uint32_t format : {surface::kDxt3, surface::kDxt2})
    {
        std::vector<uint8_t> packed;
        ASSERT_TRUE(surface::Encode(format, source, packed));
        EXPECT_EQ(packed.size(), 16u);
        Image back;
        ASSERT_TRUE(surface::Decode(format, 4, 4, packed.data(), packed.size(), back));
        EXPECT_TRUE(back.hasAlpha);
        EXPECT_EQ(back.pixels[0] >> 24, 0u);
        EXPECT_EQ(back.pixels[15] >> 24, 0xFFu);
        EXPECT_LE(WorstChannelError(source, back), 8);
    }
}

TEST(SurfaceCodecTest, ShortDataAndUnknownLayoutsAreRefused)
{
    // Seven bytes is one short for both: a DXT1 block takes 8, and so do two 32-bit pixels.
    std::vector<uint8_t> bytes(7);
    Image out;
    EXPECT_FALSE(surface::Decode(surface::kDxt1, 4, 4, bytes.data(), bytes.size(), out));
    EXPECT_FALSE(surface::Decode(surface::kA8R8G8B8, 2, 1, bytes.data(), bytes.size(), out));
    EXPECT_FALSE(surface::Decode(99, 1, 1, bytes.data(), bytes.size(), out));
    // Odd sizes round up to whole blocks.
    EXPECT_EQ(surface::LevelSize(surface::kDxt1, 5, 1), 16u);
    // A width of 5 needs two 8-byte blocks, as above; a single pixel still takes a whole 16-byte
    // DXT3 block.
    EXPECT_EQ(surface::LevelSize(surface::kDxt3, 1, 1), 16u);
}
