// Pictures, videos and sounds as the common outside tools write them. Content authors use
// these tools, so their defaults must load; each test makes its file with the tool at test
// time and is skipped when the tool is not installed. Hand-made files pin the same cases
// where that is easy, so the fault is caught even without the tools.
#include "platform/image/DdsFile.h"
#include "platform/image/Image.h"
#include "platform/image/SurfaceCodec.h"
#include "platform/media/VideoFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// A file that cannot be opened gives an empty vector, because the iterator of a stream with
// nothing to read equals the end iterator.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// True when `command` runs and its output holds `marker` (a stand-in of the same name does not count).
bool ToolAnswers(const std::string& command, const std::string& marker)
{
    const TempFolder folder;
    const std::string out = folder.Path() + "version.txt";
    // Both output streams go to the file, so the marker is found whichever one the tool prints to.
    // A shell that knows no such command ends with a non-zero status.
    if (std::system((command + " > '" + out + "' 2>&1").c_str()) != 0)
        return false;
    const std::vector<uint8_t> text = ReadBytes(out);
    return std::string(text.begin(), text.end()).find(marker) != std::string::npos;
}

bool HaveImageMagick()
{
    // Set on the first call only, so the tool is started once per process however many tests ask.
    static const bool have = ToolAnswers("convert -version", "ImageMagick");
    return have;
}

bool RunTool(const std::string& command)
{
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

// The reflected CRC-32 of PNG chunks, bit by bit. It inverts on entry and on exit, so one result
// can be passed in as `crc` to go on over further bytes; 0 starts afresh.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the data alone while the checksum covers type and data, so those two are
// joined in `body` first. `type` must hold at least four characters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, Crc32(body.data(), body.size()));
}

// A 16-bit grey PNG, every sample `level`, with no gamma or sRGB chunk, its pixels in one
// stored (uncompressed) deflate block.
std::vector<uint8_t> GreyPng16(uint32_t side, uint16_t level)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, side);
    PutBigEndian(header, side);
    header.insert(header.end(), {16, 0, 0, 0, 0}); // depth 16, grey, no interlace
    PutChunk(png, "IHDR", header);
    std::vector<uint8_t> raw;
    // Each row is its filter byte and then two bytes a sample, high byte first: side 4 gives 4 *
    // (1 + 4 * 2) = 36 bytes.
    for (uint32_t y = 0; y < side; ++y)
    {
        raw.push_back(0); // no filter
        for (uint32_t x = 0; x < side; ++x)
            raw.insert(raw.end(), {static_cast<uint8_t>(level >> 8), static_cast<uint8_t>(level)});
    }
    std::vector<uint8_t> z = {0x78, 0x01, 0x01};
    // A stored block gives its length in 16 bits, low byte first, then the complement: 36 becomes
    // 24 00 DB FF in hex. `raw` must stay within 65535 bytes, which holds up to side 180.
    const auto length = static_cast<uint16_t>(raw.size());
    z.insert(z.end(), {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                       static_cast<uint8_t>(~length), static_cast<uint8_t>(~length >> 8)});
    z.insert(z.end(), raw.begin(), raw.end());
    // Adler-32 of the uncompressed bytes closes the zlib stream, high byte first, unlike the block
    // length.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw)
    {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    PutBigEndian(z, (b << 16) | a);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

int Red(uint32_t pixel)
{
    return static_cast<int>((pixel >> 16) & 0xFF);
}

TEST(OutsideToolFiles, SixteenBitPngWithoutGammaReadsAsSrgb)
{
    // 0x8080 is 257 * 0x80, so it comes down to exactly 0x80 in 8 bits when the sample is taken as
    // sRGB; read as linear light it would turn out near 188.
    const std::vector<uint8_t> png = GreyPng16(4, 0x8080);
    Image image;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), image));
    EXPECT_EQ(image.At(1, 1) & 0xFFFFFF, 0x808080u);
}

TEST(OutsideToolFiles, ImageMagickSixteenBitPngKeepsItsGreys)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick (convert) is not installed";
    const TempFolder folder;
    const std::string path = folder.Path() + "grey16.png";
    ASSERT_TRUE(
        RunTool("convert -size 4x4 xc:'#800080008000' -depth 16 -define png:exclude-chunk=gAMA,sRGB,cHRM '" +
                path + "'"));
    const std::vector<uint8_t> file = ReadBytes(path);
    Image image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
    EXPECT_NEAR(Red(image.At(2, 2)), 0x80, 1);
}

void PutLittle(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A one-level DDS file header as the common writers lay it out, then the level's bytes.
std::vector<uint8_t> DdsFileOf(uint32_t side, bool fourCC, uint32_t code, uint32_t bits,
                               const std::vector<uint8_t>& level)
{
    std::vector<uint8_t> file = {'D', 'D', 'S', ' '};
    // Pitch, depth and level count are left at 0, so the reader has to manage without them. These
    // 7 words, 11 reserved, 8 of pixel format and 5 at the end make 31 * 4 = 124 bytes.
    for (uint32_t value : {124u, 0x1007u, side, side, 0u, 0u, 0u})
        PutLittle(file, value);
    for (int i = 0; i < 11; ++i)
        PutLittle(file, 0);
    PutLittle(file, 32);
    // A format is told either by its four-character code, with the masks at 0, or by bit count and
    // colour masks. The last mask, alpha, is 0 in both cases.
    PutLittle(file, fourCC ? 0x4u : 0x40u);
    PutLittle(file, fourCC ? code : 0u);
    PutLittle(file, bits);
    for (uint32_t mask :
         fourCC ? std::vector<uint32_t>{0, 0, 0, 0} : std::vector<uint32_t>{0xFF0000, 0xFF00, 0xFF, 0})
        PutLittle(file, mask);
    for (uint32_t value : {0x1000u, 0u, 0u, 0u, 0u})
        PutLittle(file, value);
    file.insert(file.end(), level.begin(), level.end());
    return file;
}

// Level 0 of a DDS file as pixels.
bool DdsTop(const std::vector<uint8_t>& file, Image& image, uint32_t* levels = nullptr)
{
    DdsTexture dds;
    if (!ReadDds(file.data(), file.size(), dds))
        return false;
    // Written before the pixels are decoded, so it is set even when decoding fails, but left alone
    // when ReadDds fails.
    if (levels)
        *levels = dds.levels;
    const std::vector<uint8_t>& top = dds.Surface(0, 0);
    return surface::Decode(dds.format, dds.width, dds.height, top.data(), top.size(), image);
}

TEST(OutsideToolFiles, HandMadeDxt5And24BitDdsLoad)
{
    // One DXT5 block: alpha 0x80 everywhere, colour pure red.
    const std::vector<uint8_t> block = {0x80, 0x80, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    Image image;
    // Both alpha ends are 0x80 and both colour ends 0xF800, low byte first, with all five red bits
    // set. The zero indices pick the first end for each of the 16 pixels.
    ASSERT_TRUE(DdsTop(DdsFileOf(4, true, surface::FourCC('D', 'X', 'T', '5'), 0, block), image));
    EXPECT_EQ(image.At(3, 3), 0x80FF0000u);
    EXPECT_TRUE(image.hasAlpha);

    std::vector<uint8_t> rgb;
    // Two rows of two pixels, 12 bytes with no padding. Blue comes first because the masks apply
    // to a little-endian value: CC 66 33 reads as 0x3366CC.
    for (int i = 0; i < 4; ++i)
        rgb.insert(rgb.end(), {0xCC, 0x66, 0x33}); // blue, green, red
    ASSERT_TRUE(DdsTop(DdsFileOf(2, false, 0, 24, rgb), image));
    EXPECT_EQ(image.At(1, 1) & 0xFFFFFF, 0x3366CCu);

    // Short level data is still refused.
    rgb.pop_back();
    EXPECT_FALSE(DdsTop(DdsFileOf(2, false, 0, 24, rgb), image));
}

TEST(OutsideToolFiles, ImageMagickDdsDefaultsLoad)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick (convert) is not installed";
    const TempFolder folder;
    const std::string withAlpha = folder.Path() + "alpha.dds";
    const std::string opaque = folder.Path() + "opaque.dds";
    ASSERT_TRUE(RunTool("convert -size 8x8 xc:'rgba(255,0,0,0.5)' '" + withAlpha + "'"));
    ASSERT_TRUE(RunTool("convert -size 8x8 xc:'#3366CC' -define dds:compression=none '" + opaque + "'"));
    Image image;
    uint32_t levels = 0;
    ASSERT_TRUE(DdsTop(ReadBytes(withAlpha), image, &levels));
    // An 8x8 picture with its full chain has sizes 8, 4, 2 and 1, hence four levels.
    EXPECT_EQ(levels, 4u);
    // An opacity of 0.5 is 127.5 of 255 and the default output is compressed, so a little drift is
    // allowed; the uncompressed picture below must match exactly.
    EXPECT_NEAR(Red(image.At(4, 4)), 255, 2);
    EXPECT_NEAR(static_cast<int>(image.At(4, 4) >> 24), 128, 2);
    ASSERT_TRUE(DdsTop(ReadBytes(opaque), image, &levels));
    EXPECT_EQ(levels, 4u);
    EXPECT_EQ(image.At(5, 5) & 0xFFFFFF, 0x3366CCu);
}

// An 8-bit run-length BMP: palette 0 black, 1 red, 2 blue; `runs` as stored.
std::vector<uint8_t> RleBmp(int32_t width, int32_t height, const std::vector<uint8_t>& runs)
{
    std::vector<uint8_t> file = {'B', 'M'};
    const uint32_t offset = 14 + 40 + 3 * 4;
    PutLittle(file, offset + static_cast<uint32_t>(runs.size()));
    PutLittle(file, 0);
    PutLittle(file, offset);
    for (uint32_t value : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
        PutLittle(file, value);
    file.insert(file.end(), {1, 0, 8, 0});
    for (uint32_t value : {1u, static_cast<uint32_t>(runs.size()), 2835u, 2835u, 3u, 0u})
        PutLittle(file, value);
    file.insert(file.end(), {0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0});
    file.insert(file.end(), runs.begin(), runs.end());
    return file;
}

TEST(OutsideToolFiles, RunLengthBmpDecodesAndItsCodesStayInThePicture)
{
    // Bottom row: 3 red then a literal run blue, red, blue; top row: move 1 right, 2 blue.
    const std::vector<uint8_t> runs = {3, 1, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1};
    // The codes read: 3 of colour 1; 0 3 and the literal pixels 2 1 2, padded to an even count; 0
    // 0 ends the row; 0 2 1 0 moves one right, no row up; 2 of colour 2; 0 1 ends the picture.
    // Rows are stored bottom first, and pixels no code reaches show palette entry 0.
    Image image;
    ASSERT_TRUE(DecodeImage(RleBmp(6, 2, runs).data(), RleBmp(6, 2, runs).size(), image));
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, black = 0xFF000000u;
    const std::vector<uint32_t> expected = {black, blue, blue, black, black, black,
                                            red,   red,  red,  blue,  red,   blue};
    EXPECT_EQ(image.pixels, expected);

    // Hostile codes: runs past the edge, moves off the picture, a literal run past the data's end.
    const struct
    {
        const char* name;
        std::vector<uint8_t> runs;
        // Leaving the picture is tolerated, and so is data that stops between codes. Data that
        // stops inside a code is refused: {0, 200, 1, 2} promises 200 literal pixels and holds
        // two, {0, 2, 1} lacks the second byte of its move.
        bool decodes;
    } cases[] = {{"run past the right edge", {255, 1, 255, 2, 0, 1}, true},
                 {"move far off the picture", {0, 2, 255, 255, 9, 1, 0, 1}, true},
                 {"literal run past the end", {0, 200, 1, 2}, false},
                 {"move cut short", {0, 2, 1}, false},
                 {"no end code", {2, 1}, true},
                 {"nothing", {}, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = RleBmp(6, 2, c.runs);
        EXPECT_EQ(DecodeImage(file.data(), file.size(), image), c.decodes);
    }
}

TEST(OutsideToolFiles, ImageMagickRunLengthBmpLoads)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick (convert) is not installed";
    const TempFolder folder;
    const std::string path = folder.Path() + "rle.bmp";
    ASSERT_TRUE(RunTool("convert -size 6x3 xc:red -fill blue -draw 'point 1,1' -colors 4 -compress RLE "
                        "-type Palette BMP3:'" +
                        path + "'"));
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_GT(file.size(), 34u);
    // Byte 30, 14 + 16 bytes in, starts the compression field, and 1 is the value RleBmp writes
    // too. Without this check an uncompressed picture could pass without touching the run-length
    // decoder.
    ASSERT_EQ(file[30], 1) << "ImageMagick wrote no run-length picture";
    Image image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
    EXPECT_EQ(image.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.At(1, 1), 0xFF0000FFu);
    EXPECT_EQ(image.At(5, 2), 0xFFFF0000u);
}

bool HaveFfmpeg()
{
    static const bool have = ToolAnswers("ffmpeg -hide_banner -version", "ffmpeg version");
    return have;
}

// 30 frames at 15 a second; frame k is red 16 k (mod 256), green 128, blue 64.
bool MakeToolVideo(const std::string& path, const std::string& codecOptions)
{
    // Fifteen frames a second for two seconds give the 30 frames. The escaped comma belongs to
    // mod() and separates no filters, and -y lets a later call write over an earlier file.
    return RunTool("ffmpeg -hide_banner -loglevel error -y -f lavfi -i \"color=c=black:s=32x32:r=15:d=2,"
                   "format=rgb24,geq=r='mod(N*16\\,256)':g=128:b=64\" -frames:v 30 " +
                   codecOptions + " '" + path + "'");
}

// The frame number a decoded picture shows, told by its red level; -1 when it does not decode.
int ShownToolFrame(VideoFile& video, uint32_t index)
{
    // Four bytes a pixel, so the video must already be set to Argb8888. In memory that is blue,
    // green, red, alpha, as the offsets 0, 1 and 2 below expect.
    std::vector<uint8_t> pixels(static_cast<size_t>(video.GetWidth()) * video.GetHeight() * 4);
    if (!video.DecodeFrame(index, pixels.data(), static_cast<size_t>(video.GetWidth()) * 4))
        return -1;
    const size_t centre =
        (static_cast<size_t>(video.GetHeight() / 2) * video.GetWidth() + video.GetWidth() / 2) * 4;
    EXPECT_NEAR(pixels[centre + 1], 128, 6) << "green of frame " << index;
    EXPECT_NEAR(pixels[centre + 0], 64, 6) << "blue of frame " << index;
    // Adding 8 rounds to the nearest step of 16, so red 40 to 55 all tell frame 3 and small losses
    // from codec or colour conversion do not matter.
    return (pixels[centre + 2] + 8) / 16;
}

TEST(OutsideToolFiles, FfmpegVideosShowEveryFrameInOrderAndAfterSeeks)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const TempFolder folder;
    const struct
    {
        const char* name;
        const char* options;
    } cases[] = {
        {"h264 with its default B-frames", "-c:v libx264 -pix_fmt yuv420p -qp 0"},
        {"mpeg4 with B-frames", "-c:v mpeg4 -bf 2 -q:v 2"},
        {"raw palette frames, a palette of their own each",
         "-filter_complex \"split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1\" "
         "-c:v rawvideo -pix_fmt pal8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path() + "tool.avi";
        if (!MakeToolVideo(path, c.options))
        {
            // Recorded without ending the test, so the remaining codecs are still tried.
            ADD_FAILURE() << "ffmpeg could not write the video";
            continue;
        }
        VideoFile video;
        ASSERT_TRUE(video.Open(path));
        ASSERT_EQ(video.GetFrameCount(), 30u);
        ASSERT_TRUE(video.SetOutputFormat(VideoPixelFormat::Argb8888));
        // Every frame in turn first, then jumps. B-frames are stored in another order than shown,
        // so an index must mean the place in the showing order, wherever decoding stood before.
        std::vector<uint32_t> order;
        for (uint32_t k = 0; k < 30; ++k)
            order.push_back(k);
        // Backwards, as a loop does, and about.
        for (uint32_t k : {0u, 1u, 2u, 17u, 3u, 29u, 28u, 0u, 12u})
            order.push_back(k);
        // Red comes round again after 16 frames, so frame 17 shows as 1. A frame that fails to
        // decode gives -1, which matches no expected number.
        for (uint32_t k : order)
            EXPECT_EQ(ShownToolFrame(video, k), static_cast<int>(k % 16)) << "frame " << k;
    }
}

} // namespace
