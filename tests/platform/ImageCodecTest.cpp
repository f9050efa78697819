/*
 * Feeds hand-built and stored picture files to DecodeImage and checks the size, the alpha flag and
 * the pixels that come out. Small builders write BMP and TGA files byte by byte, so a test can set
 * each header field to a legal or an impossible value, while PNG input comes from EncodePng. The
 * first tests cover good files, the later ones cut or contradictory files. Throughout, a refused
 * file must leave the image empty, and an accepted one must hold exactly width times height
 * pixels.
 */
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// A file that cannot be opened gives an empty vector and no error, which is why callers check for
// emptiness first.
std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(TEST_FIXTURE_DIR) + "/platform/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the low byte first, as BMP and TGA expect: 0x1234 becomes 34 12. The casts drop the
// higher bits.
void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A BMP with an info header of 40 bytes, optional channel masks and palette, and rows as given.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                             const std::vector<uint32_t>& masksOrPalette, const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> v = {'B', 'M'};
    // Pixels start after the 14-byte file header, the info header and four bytes for each mask or
    // palette entry. Three masks give 14 + 40 + 12 = 66.
    const uint32_t offset = 14 + 40 + uint32_t(masksOrPalette.size()) * 4;
    Put32(v, offset + uint32_t(rows.size()));
    Put32(v, 0);
    Put32(v, offset);
    Put32(v, 40);
    Put32(v, uint32_t(width));
    // The cast keeps the bit pattern of a negative height, so -2 is stored as 0xFFFFFFFE, which
    // marks rows stored from the top down.
    Put32(v, uint32_t(height));
    Put16(v, 1);
    Put16(v, bits);
    Put32(v, compression);
    Put32(v, uint32_t(rows.size()));
    Put32(v, 2835);
    Put32(v, 2835);
    // The entries count as palette colours only when compression is 0; otherwise they are channel
    // masks and the colour count stays 0.
    Put32(v, compression == 0 ? uint32_t(masksOrPalette.size()) : 0);
    Put32(v, 0);
    for (uint32_t m : masksOrPalette)
        Put32(v, m);
    v.insert(v.end(), rows.begin(), rows.end());
    return v;
}

// Builds an 18-byte header without an identification field or a colour map, followed directly by
// the body. The descriptor gives the number of alpha bits in its low four bits and a top-left
// origin in bit 5, so 0x28 means eight alpha bits, top row first.
std::vector<uint8_t> MakeTga(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor,
                             const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> v = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(v, width);
    Put16(v, height);
    v.push_back(bits);
    v.push_back(descriptor);
    v.insert(v.end(), body.begin(), body.end());
    return v;
}

// Gives neighbouring pixels different values so that swapped rows, columns or channels show up.
// With alpha, pixel (2, 1) has alpha 95, red 100, green 60 and blue 7, which is 0x5F643C07.
// Without alpha the top byte is 0xFF.
Image Picture(uint32_t w, uint32_t h, bool alpha)
{
    Image image;
    ResizeImageStorage(image, w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            image.At(x, y) =
                ((alpha ? (x * 40 + 15) & 0xFF : 0xFF) << 24) | ((x * 50) << 16) | ((y * 60) << 8) | 7;
    image.hasAlpha = alpha;
    return image;
}
} // namespace

TEST(ImageCodecTest, PngRoundTripKeepsPixelsAndAlphaFlag)
{
    // Both kinds are tried so that a decoder reporting one fixed alpha flag would fail.
    for (bool alpha : {false, true})
    {
        const Image source = Picture(5, 3, alpha);
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodePng(source, file));
        Image decoded;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), decoded));
        EXPECT_EQ(decoded.width, 5u);
        EXPECT_EQ(decoded.height, 3u);
        EXPECT_EQ(decoded.hasAlpha, alpha);
        EXPECT_EQ(decoded.pixels, source.pixels);
    }
}

TEST(ImageCodecTest, BmpLayoutsDecodeToTheSamePixels)
{
    // Two pixels wide, two high: red, green on the top row, blue, white below.
    const uint32_t top[2] = {0xFFFF0000, 0xFF00FF00};
    // Expected values are written as alpha, red, green, blue from the high byte down, while the
    // files store blue first.
    const uint32_t bottom[2] = {0xFF0000FF, 0xFFFFFFFF};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        bool alpha;
    };
    // The four files describe one picture, so a single set of expected pixels serves them all. In
    // the 16-bit case the words are 0x001F blue, 0x7FFF white, 0x7C00 red and 0x03E0 green, low
    // byte first and with the bottom row first. Each full channel of five bits must widen to 0xFF,
    // not 0xF8.
    const std::vector<Case> cases = {
        // 24 bits, bottom-up, rows padded to four bytes.
        {"24-bit",
         MakeBmp(2, 2, 24, 0, {}, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}), false},
        // 8-bit palette, top-down.
        {"8-bit",
         MakeBmp(2, -2, 8, 0, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}, {0, 1, 0, 0, 2, 3, 0, 0}),
         false},
        // 32 bits with channel masks including alpha.
        {"bitfields",
         MakeBmp(2, 2, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF},
                 {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}),
         false},
        // 16 bits 5-5-5.
        {"16-bit", MakeBmp(2, 2, 16, 0, {}, {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Image image;
        ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), image));
        ASSERT_EQ(image.width, 2u);
        ASSERT_EQ(image.height, 2u);
        EXPECT_EQ(image.At(0, 0), top[0]);
        EXPECT_EQ(image.At(1, 0), top[1]);
        EXPECT_EQ(image.At(0, 1), bottom[0]);
        EXPECT_EQ(image.At(1, 1), bottom[1]);
        // The 32-bit case has 0 in the byte its masks leave out. That must not be read as
        // transparency.
        EXPECT_EQ(image.hasAlpha, c.alpha);
    }
}

TEST(ImageCodecTest, TgaPlainAndRunLengthDecode)
{
    // Plain 24-bit, bottom-left origin: the first stored row is the bottom one.
    const auto plain = MakeTga(2, 2, 2, 24, 0, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0});
    Image image;
    ASSERT_TRUE(DecodeImage(plain.data(), plain.size(), image));
    EXPECT_EQ(image.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(image.At(0, 1), 0xFF0000FFu);
    EXPECT_EQ(image.At(1, 1), 0xFFFFFFFFu);
    EXPECT_FALSE(image.hasAlpha);

    // Run-length 32-bit, top-left origin: a run of three half-transparent red, one raw blue.
    const auto rle = MakeTga(10, 2, 2, 32, 0x28, {0x82, 0, 0, 0xFF, 0x80, 0x00, 0xFF, 0, 0, 0xFF});
    // The packet byte 0x82 means a run of 2 + 1 = 3 pixels and 0x00 means one raw pixel, together
    // the four pixels of the picture. The run starts on the top row and goes on into the second,
    // so it must not stop at the row's end.
    ASSERT_TRUE(DecodeImage(rle.data(), rle.size(), image));
    EXPECT_EQ(image.At(0, 0), 0x80FF0000u);
    EXPECT_EQ(image.At(0, 1), 0x80FF0000u);
    EXPECT_EQ(image.At(1, 1), 0xFF0000FFu);
    EXPECT_TRUE(image.hasAlpha);

    // A run that would run past the picture is refused rather than written out of bounds.
    const auto overrun = MakeTga(10, 2, 2, 32, 0x28, {0xFF, 0, 0, 0xFF, 0x80});
    // The packet byte 0xFF asks for 127 + 1 = 128 pixels where only four fit.
    EXPECT_FALSE(DecodeImage(overrun.data(), overrun.size(), image));
}

TEST(ImageCodecTest, JpegDecodesColoursCloseToTheOriginal)
{
    const auto file = ReadFixture("two_colours.jpg");
    ASSERT_FALSE(file.empty());
    Image image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.height, 8u);
    EXPECT_FALSE(image.hasAlpha);
    // JPEG is lossy, so each colour channel may be off by up to 11, but alpha must be exactly
    // 0xFF. The channels are converted to int first, because an unsigned difference would wrap
    // instead of going negative.
    auto near = [](uint32_t p, int r, int g, int b)
    {
        return std::abs(int((p >> 16) & 0xFF) - r) < 12 && std::abs(int((p >> 8) & 0xFF) - g) < 12 &&
               std::abs(int(p & 0xFF) - b) < 12 && (p >> 24) == 0xFF;
    };
    // The two points lie in different 8-pixel halves of the picture, away from the middle, where
    // the colours could blend.
    EXPECT_TRUE(near(image.At(2, 4), 200, 40, 30));
    EXPECT_TRUE(near(image.At(13, 4), 20, 180, 60));
}

TEST(ImageCodecTest, EveryTruncationFailsCleanly)
{
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(Picture(7, 5, true), png));
    const std::vector<std::vector<uint8_t>> files = {
        png,
        ReadFixture("two_colours.jpg"),
        MakeBmp(2, 2, 24, 0, {}, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}),
        MakeTga(10, 2, 2, 32, 0x28, {0x82, 0, 0, 0xFF, 0x80, 0x00, 0xFF, 0, 0, 0xFF}),
    };
    for (const auto& file : files)
    {
        ASSERT_FALSE(file.empty());
        // Lengths run from 0 to one byte short of the file. At 0 the vector is empty and its data
        // pointer may be null, so the decoder has to look at the size before it reads.
        for (size_t length = 0; length < file.size(); ++length)
        {
            // Copy the prefix so the sanitizer sees any read past its end.
            const std::vector<uint8_t> prefix(file.begin(), file.begin() + std::ptrdiff_t(length));
            // A fresh image for each length keeps pixels of an earlier success from being taken
            // for the result of this one.
            Image image;
            const bool ok = DecodeImage(prefix.data(), prefix.size(), image);
            // A PNG may end after its pixel data; everything else needs the whole file.
            if (ok)
                EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height);
            else
                EXPECT_TRUE(image.Empty()) << "length " << length;
        }
        // The complete file must decode; otherwise the refusals above would prove nothing about
        // truncation.
        Image whole;
        EXPECT_TRUE(DecodeImage(file.data(), file.size(), whole));
    }
}

TEST(ImageCodecTest, HostileHeadersAreRefusedOrDecodedInBounds)
{
    // One 32-bit pixel, and a 16-bit one padded to a row of four bytes.
    const std::vector<uint8_t> pixel32 = {0x12, 0x34, 0x56, 0x78};
    const std::vector<uint8_t> pixel16 = {0xFF, 0xFF, 0, 0};
    // Overwrites bytes 10 to 13, where MakeBmp put the pixel offset. The file is taken by value,
    // so the caller's copy is unchanged.
    auto withPixelOffset = [](std::vector<uint8_t> file, uint32_t offset)
    {
        for (int i = 0; i < 4; ++i)
            file[10 + i] = uint8_t(offset >> (8 * i));
        return file;
    };
    // Overwrites bytes 14 to 17, the size field at the start of the info header.
    auto withHeaderSize = [](std::vector<uint8_t> file, uint32_t headerSize)
    {
        for (int i = 0; i < 4; ++i)
            file[14 + i] = uint8_t(headerSize >> (8 * i));
        return file;
    };
    // A colour map of entries 250 to 259: the entries past the table's end are dropped.
    // Its second pixel uses an index the map does not cover.
    std::vector<uint8_t> mappedTga = {0, 1, 1, 250, 0, 10, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0};
    for (int i = 0; i < 10; ++i)
        mappedTga.insert(mappedTga.end(), {uint8_t(i), 0, 0xFF});
    // Index 255 is the sixth entry of the map, 255 - 250 = 5, and the last one that fits a table
    // of 256. Index 3 lies below the first mapped entry.
    mappedTga.insert(mappedTga.end(), {255, 3});

    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        bool decodes;
    };
    // The refused sizes aim at arithmetic limits. INT32_MIN has no positive 32-bit counterpart, so
    // it cannot simply be negated, and 0xFFFFFFF0 plus as little as 16 wraps to 0 in 32 bits,
    // which would pass a careless end check.
    const std::vector<Case> cases = {
        {"negative width", MakeBmp(-1, 1, 32, 0, {}, pixel32), false},
        {"most negative height", MakeBmp(1, INT32_MIN, 32, 0, {}, pixel32), false},
        {"pixels past the end", withPixelOffset(MakeBmp(1, 1, 32, 0, {}, pixel32), 0xFFFFFFF0u), false},
        {"header past the end", withHeaderSize(MakeBmp(1, 1, 32, 0, {}, pixel32), 0xFFFFFFF0u), false},
        {"no bits per pixel", MakeBmp(1, 1, 0, 0, {}, pixel32), false},
        {"mask of all 32 bits", MakeBmp(1, 1, 32, 3, {0xFFFFFFFF, 0, 0}, pixel32), true},
        {"mask with a gap", MakeBmp(1, 1, 16, 3, {0x0F0F, 0, 0}, pixel16), true},
        {"palette index past the palette", MakeBmp(1, 1, 8, 0, {0x00FF0000}, {200, 0, 0, 0}), true},
        {"colour map past 256 entries", mappedTga, true},
        {"15 bits claiming an alpha bit", MakeTga(2, 1, 1, 15, 0x01, {0x1F, 0x00}), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Image image;
        ASSERT_EQ(DecodeImage(c.file.data(), c.file.size(), image), c.decodes);
        if (!c.decodes)
        {
            EXPECT_TRUE(image.Empty());
            // A refused file has no pixels, so the remaining checks do not apply.
            continue;
        }
        ASSERT_EQ(image.pixels.size(), size_t(image.width) * image.height);
        // A channel never spills into its neighbours, and an uncovered index is no hole:
        // pictures without alpha stay opaque.
        EXPECT_FALSE(image.hasAlpha);
        for (uint32_t p : image.pixels)
            EXPECT_EQ(p >> 24, 0xFFu);
    }
}

TEST(ImageCodecTest, ImpossibleSizesAreRefusedBeforeAllocating)
{
    Image image;
    // The header promises ten billion pixels, which also overflows a 32-bit product, while the
    // file carries four bytes of them.
    auto hugeBmp = MakeBmp(100000, 100000, 24, 0, {}, {0, 0, 0, 0});
    EXPECT_FALSE(DecodeImage(hugeBmp.data(), hugeBmp.size(), image));
    auto zeroTga = MakeTga(2, 0, 4, 24, 0, {});
    EXPECT_FALSE(DecodeImage(zeroTga.data(), zeroTga.size(), image));
    // Twenty bytes are more than a TGA header needs, so the length alone does not rule the file
    // out.
    const std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_FALSE(DecodeImage(junk.data(), junk.size(), image));
}
