/*
 * Checks the AVI writer from two sides: byte by byte, against the places where tags and numbers
 * must lie in the data it returns, and through VideoFile, which opens the same clip from disk and
 * decodes it. TwoFrames supplies the pictures for both, so the colours expected below follow from
 * it. Input that cannot make a clip must give an empty result.
 */
#include "tools/formats/AviWriter.h"

#include "platform/media/VideoFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Puts the bytes together lowest first, as RIFF stores its numbers, so the result depends on
// neither the host's byte order nor alignment. at + 3 must lie inside the vector.
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
std::string Tag(const std::vector<uint8_t>& bytes, size_t at)
{
    return std::string(reinterpret_cast<const char*>(bytes.data() + at), 4);
}

// Two frames of 1 x 2: the top pixel red in the first and blue in the second, the bottom one green.
std::vector<formats::RgbaImage> TwoFrames()
{
    std::vector<formats::RgbaImage> frames(2, formats::RgbaImage(1, 2));
    for (int f = 0; f < 2; ++f)
    {
        uint8_t* top = frames[static_cast<size_t>(f)].At(0, 0);
        // Byte 0 of an RGBA pixel is red and byte 2 blue, so the two frames differ only in which
        // of them is 255.
        top[f == 0 ? 0 : 2] = 255;
        frames[static_cast<size_t>(f)].At(0, 1)[1] = 200;
    }
    return frames;
}
} // namespace

TEST(AviWriterTest, LaysOutTheHeadersFramesAndIndexAtFixedPlaces)
{
    const std::vector<uint8_t> bytes = formats::WriteAvi(TwoFrames(), 5);
    // Headers 224 bytes, two frame chunks of 8 + 8, the index 8 + 2 x 16.
    ASSERT_EQ(bytes.size(), 224u + 2 * 16 + 40);
    const struct
    {
        size_t at;
        const char* tag;
    } tags[] = {{0, "RIFF"},   {8, "AVI "},   {12, "LIST"},  {20, "hdrl"},  {24, "avih"},  {88, "LIST"},
                {96, "strl"},  {100, "strh"}, {108, "vids"}, {112, "DIB "}, {164, "strf"}, {212, "LIST"},
                {220, "movi"}, {224, "00db"}, {240, "00db"}, {256, "idx1"}, {264, "00db"}, {280, "00db"}};
    for (const auto& t : tags)
    {
        SCOPED_TRACE(t.at);
        EXPECT_EQ(Tag(bytes, t.at), t.tag);
    }
    // The rate of 5 shows up twice: as 1000000 / 5 = 200000 microseconds a frame at 32, and as 5
    // over 1 at 132 and 128. Index offsets count from the movi tag at 220, so the chunks at 224
    // and 240 give 4 at 272 and 20 at 288.
    const struct
    {
        size_t at;
        uint32_t value;
    } values[] = {{4, static_cast<uint32_t>(bytes.size() - 8)},
                  {28, 56},
                  {32, 200000},
                  {44, 0x10},
                  {48, 2},
                  {56, 1},
                  {64, 1},
                  {68, 2},
                  {104, 56},
                  {128, 1},
                  {132, 5},
                  {140, 2},
                  {168, 40},
                  {176, 1},
                  {180, 2},
                  {192, 8},
                  {228, 8},
                  {260, 32},
                  {272, 4},
                  {276, 8},
                  {288, 20}};
    for (const auto& v : values)
    {
        SCOPED_TRACE(v.at);
        EXPECT_EQ(Get32(bytes, v.at), v.value);
    }
    // The bit depth is a 16-bit field; Get32 would take in the bytes after it too.
    EXPECT_EQ(bytes[186], 24);
    // Rows bottom-up, blue green red, padded to four bytes: the green pixel, then the red one.
    const uint8_t first[8] = {0, 200, 0, 0, 0, 0, 255, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 232, first, 8), 0);
}

TEST(AviWriterTest, RefusesNoFramesNoRateAndFramesOfTwoSizes)
{
    EXPECT_TRUE(formats::WriteAvi({}, 5).empty());
    EXPECT_TRUE(formats::WriteAvi(TwoFrames(), 0).empty());
    std::vector<formats::RgbaImage> mixed = TwoFrames();
    mixed.emplace_back(2, 2);
    EXPECT_TRUE(formats::WriteAvi(mixed, 5).empty());
}

TEST(AviWriterTest, TheGamesVideoReaderDecodesEveryFrame)
{
    TempFolder folder;
    const std::vector<uint8_t> bytes = formats::WriteAvi(TwoFrames(), 5);
    const std::string path = folder.Write("clip.avi", std::string(bytes.begin(), bytes.end()));
    VideoFile video;
    ASSERT_TRUE(video.Open(path));
    EXPECT_EQ(video.GetFrameCount(), 2u);
    EXPECT_EQ(video.GetWidth(), 1);
    EXPECT_EQ(video.GetHeight(), 2);
    ASSERT_TRUE(video.SetOutputFormat(VideoPixelFormat::Argb8888));
    for (uint32_t f = 0; f < 2; ++f)
    {
        SCOPED_TRACE(f);
        uint8_t pixels[8] = {};
        // A row is one pixel of 4 bytes, so the second row starts at pixels[4] and its green is
        // pixels[5].
        ASSERT_TRUE(video.DecodeFrame(f, pixels, 4));
        // Blue, green, red, alpha in memory; the top row first.
        EXPECT_EQ(pixels[f == 0 ? 2 : 0], 255);
        EXPECT_EQ(pixels[f == 0 ? 0 : 2], 0);
        EXPECT_EQ(pixels[5], 200);
    }
}
