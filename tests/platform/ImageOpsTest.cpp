/*
 * Checks the picture operations on images small enough to work out by hand: building a mip chain,
 * box filtering, colour keying, linear resizing and rounding up to a power of two.
 */
#include "platform/image/ImageOps.h"

#include <gtest/gtest.h>

TEST(ImageOpsTest, MipChainHalvesEachSideDownToOne)
{
    Image top;
    ResizeImageStorage(top, 8, 2, 0xFF808080);
    // A limit of 0 means the chain runs down to 1x1. A side that has reached 1 stays there while
    // the other goes on halving.
    const auto chain = BuildMipChain(top, 0);
    ASSERT_EQ(chain.size(), 4u);
    const uint32_t sizes[4][2] = {{8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (size_t i = 0; i < chain.size(); ++i)
    {
        EXPECT_EQ(chain[i].width, sizes[i][0]);
        EXPECT_EQ(chain[i].height, sizes[i][1]);
    }
    EXPECT_EQ(BuildMipChain(top, 2).size(), 2u);
}

TEST(ImageOpsTest, BoxFilterAveragesEachBlock)
{
    Image image;
    ResizeImageStorage(image, 2, 2);
    // The alpha sum is 510, and 510 / 4 = 127.5 rounds up to 0x80.
    image.pixels = {0xFF000000, 0xFF0000FF, 0x00FF0000, 0x0000FF00};
    const Image half = BoxDownsample(image);
    ASSERT_EQ(half.width, 1u);
    // alpha (255+255)/4, red 255/4, green 255/4, blue 255/4, each rounded.
    EXPECT_EQ(half.At(0, 0), 0x80404040u);
}

TEST(ImageOpsTest, ColorKeyClearsOnlyExactMatchesBeforeFiltering)
{
    Image image;
    ResizeImageStorage(image, 2, 1);
    image.pixels = {0xFFFF00FF, 0xFFFF00FE};
    // The second pixel differs by one in blue and must stay as it is.
    ApplyColorKey(image, 0xFFFF00FF);
    EXPECT_EQ(image.pixels[0], 0u);
    EXPECT_EQ(image.pixels[1], 0xFFFF00FEu);
}

TEST(ImageOpsTest, LinearResizeInterpolatesBetweenPixelCentres)
{
    Image image;
    ResizeImageStorage(image, 2, 1);
    image.pixels = {0xFF000000, 0xFF0000FF};
    // Target centres fall at source positions -0.25, 0.25, 0.75 and 1.25. The outer two clamp to
    // the edge pixels; the inner ones give 63.75 and 191.25, rounded to 64 and 191.
    const Image wide = ResizeLinear(image, 4, 1);
    ASSERT_EQ(wide.width, 4u);
    EXPECT_EQ(wide.pixels[0], 0xFF000000u);
    EXPECT_EQ(wide.pixels[1] & 0xFF, 64u);
    EXPECT_EQ(wide.pixels[2] & 0xFF, 191u);
    EXPECT_EQ(wide.pixels[3], 0xFF0000FFu);
    EXPECT_EQ(NextPowerOfTwo(100), 128u);
    EXPECT_EQ(NextPowerOfTwo(64), 64u);
}
