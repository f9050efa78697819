/*
 * Plays small generated videos through VideoTexture on a null device and checks timing, looping,
 * pixel formats and files that are cut short or misdescribe themselves. A test writes its file
 * with Make, opens it, moves it on with Advance, then compares GetFrame with the number ShownFrame
 * reads back from the picture's red level, so the counter and the decoded image are checked
 * separately. The header tests run ClaimInHeaders between writing and opening, because the claims
 * have to be in the file before the constructor reads it.
 */
#include "app/VideoTexture.h"

#include "support/TempFolder.h"
#include "support/TestVideo.h"
#include "tests/support/NullDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Each test gets its own folder and device. The videos are locals of the test bodies, so they are
// destroyed before TearDown releases the device they were made with.
class VideoTextureTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = fs::path(temp.Path());
        device = NullDevice::CreateStandalone();
    }
    void TearDown() override { device->Release(); }

    // A failed write is reported but does not stop the test; the path comes back either way.
    std::string Make(const std::string& name, const TestVideoSpec& spec = TestVideoSpec{})
    {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(WriteTestVideo(path, spec));
        return path;
    }

    // The frame the texture shows, told by its red level; -1 when it cannot be read.
    static int ShownFrame(const VideoTexture& video)
    {
        DeviceTexture* texture = video.GetTexture();
        LockedRect locked;
        if (!texture || Failed(texture->LockRect(0, locked, nullptr, LockFlag::kReadOnly)))
            return -1;
        // Samples column 3 of row 1: one pitch down, then 3 * 4 bytes along. Byte 2 of an A8R8G8B8
        // pixel is red, so this helper suits 32-bit textures; the 5-6-5 test unpacks its own
        // words.
        const uint8_t* pixel = static_cast<const uint8_t*>(locked.bits) + locked.pitch + 3 * 4;
        // Copied out before UnlockRect, after which the locked pointer may no longer be read.
        const int red = pixel[2];
        texture->UnlockRect(0);
        return TestVideoFrameFromRed(red);
    }

    TempFolder temp;
    fs::path dir;
    NullDevice* device = nullptr;
};

TEST_F(VideoTextureTest, OpensWithTheStreamsTimingAndA32BitTexture)
{
    VideoTexture video(Make("a.avi"), device, true);
    ASSERT_TRUE(video.IsOpen());
    EXPECT_EQ(video.GetFrameCount(), 15u);
    EXPECT_EQ(video.GetFramesPerSecond(), 15);
    EXPECT_FLOAT_EQ(video.GetFrameDuration(), 1.0f / 15);
    EXPECT_EQ(video.GetWidth(), 16);
    EXPECT_EQ(video.GetHeight(), 16);
    ASSERT_NE(video.GetTexture(), nullptr);
    EXPECT_EQ(video.GetTexture()->GetFormat(), PixelFormat::A8R8G8B8);
    // Opening alone leaves the counter at 0; it takes an Advance to move it.
    EXPECT_EQ(video.GetFrame(), 0u);
}

TEST_F(VideoTextureTest, RateIsWholeFramesPerSecond)
{
    TestVideoSpec spec;
    // 2997 / 100 is 29.97 frames a second, cut down to 29. The frame duration follows the cut
    // rate, 1/29 of a second, and not the stream's exact 100/2997.
    spec.rate = 2997;
    spec.scale = 100;
    VideoTexture video(Make("ntsc.avi", spec), device, true);
    ASSERT_TRUE(video.IsOpen());
    EXPECT_EQ(video.GetFramesPerSecond(), 29);
    EXPECT_FLOAT_EQ(video.GetFrameDuration(), 1.0f / 29);
}

// A stream slower than one frame a second has no whole frames per second: it must never step nor show
// anything, however long it runs.
TEST_F(VideoTextureTest, StreamBelowOneFramePerSecondNeverAdvances)
{
    TestVideoSpec spec;
    spec.codec = "rawvideo";
    // Rate 1 over scale 2 is half a frame a second, which becomes 0 as a whole number.
    spec.rate = 1;
    spec.scale = 2;
    spec.frames = 3;
    VideoTexture video(Make("slow.avi", spec), device, true);
    ASSERT_TRUE(video.IsOpen());
    EXPECT_EQ(video.GetFramesPerSecond(), 0);
    for (float step : {0.0f, 1.0f, 100.0f})
    {
        video.Advance(step);
        EXPECT_EQ(video.GetFrame(), 0u) << step;
    }
}

// The timer starts one frame in, so the first update already shows frame 1; the wrap comes one frame early,
// so the stream's last frame never shows.
TEST_F(VideoTextureTest, LoopsOverAllButTheLastFrame)
{
    VideoTexture video(Make("a.avi"), device, true);
    ASSERT_TRUE(video.IsOpen());
    const float step = video.GetFrameDuration();
    std::vector<int> shown;
    video.Advance(0.0f);
    shown.push_back(ShownFrame(video));
    // The zero step above plus 27 full steps give 28 readings.
    for (int i = 0; i < 27; ++i)
    {
        video.Advance(step);
        shown.push_back(ShownFrame(video));
    }
    // Frames 1 to 13 make 13 readings and one full pass over 0 to 13 makes 14 more; the size check
    // then ends the second pass after its first frame, 28 in all.
    std::vector<int> expected;
    for (int f = 1; f <= 13; ++f)
        expected.push_back(f);
    for (int pass = 0; pass < 2; ++pass)
        for (int f = 0; f <= 13 && expected.size() < shown.size(); ++f)
            expected.push_back(f);
    EXPECT_EQ(shown, expected);
}

TEST_F(VideoTextureTest, LongStepsSkipFramesAndDecodeOnlyTheLast)
{
    VideoTexture video(Make("a.avi"), device, true);
    ASSERT_TRUE(video.IsOpen());
    const float step = video.GetFrameDuration();
    video.Advance(0.0f); // frame 1
    // The zero step used up the frame the timer started with, so 3.5 durations move three frames
    // on, from 1 to 4, and leave half a duration on the timer.
    video.Advance(step * 3.0f + step * 0.5f);
    EXPECT_EQ(video.GetFrame(), 4u);
    EXPECT_EQ(ShownFrame(video), 4);
    video.Advance(step * 0.25f); // not due yet: half a frame plus a quarter
    EXPECT_EQ(video.GetFrame(), 4u);
    // 0.5 + 0.25 + 0.3 is 1.05 durations, so one more frame is due. Time left over from earlier
    // steps has to be kept for this to hold.
    video.Advance(step * 0.3f);
    EXPECT_EQ(video.GetFrame(), 5u);
}

// A stall of hours (a minimised window, a breakpoint) must neither spin nor land off the loop.
TEST_F(VideoTextureTest, HugeStepsStayOnTheLoopAndReturnAtOnce)
{
    VideoTexture video(Make("a.avi"), device, true);
    ASSERT_TRUE(video.IsOpen());
    // About 150 million frames at 15 a second. Rounding in the float makes the exact landing frame
    // uncertain, so the test asks for a frame inside the 14-frame loop and a picture that matches
    // it.
    video.Advance(1.0e7f);
    EXPECT_LT(video.GetFrame(), 14u);
    EXPECT_EQ(ShownFrame(video), static_cast<int>(video.GetFrame()));
    // Neither value gives a usable number of frames; the counter must still end inside the loop.
    video.Advance(std::numeric_limits<float>::infinity());
    video.Advance(std::numeric_limits<float>::quiet_NaN());
    EXPECT_LT(video.GetFrame(), 14u);
}

TEST_F(VideoTextureTest, WithoutLoopStopsOnTheSecondToLastFrame)
{
    VideoTexture video(Make("a.avi"), device, false);
    ASSERT_TRUE(video.IsOpen());
    // Forty steps are far more than the 13 needed to reach the end, so a counter that ran on or
    // wrapped would show.
    for (int i = 0; i < 40; ++i)
        video.Advance(video.GetFrameDuration());
    EXPECT_EQ(video.GetFrame(), 13u);
}

TEST_F(VideoTextureTest, OneFrameStreamShowsFrameZeroOnEveryDueStep)
{
    TestVideoSpec spec;
    // Leaving out the last frame, as longer streams do, would leave a loop of zero frames here.
    // The single frame has to be shown instead.
    spec.frames = 1;
    VideoTexture video(Make("one.avi", spec), device, true);
    ASSERT_TRUE(video.IsOpen());
    for (int i = 0; i < 3; ++i)
    {
        video.Advance(video.GetFrameDuration());
        EXPECT_EQ(video.GetFrame(), 0u);
        EXPECT_EQ(ShownFrame(video), 0);
    }
}

TEST_F(VideoTextureTest, StaysClosedForFilesThatAreNotVideos)
{
    // Starts with the right letters but has no valid structure behind them, so it gets further
    // than a missing file before it is turned down.
    std::ofstream((dir / "junk.avi").string()) << "RIFF....AVI LIST not really";
    for (const std::string& path : {(dir / "missing.avi").string(), (dir / "junk.avi").string()})
    {
        VideoTexture video(path, device, true);
        EXPECT_FALSE(video.IsOpen());
        EXPECT_EQ(video.GetTexture(), nullptr);
        // A closed video still has to accept these calls, even with a null texture, and stay on
        // frame 0.
        video.Advance(1.0f);
        video.DecodeFrame(0);
        video.CopyToTexture(nullptr);
        EXPECT_EQ(video.GetFrame(), 0u);
    }
}

// A card that cannot hold 32-bit textures gets 5-6-5 frames; odd widths leave rows that are not whole words,
// which must neither shear the picture nor spill into the next row.
TEST_F(VideoTextureTest, CardWithout32BitTexturesGets565Frames)
{
    NullAdapterConfig config;
    // With 5-6-5 as the one texture format on offer, the video has to convert its frames to two
    // bytes a pixel.
    config.textureFormats = {PixelFormat::R5G6B5};
    NullGraphicsSystem system({config});
    PresentParameters params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    params.backBufferFormat = config.desktop.format;
    NullDevice* card = new NullDevice(&system, config, DeviceCreationParameters{}, params);
    TestVideoSpec spec;
    spec.codec = "rawvideo";
    // 15 pixels of 2 bytes make 30 bytes, which is not a multiple of 4, so a row's data and its
    // stride can differ.
    spec.width = 15;
    spec.height = 6;
    spec.frames = 3;
    {
        // The inner block destroys the video before the card it was made with is released below.
        VideoTexture video(Make("odd.avi", spec), card, true);
        ASSERT_TRUE(video.IsOpen());
        EXPECT_EQ(video.GetBytesPerPixel(), 2u);
        ASSERT_EQ(video.GetTexture()->GetFormat(), PixelFormat::R5G6B5);
        video.Advance(0.0f);
        ASSERT_EQ(video.GetFrame(), 1u);
        LockedRect locked;
        ASSERT_TRUE(Succeeded(video.GetTexture()->LockRect(0, locked, nullptr, LockFlag::kReadOnly)));
        for (int y = 0; y < 6; ++y)
        {
            // Rows are found by the pitch and not by 30 bytes, since a locked row may be padded.
            const auto* row = static_cast<const uint8_t*>(locked.bits) + y * locked.pitch;
            // The upper and lower halves differ in green, so a picture turned upside down fails as
            // well as a sheared one.
            const int green = y < 3 ? TestVideoTopGreen : TestVideoBottomGreen;
            for (int x = 0; x < 15; ++x)
            {
                // The low byte comes first. Red then sits in the top 5 bits, green in the middle 6
                // and blue in the low 5, so the 8-bit reference values are shifted by 3, 2 and 3.
                // The tolerance of 1 allows for rounding in decoding and conversion.
                const unsigned word = row[x * 2] | (row[x * 2 + 1] << 8);
                EXPECT_NEAR(static_cast<int>(word >> 11), TestVideoRed(1) >> 3, 1) << x << "," << y;
                EXPECT_NEAR(static_cast<int>((word >> 5) & 0x3F), green >> 2, 1) << x << "," << y;
                EXPECT_NEAR(static_cast<int>(word & 0x1F), TestVideoBlue >> 3, 1) << x << "," << y;
            }
        }
        video.GetTexture()->UnlockRect(0);
    }
    card->Release();
}

// Names come from the cache upper-cased; the file on disk keeps its own case.
TEST_F(VideoTextureTest, OpensUpperCasedNamesOfLowerCaseFiles)
{
    // The returned path is dropped on purpose: the video is opened under a name that differs in
    // case, which matters where the file system tells cases apart.
    Make("water.avi");
    VideoTexture video((dir / "WATER.AVI").string(), device, true);
    EXPECT_TRUE(video.IsOpen());
}

TEST_F(VideoTextureTest, EveryTruncationOpensOrStaysClosedAndPlaysSafely)
{
    const std::string good = Make("good.avi");
    {
        // Unless the whole file plays, no cut below could show anything.
        VideoTexture whole(good, device, true);
        ASSERT_TRUE(whole.IsOpen());
        ASSERT_GT(whole.GetFrameCount(), 1u);
    }
    int opened = 0;
    std::ifstream in(good, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = (dir / "cut.avi").string();
    // A stride of 37 is not a multiple of 4, so the cuts fall at changing alignments through
    // headers and frame data. Length 0 tries an empty file.
    for (size_t length = 0; length < bytes.size(); length += 37)
    {
        {
            // The block closes the stream, so the shortened file is fully written before the video
            // opens it.
            std::ofstream out(cut, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(length));
        }
        VideoTexture video(cut, device, true);
        if (!video.IsOpen())
            continue;
        ++opened;
        for (int i = 0; i < 20; ++i)
            video.Advance(video.GetFrameDuration());
    }
    // Without this the test would pass even if every cut were refused and the playing loop above
    // never ran.
    EXPECT_GT(opened, 0);
}

// A small raw AVI whose headers are then made to claim what a hostile file would.
struct HeaderClaims
{
    uint32_t width = 0; // 0 leaves the field as written
    uint32_t height = 0;
    // Rate divided by scale gives the frames per second. Callers fill this struct by position, so
    // the order of the fields matters.
    uint32_t rate = 0;
    uint32_t scale = 0;
    uint32_t frames = 0;
};

// Writes the value low byte first: 40000, or 0x9C40, is stored as 40 9C 00 00. The checked at()
// throws if a header ends early, where plain indexing would write past the buffer.
void PutU32(std::vector<char>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Patches the main header, the video stream header and its picture format; false when one is missing.
bool ClaimInHeaders(const std::string& path, const HeaderClaims& claims)
{
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Built from iterators, so zero bytes inside the file do not end the search text.
    const std::string text(bytes.begin(), bytes.end());
    const size_t avih = text.find("avih");
    // The longer match picks the video stream's header over another stream's. Both searches return
    // the position of the "strh" tag, so the offsets below hold either way.
    const size_t strh =
        text.find("strhvids") == std::string::npos ? text.find("strh") : text.find("strhvids");
    const size_t strf = text.find("strf");
    if (avih == std::string::npos || strh == std::string::npos || strf == std::string::npos)
        return false;
    // Each tag is followed by a four-byte size, so the contents start 8 bytes after the tag.
    const size_t main = avih + 8, stream = strh + 8, format = strf + 8;
    if (claims.frames)
    {
        // The frame count, width and height are each stored in two headers; both copies are
        // changed so that they agree.
        PutU32(bytes, main + 16, claims.frames);
        PutU32(bytes, stream + 32, claims.frames);
    }
    if (claims.width)
    {
        PutU32(bytes, main + 32, claims.width);
        PutU32(bytes, format + 4, claims.width);
    }
    if (claims.height)
    {
        PutU32(bytes, main + 36, claims.height);
        PutU32(bytes, format + 8, claims.height);
    }
    if (claims.scale)
        PutU32(bytes, stream + 20, claims.scale);
    if (claims.rate)
    {
        PutU32(bytes, stream + 24, claims.rate);
        // The main header stores microseconds per frame: a rate of 40000 gives 25. The scale plays
        // no part here, so this fits a scale of 1.
        PutU32(bytes, main + 0, 1000000u / claims.rate);
    }
    // Values are overwritten in place and nothing is inserted, so the file keeps its length and
    // its chunk sizes stay right.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

TEST_F(VideoTextureTest, HeaderClaimingAHugePictureStaysClosed)
{
    TestVideoSpec spec;
    spec.codec = "rawvideo";
    spec.frames = 1;
    const std::string path = Make("huge.avi", spec);
    // At four bytes a pixel this claims a picture of about 1 GB.
    ASSERT_TRUE(ClaimInHeaders(path, {16000, 16000, 0, 0, 0}));
    VideoTexture video(path, device, true);
    EXPECT_FALSE(video.IsOpen());
}

TEST_F(VideoTextureTest, EnormousRateAndLengthStillStepAtOnce)
{
    TestVideoSpec spec;
    spec.codec = "rawvideo";
    spec.frames = 2;
    const std::string path = Make("fast.avi", spec);
    // The file holds two real frames but claims 200 million, so the checks below follow the
    // counter and leave the picture alone.
    ASSERT_TRUE(ClaimInHeaders(path, {0, 0, 40000, 1, 200000000}));
    for (const bool loop : {true, false})
    {
        SCOPED_TRACE(loop ? "looping" : "once");
        VideoTexture video(path, device, loop);
        ASSERT_TRUE(video.IsOpen());
        ASSERT_EQ(video.GetFramesPerSecond(), 40000);
        ASSERT_EQ(video.GetFrameCount(), 200000000u);
        // A frame's time is far below the timer's resolution at these step sizes.
        for (const float step : {5000.0f, 4999.0f, 1.0e6f, 3.0e38f})
        {
            // At 40000 frames a second, 5000 seconds are 200 million frames, more than a full
            // loop. Floats near 5000 lie about 0.0005 apart, some 20 frames of 0.000025 seconds
            // each, so taking frames off one at a time would be slow or never finish.
            video.Advance(step);
            EXPECT_LT(video.GetFrame(), 199999999u);
        }
        if (!loop)
        {
            // The first step already passes the end, and the video rests on the count minus 2, as
            // a short one does.
            EXPECT_EQ(video.GetFrame(), 199999998u);
        }
    }
}

TEST_F(VideoTextureTest, WholeFrameStepsLandWhereSingleStepsWould)
{
    // 15 frames loop over 14; stepping 5 frames at once from frame 0 three times lands on 15 mod 14.
    VideoTexture video(Make("a.avi"), device, true);
    ASSERT_TRUE(video.IsOpen());
    const float duration = video.GetFrameDuration();
    video.Advance(5.0f * duration - duration); // the timer starts a frame ahead
    EXPECT_EQ(video.GetFrame(), 5u);
    video.Advance(5.0f * duration);
    EXPECT_EQ(video.GetFrame(), 10u);
    video.Advance(5.0f * duration);
    EXPECT_EQ(video.GetFrame(), 1u);
    EXPECT_EQ(ShownFrame(video), 1);
}

} // namespace
