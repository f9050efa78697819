/*
 * Writes small generated videos to a temporary folder, opens them with VideoFile and checks the
 * header values, the decoded pixels and the refusal of bad input. The generated frames carry their
 * frame number in the red channel and use different greens for the upper and lower half, so one
 * decoded picture shows both which frame it is and whether it is upright. The last test feeds
 * shortened copies of a good file through the same open and decode calls.
 */
#include "platform/media/VideoFile.h"
#include "platform/media/VideoLibrary.h"

#include "support/TempFolder.h"
#include "support/TestVideo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Each test gets its own folder, so file names may repeat between tests. Make writes a video there
// from a description and returns its path. It reports a failed write with EXPECT, since ASSERT
// cannot be used in a function that returns a value.
class VideoFileTest : public ::testing::Test
{
  protected:
    void SetUp() override { dir = fs::path(temp.Path()); }

    std::string Make(const std::string& name, const TestVideoSpec& spec)
    {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(WriteTestVideo(path, spec)) << "could not write " << path;
        return path;
    }

    TempFolder temp;
    fs::path dir;
};

// Reads the pixel at (x, y) of a 32-bit frame as red, green, blue.
struct Rgb
{
    int r, g, b;
};
// The bytes of a pixel lie in the order blue, green, red, so they are read backwards. Nothing
// checks the range, so x and y must lie inside the frame.
Rgb Pixel32(const std::vector<uint8_t>& pixels, size_t stride, int x, int y)
{
    const uint8_t* p = pixels.data() + y * stride + x * 4;
    return {p[2], p[1], p[0]};
}

TEST(VideoLibrary, LoadsEveryFunctionOnce)
{
    const VideoLibrary* library = LoadVideoLibrary();
    ASSERT_NE(library, nullptr);
    // A second call must return the same table, not load another one.
    EXPECT_EQ(library, LoadVideoLibrary());
    EXPECT_NE(library->avformat_open_input, nullptr);
    EXPECT_NE(library->sws_scale, nullptr);
}

TEST_F(VideoFileTest, OpensStreamHeaderValues)
{
    TestVideoSpec spec;
    spec.width = 32;
    spec.height = 16;
    VideoFile video;
    ASSERT_TRUE(video.Open(Make("a.avi", spec)));
    EXPECT_EQ(video.GetFrameCount(), 15u);
    EXPECT_EQ(video.GetWidth(), 32);
    EXPECT_EQ(video.GetHeight(), 16);
    // Frames per second are rate divided by scale, here in whole numbers.
    EXPECT_EQ(video.GetRate() / video.GetScale(), 15u);
}

TEST_F(VideoFileTest, KeepsFractionalRateAndScale)
{
    TestVideoSpec spec;
    // 2997 / 100 is 29.97 frames a second; both numbers must survive, as a single whole rate would
    // lose the fraction.
    spec.rate = 2997;
    spec.scale = 100;
    VideoFile video;
    ASSERT_TRUE(video.Open(Make("ntsc.avi", spec)));
    EXPECT_EQ(video.GetRate(), 2997u);
    EXPECT_EQ(video.GetScale(), 100u);
}

// Playback runs forwards, skips ahead, and jumps back to the start when it loops; every one of those must
// land on exactly the asked-for frame even between key frames.
TEST_F(VideoFileTest, DecodesRequestedFrameInAnyOrderUpright)
{
    // MPEG-4 frames may depend on earlier ones, so a jump needs more than reading one frame; raw
    // frames each stand alone.
    for (const char* codec : {"mpeg4", "rawvideo"})
    {
        SCOPED_TRACE(codec);
        TestVideoSpec spec;
        spec.codec = codec;
        VideoFile video;
        ASSERT_TRUE(video.Open(Make(std::string(codec) + ".avi", spec)));
        const size_t stride = 16 * 4;
        std::vector<uint8_t> pixels(stride * 16);
        // Covers steps of one, skips ahead (3 to 6, 7 to 13), a return to the start, and jumps
        // back to the middle (9 to 4, 12 to 5).
        const std::vector<uint32_t> order = {0, 1, 2, 3, 6, 7, 13, 0, 1, 9, 4, 14, 12, 5};
        for (uint32_t index : order)
        {
            SCOPED_TRACE(index);
            ASSERT_TRUE(video.DecodeFrame(index, pixels.data(), stride));
            // One sample from the upper half and one from the lower; a flipped picture would swap
            // their greens.
            const Rgb top = Pixel32(pixels, stride, 3, 1);
            const Rgb bottom = Pixel32(pixels, stride, 12, 14);
            EXPECT_EQ(TestVideoFrameFromRed(top.r), static_cast<int>(index));
            // The margin of 8 allows for the loss in the compressed codec.
            EXPECT_NEAR(top.g, TestVideoTopGreen, 8);
            EXPECT_NEAR(bottom.g, TestVideoBottomGreen, 8);
            EXPECT_NEAR(top.b, TestVideoBlue, 8);
        }
    }
}

TEST_F(VideoFileTest, Delivers565WordsAtTheCallersStride)
{
    TestVideoSpec spec;
    spec.codec = "rawvideo";
    spec.width = 15; // 30 bytes of pixels: a row that needs padding to stay word-aligned
    spec.height = 6;
    spec.frames = 3;
    VideoFile video;
    ASSERT_TRUE(video.Open(Make("odd.avi", spec)));
    ASSERT_TRUE(video.SetOutputFormat(VideoPixelFormat::Rgb565));
    // 15 pixels of 2 bytes fill 30 bytes, which leaves 2 bytes of padding in each row.
    const size_t stride = 32;
    // The fill value marks bytes the decoder has not touched; the padding is checked against it
    // below.
    std::vector<uint8_t> pixels(stride * 6, 0xEE);
    ASSERT_TRUE(video.DecodeFrame(2, pixels.data(), stride));
    for (int y = 0; y < 6; ++y)
    {
        const uint8_t* row = pixels.data() + y * stride;
        const int green = y < 3 ? TestVideoTopGreen : TestVideoBottomGreen;
        for (int x = 0; x < 15; ++x)
        {
            // The low byte comes first. Red is the top 5 bits, green the middle 6 and blue the low
            // 5, so the 8-bit values are shifted by 3, 2 and 3 to compare.
            const unsigned word = row[x * 2] | (row[x * 2 + 1] << 8);
            EXPECT_NEAR(static_cast<int>(word >> 11), TestVideoRed(2) >> 3, 1);
            EXPECT_NEAR(static_cast<int>((word >> 5) & 0x3F), green >> 2, 1);
            EXPECT_NEAR(static_cast<int>(word & 0x1F), TestVideoBlue >> 3, 1);
        }
        // The padding past the last pixel is the caller's and stays as it was.
        EXPECT_EQ(row[30], 0xEE);
        EXPECT_EQ(row[31], 0xEE);
    }
}

TEST_F(VideoFileTest, RefusesWhatItCannotRead)
{
    // One object is used throughout, so failed opens must leave it able to open a good file later.
    VideoFile video;
    EXPECT_FALSE(video.Open((dir / "missing.avi").string()));
    // The temporary stream closes at the end of this statement, so the text is on disk before Open
    // reads it. It starts with RIFF as a real AVI does, so those four letters must not be enough.
    std::ofstream((dir / "text.avi").string()) << "RIFF this is not a video at all";
    EXPECT_FALSE(video.Open((dir / "text.avi").string()));
    EXPECT_FALSE(video.IsOpen());
    std::vector<uint8_t> pixels(64 * 64);
    EXPECT_FALSE(video.DecodeFrame(0, pixels.data(), 64));

    ASSERT_TRUE(video.Open(Make("a.avi", TestVideoSpec{})));
    // The 15 frames are numbered 0 to 14.
    EXPECT_FALSE(video.DecodeFrame(15, pixels.data(), 64)) << "past the last frame";
    // A row is 16 pixels of 4 bytes, 64 in all, so 63 is one byte short.
    EXPECT_FALSE(video.DecodeFrame(0, pixels.data(), 63)) << "stride shorter than a row";
    EXPECT_FALSE(video.DecodeFrame(0, nullptr, 64));
    // The same call with good arguments still works after the refusals.
    EXPECT_TRUE(video.DecodeFrame(0, pixels.data(), 64));
}

// A download cut short or a copy that stopped half way: every prefix of a good file either refuses to open
// or opens and fails (or succeeds) frame by frame, without reading past what is there.
TEST_F(VideoFileTest, EveryTruncationOpensOrFailsCleanly)
{
    const std::string good = Make("good.avi", TestVideoSpec{});
    std::ifstream in(good, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the loop below against running over an empty or tiny file.
    ASSERT_GT(bytes.size(), 200u);
    const std::string cut = (dir / "cut.avi").string();
    std::vector<uint8_t> pixels(16 * 4 * 16);
    int opened = 0;
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        {
            // The inner block closes the stream, so the shortened copy is fully written before it
            // is opened.
            std::ofstream out(cut, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(length));
        }
        VideoFile video;
        if (!video.Open(cut))
            continue;
        ++opened;
        // A shortened file may report fewer frames than the original 15, but not more.
        EXPECT_LE(video.GetFrameCount(), 15u);
        // Results are ignored because a frame may decode or fail; what counts is that the calls
        // return.
        for (uint32_t i = 0; i < video.GetFrameCount(); ++i)
            video.DecodeFrame(i, pixels.data(), 16 * 4);
        // Goes back to the start after the last frame, and also asks for a frame when the count is
        // 0.
        video.DecodeFrame(0, pixels.data(), 16 * 4);
    }
    // If no prefix opened, the decoding above would never have run and the test would prove
    // little.
    EXPECT_GT(opened, 0);
}

} // namespace
