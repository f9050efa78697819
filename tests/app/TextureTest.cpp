/*
 * Loads, converts and merges textures on a test device and checks both the resulting texture and
 * the files left on disk. Compressed loads of pictures write a DDS cache beside the source, and
 * later loads read that cache instead. Each test points the program folder at its own temporary
 * folder, because caches are written only inside it. Many checks therefore count files or read the
 * cache back, and others compare formats, mip levels and raw pixel bits.
 */
#include "app/Texture.h"

#include "platform/core/Paths.h"
#include "platform/device/TextureLoader.h"
#include "support/TempFolder.h"
#include "support/TextureFixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

namespace
{
// Opaque magenta in ARGB order: alpha, red and blue are FF, green is 00.
constexpr Color kMagenta = 0xFFFF00FF;

// A program folder of its own for each test, so caches land where the test looks.
class TextureTest : public ::testing::Test
{
  protected:
    void SetUp() override { SetProgramDirectoryForTesting(folder.Path()); }
    // The program folder is global state, so it is reset before the temporary folder is destroyed
    // along with the fixture.
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // A 64 by 32 picture whose texels differ by position. The optional key colour fills an 8 by 8
    // corner, which covers whole 4 by 4 blocks, so compression does not mix keyed and plain
    // texels.
    std::string WriteGradientPng(const std::string& name, bool withKeyedCorner = false)
    {
        const Image image = MakeImage(64, 32, false,
                                      [withKeyedCorner](uint32_t x, uint32_t y)
                                      {
                                          if (withKeyedCorner && x < 8 && y < 8)
                                              return kMagenta;
                                          // Red climbs to 63 * 4 = 252 and green to 31 * 8 = 248,
                                          // so neither overflows its byte. Blue stays at 0x20, so
                                          // no texel outside the corner can match magenta.
                                          return 0xFF000000u | ((x * 4) << 16) | ((y * 8) << 8) | 0x20;
                                      });
        return folder.Write(name, PngFileBytes(image));
    }

    // Looks through all subfolders and counts files but not folders, so an unexpected cache shows
    // up wherever it was written.
    size_t FileCount() const
    {
        size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    // Parses the cache file directly instead of loading it through Texture, so the checks see what
    // is stored on disk.
    static DdsTexture ReadCache(const std::string& path)
    {
        const std::string bytes = ReadFileBytes(path);
        DdsTexture dds;
        ReadDds(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dds);
        return dds;
    }

    TempFolder folder;
};

// The texture must hold a device texture, since the pointer is used without a check.
SurfaceDesc LevelZero(const Texture& texture)
{
    SurfaceDesc desc;
    texture.GetTexture()->GetLevelDesc(0, desc);
    return desc;
}
} // namespace

TEST_F(TextureTest, CompressedLoadWritesItsCacheOnceAndThenReadsIt)
{
    TextureTestDevice device;
    const std::string source = WriteGradientPng("MENUS/BLACK.PNG");
    const std::string cache = folder.Path() + "MENUS/BLACK.DDS";

    // The constructor argument asks for compression, which is what brings the cache into play.
    Texture first(true);
    ASSERT_EQ(first.Load(device.Get(), source, false, kMagenta), kResultOk);
    EXPECT_TRUE(first.IsLoaded());
    EXPECT_FALSE(first.HasAlpha()); // DXT1 counts as without alpha
    EXPECT_FALSE(first.IsColorKeyed());
    // The expected name is the whole path in upper case. The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    std::string upper = source;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(first.GetName(), upper);
    EXPECT_EQ(LevelZero(first).format, PixelFormat::Dxt1);
    // 64, 32, 16, 8, 4, 2, 1: the longer side decides, which makes seven levels.
    EXPECT_EQ(first.GetTexture()->GetLevelCount(), 7u);
    EXPECT_EQ(first.GetWidth(), 64u);
    EXPECT_EQ(first.GetHeight(), 32u);

    const DdsTexture written = ReadCache(cache);
    EXPECT_EQ(written.format, static_cast<uint32_t>(PixelFormat::Dxt1));
    EXPECT_EQ(written.levels, 7u);
    EXPECT_EQ(written.width, 64u);

    // Swap in a different cache: the second load must take it and leave it alone.
    const std::string marker = folder.Write(
        "MENUS/BLACK.DDS", DdsFileBytes(static_cast<uint32_t>(PixelFormat::Dxt1), 8, 8, {0xFF00FF00}, false));
    Texture second(true);
    ASSERT_EQ(second.Load(device.Get(), source, false, kMagenta), kResultOk);
    // The size 8 can only come from the swapped cache, as the picture itself is 64 wide. Its
    // levels are 8, 4, 2 and 1.
    EXPECT_EQ(second.GetWidth(), 8u);
    EXPECT_EQ(second.GetTexture()->GetLevelCount(), 4u);
    EXPECT_EQ(ReadFileBytes(cache), ReadFileBytes(marker));
    // The picture and its one cache; the second load added nothing.
    EXPECT_EQ(FileCount(), 2u);
}

TEST_F(TextureTest, ColorKeyedLoadCachesTheKeyedTextureWithOneLevel)
{
    TextureTestDevice device;
    const std::string source = WriteGradientPng("MENUS/BLACK.PNG", true);

    Texture first(true);
    ASSERT_EQ(first.Load(device.Get(), source, true, kMagenta), kResultOk);
    EXPECT_TRUE(first.IsColorKeyed());
    EXPECT_TRUE(first.HasAlpha());
    // Keyed texels need alpha, so the compressed format is DXT3 instead of DXT1.
    EXPECT_EQ(LevelZero(first).format, PixelFormat::Dxt3);
    EXPECT_EQ(first.GetTexture()->GetLevelCount(), 1u);
    Image pixels;
    ASSERT_EQ(ReadTextureLevel(first.GetTexture(), 0, 0, pixels), kResultOk);
    EXPECT_EQ(pixels.At(2, 2), 0u);            // keyed: transparent black
    EXPECT_EQ(pixels.At(40, 20) >> 24, 0xFFu); // elsewhere opaque

    // The keyed cache has a name of its own, so keyed and plain loads of one picture cannot pick
    // up each other's cache.
    const std::string cache = folder.Path() + "MENUS/BLACK_colorkey.DDS";
    const DdsTexture written = ReadCache(cache);
    EXPECT_EQ(written.format, static_cast<uint32_t>(PixelFormat::Dxt3));
    EXPECT_EQ(written.levels, 1u);
    // A keyed load must not leave a plain cache behind.
    EXPECT_FALSE(FileIsThere(folder.Path() + "MENUS/BLACK.DDS"));

    // Taken between the two loads, so the comparison at the end shows whether the second load
    // rewrote the file.
    const std::string before = ReadFileBytes(cache);
    Texture second(true);
    ASSERT_EQ(second.Load(device.Get(), source, true, kMagenta), kResultOk);
    EXPECT_FALSE(second.IsColorKeyed()); // the cache carries the key
    EXPECT_TRUE(second.HasAlpha());
    EXPECT_EQ(LevelZero(second).format, PixelFormat::Dxt3);
    ASSERT_EQ(ReadTextureLevel(second.GetTexture(), 0, 0, pixels), kResultOk);
    // Only alpha is compared here: what matters is that transparency survives the way through the
    // cache.
    EXPECT_EQ(pixels.At(2, 2) >> 24, 0u);
    EXPECT_EQ(ReadFileBytes(cache), before);
}

TEST_F(TextureTest, HardwareWithoutTheFormatsLoadsUncompressedWithoutCaches)
{
    struct Case
    {
        const char* name;
        std::vector<PixelFormat> formats;
        bool colorKey;
        PixelFormat expected;
        uint32_t levels;
    };
    // Each row takes away the compressed format the load would need. The last one shows that DXT1
    // is no help for a keyed picture, which needs DXT3.
    const std::vector<Case> cases = {
        {"no DXT1",
         {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::Dxt3},
         false,
         PixelFormat::X8R8G8B8,
         7},
        {"no DXT1, keyed", {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8}, true, PixelFormat::A8R8G8B8, 1},
        {"DXT1 only, keyed",
         {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::Dxt1},
         true,
         PixelFormat::A8R8G8B8,
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextureTestDevice device(c.formats);
        const std::string source = WriteGradientPng("MENUS/BLACK.PNG", true);
        Texture texture(true);
        ASSERT_EQ(texture.Load(device.Get(), source, c.colorKey, kMagenta), kResultOk);
        // The load itself turns the compression wish off when the device lacks the format, so
        // later steps see that the texture is uncompressed.
        EXPECT_FALSE(texture.GetCompress());
        EXPECT_EQ(LevelZero(texture).format, c.expected);
        EXPECT_EQ(texture.GetTexture()->GetLevelCount(), c.levels);
        // Without a key the format is X8R8G8B8 and has no alpha; with a key it must have alpha to
        // hold the transparent texels.
        EXPECT_EQ(texture.HasAlpha(), c.colorKey);
        // The rows write the same picture to the same name, so one file means that no cache was
        // made in any of them.
        EXPECT_EQ(FileCount(), 1u);
    }
}

TEST_F(TextureTest, DdsFilesLoadInTheirOwnFormatAndAreNeverCached)
{
    TextureTestDevice device;
    // The file holds a single level, and its format is neither compressed nor 32-bit, so an
    // unwanted conversion would show.
    const std::string source =
        folder.Write("FX/GLOW.dds",
                     DdsFileBytes(static_cast<uint32_t>(PixelFormat::A4R4G4B4), 16, 16, {0x80FF8040}, false));
    Texture texture(true);
    ASSERT_EQ(texture.Load(device.Get(), source, false, 0), kResultOk);
    EXPECT_EQ(LevelZero(texture).format, PixelFormat::A4R4G4B4);
    EXPECT_TRUE(texture.HasAlpha());
    EXPECT_EQ(texture.GetTexture()->GetLevelCount(), 5u); // the missing levels are built
    // Compression was asked for, yet no cache appears beside a source that is already a DDS file.
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(TextureTest, BrokenCacheIsIgnoredAndRebuilt)
{
    TextureTestDevice device;
    const std::string source = WriteGradientPng("MENUS/BLACK.PNG");
    // Starts with the DDS mark but has no usable header behind it, so checking the mark alone
    // would not be enough.
    const std::string cache = folder.Write("MENUS/BLACK.DDS", "DDS |not really");
    Texture texture(true);
    ASSERT_EQ(texture.Load(device.Get(), source, false, 0), kResultOk);
    // The size comes from the picture, so the load fell back to the source.
    EXPECT_EQ(texture.GetWidth(), 64u);
    // The broken file was replaced by a full cache with all seven levels.
    EXPECT_EQ(ReadCache(cache).levels, 7u);
}

TEST_F(TextureTest, CachesAreNeverWrittenOutsideTheProgramFolder)
{
    TextureTestDevice device;
    TempFolder elsewhere;
    // This folder is not the program folder, so the source may be read but nothing may be written
    // beside it.
    const std::string source = elsewhere.Write(
        "ROCK.PNG", PngFileBytes(MakeImage(8, 8, false, [](uint32_t, uint32_t) { return 0xFF336699u; })));
    Texture texture(true);
    ASSERT_EQ(texture.Load(device.Get(), source, false, 0), kResultOk);
    // Compression still takes place; only the writing of the cache is left out.
    EXPECT_EQ(LevelZero(texture).format, PixelFormat::Dxt1);
    EXPECT_FALSE(FileIsThere(elsewhere.Path() + "ROCK.DDS"));
    // The path begins with the program folder's own text but leads out through "..", so comparing
    // the beginnings of the strings would give the wrong answer.
    EXPECT_FALSE(IsInsideProgramFolder(folder.Path() + "../x.DDS"));
    EXPECT_TRUE(IsInsideProgramFolder(folder.Path() + "x.DDS"));
}

TEST_F(TextureTest, EveryTruncatedFileLeavesTheTextureNotLoaded)
{
    TextureTestDevice device;
    const std::vector<std::pair<std::string, std::string>> fixtures = {
        {"CUT.PNG",
         PngFileBytes(MakeImage(6, 5, true, [](uint32_t x, uint32_t y) { return (x * 40) << 24 | y; }))},
        {"CUT.DDS", DdsFileBytes(static_cast<uint32_t>(PixelFormat::Dxt1), 8, 8, {0xFF102030}, false)},
    };
    for (const auto& [name, bytes] : fixtures)
    {
        // Tries each possible cut, from an empty file up to one byte short of the whole.
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            const std::string path = folder.Write(name, bytes.substr(0, length));
            // Without compression no cache is written, so one length cannot supply a texture to
            // the next.
            Texture texture(false);
            const HResult result = texture.Load(device.Get(), path, false, 0);
            // A PNG may hold all its pixels before its closing chunk.
            if (Succeeded(result))
            {
                EXPECT_TRUE(texture.IsLoaded());
                // Success and a missing texture must not go together: a load that reports success
                // has to leave one to use.
                EXPECT_NE(texture.GetTexture(), nullptr);
            }
            else
            {
                EXPECT_EQ(result, kResultFail);
                EXPECT_FALSE(texture.IsLoaded()) << name << " " << length;
                EXPECT_EQ(texture.GetTexture(), nullptr);
            }
        }
        // The uncut file has to load, otherwise the failures above would prove nothing about the
        // cutting.
        Texture whole(false);
        EXPECT_EQ(whole.Load(device.Get(), folder.Write(name, bytes), false, 0), kResultOk);
    }
    Texture missing(true);
    EXPECT_EQ(missing.Load(device.Get(), folder.Path() + "NOPE.PNG", false, 0), kResultFail);
    EXPECT_FALSE(missing.IsLoaded());
    // A keyed load that fails still records that it asked for the key.
    EXPECT_EQ(missing.Load(device.Get(), folder.Path() + "NOPE.PNG", true, kMagenta), kResultFail);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_FALSE(missing.HasAlpha());
    EXPECT_TRUE(missing.IsColorKeyed());
}

TEST_F(TextureTest, BlankIsOpaqueBlackAndKeepsZeroSize)
{
    TextureTestDevice device;
    Texture texture(false);
    ASSERT_EQ(texture.CreateBlank(device.Get(), 32, 32), kResultOk);
    EXPECT_TRUE(texture.IsLoaded());
    // The size getters stay at 0 for a blank although the device texture is 32 by 32, so a caller
    // cannot take a blank's size from them.
    EXPECT_EQ(texture.GetWidth(), 0u);
    EXPECT_EQ(texture.GetHeight(), 0u);
    EXPECT_EQ(LevelZero(texture).format, PixelFormat::A8R8G8B8);
    // 32, 16, 8, 4, 2, 1.
    EXPECT_EQ(texture.GetTexture()->GetLevelCount(), 6u);
    // The largest and the smallest level, to show that black was written to the mip chain and not
    // only to the top.
    for (uint32_t level : {0u, 5u})
    {
        Image pixels;
        ASSERT_EQ(ReadTextureLevel(texture.GetTexture(), 0, level, pixels), kResultOk);
        for (uint32_t p : pixels.pixels)
            EXPECT_EQ(p, 0xFF000000u);
    }

    // A blank that cannot be made over a loaded texture leaves nothing marked as loaded.
    EXPECT_EQ(texture.CreateBlank(nullptr, 32, 32), kResultFail);
    EXPECT_FALSE(texture.IsLoaded());
    EXPECT_EQ(texture.GetTexture(), nullptr);
}

TEST_F(TextureTest, ConvertFormatKeepsFlagsAndRebuildsMips)
{
    TextureTestDevice device;
    Texture texture(true);
    ASSERT_EQ(texture.Load(device.Get(), WriteGradientPng("A.PNG"), false, 0), kResultOk);
    ASSERT_EQ(LevelZero(texture).format, PixelFormat::Dxt1);
    // Converting replaces the device texture, so a pointer obtained from GetTexture before this
    // must not be used after it.
    ASSERT_EQ(texture.ConvertFormat(device.Get(), PixelFormat::A8R8G8B8), kResultOk);
    EXPECT_EQ(LevelZero(texture).format, PixelFormat::A8R8G8B8);
    EXPECT_EQ(texture.GetTexture()->GetLevelCount(), 7u);
    // The new format has an alpha channel, but the flag keeps describing the loaded picture, which
    // had none.
    EXPECT_FALSE(texture.HasAlpha());
    EXPECT_EQ(texture.GetTexture()->GetPool(), MemoryPool::Managed);
    ASSERT_EQ(texture.ConvertFormatInSystemMemory(device.Get(), PixelFormat::A8R8G8B8), kResultOk);
    // Same format as before; this conversion differs in the memory pool the texture ends up in.
    EXPECT_EQ(texture.GetTexture()->GetPool(), MemoryPool::SystemMemory);

    Texture empty(false);
    // Nothing has been loaded, so there is no texture to convert.
    EXPECT_EQ(empty.ConvertFormat(device.Get(), PixelFormat::A8R8G8B8), kResultFail);
}

namespace
{
// The raw bytes of level 0, as the merge writes them.
std::vector<uint8_t> RawLevelZero(Texture& texture)
{
    // Captures the level in its stored format, without decoding to 32-bit colour, so that single
    // alpha bits can be compared.
    DdsTexture captured;
    CaptureTexture(texture.GetTexture(), captured);
    return captured.surfaces.empty() ? std::vector<uint8_t>() : captured.surfaces[0];
}

// Reads a 16-bit texel stored low byte first: the bytes 34 12 give 0x1234.
uint32_t Raw16(const std::vector<uint8_t>& bytes, size_t pixel)
{
    return bytes[pixel * 2] | (bytes[pixel * 2 + 1] << 8);
}
} // namespace

TEST_F(TextureTest, MergeAlphaWritesEachFormatsAlphaBits)
{
    TextureTestDevice device;
    // Grey alpha picture: 0x00, 0x80, 0x8C (blue 17 of 31), 0x94 (blue 18 of 31).
    const uint32_t greys[4] = {0x00, 0x80, 0x8C, 0x94};
    const std::string alphaName =
        folder.Write("ALPHA.PNG", PngFileBytes(MakeImage(4, 1, false,
                                                         [&](uint32_t x, uint32_t) {
                                                             return 0xFF000000u | (greys[x] << 16) |
                                                                    (greys[x] << 8) | greys[x];
                                                         })));
    // Colour texels: alternately opaque and clear, so a kept alpha bit shows.
    const Image colour =
        MakeImage(4, 1, true, [](uint32_t x, uint32_t) { return (x % 2 ? 0x00u : 0xFFu) << 24 | 0x4080C0; });

    struct Case
    {
        PixelFormat format;
        // Gets the raw level from before and after the merge, so each format can check both its
        // new alpha and that its colour is unchanged.
        std::function<void(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after)> check;
    };
    const std::vector<Case> cases = {
        {PixelFormat::A8R8G8B8,
         [&](const std::vector<uint8_t>& before, const std::vector<uint8_t>& after)
         {
             for (size_t i = 0; i < 4; ++i)
             {
                 // A 32-bit texel is stored as blue, green, red, alpha, so offset 3 is the alpha
                 // byte, and offset 1 is the green byte that must not change.
                 EXPECT_EQ(after[i * 4 + 3], greys[i]);
                 EXPECT_EQ(after[i * 4 + 1], before[i * 4 + 1]);
             }
         }},
        {PixelFormat::A4R4G4B4,
         [&](const std::vector<uint8_t>& before, const std::vector<uint8_t>& after)
         {
             for (size_t i = 0; i < 4; ++i)
             {
                 // Alpha is the top four bits, scaled from 255 to 15 and rounded: 0x80 gives (128
                 // * 15 + 127) / 255 = 8, and 0x94 gives 9.
                 EXPECT_EQ(Raw16(after, i) >> 12, (greys[i] * 15 + 127) / 255);
                 // The lower twelve bits hold the colour and must stay as they were.
                 EXPECT_EQ(Raw16(after, i) & 0x0FFF, Raw16(before, i) & 0x0FFF);
             }
         }},
        {PixelFormat::A1R5G5B5,
         [&](const std::vector<uint8_t>& before, const std::vector<uint8_t>& after)
         {
             // Cleared below blue 18, left as it was from 18 on (texel 3 stays clear, as it was).
             EXPECT_EQ(Raw16(after, 0), Raw16(before, 0) & 0x7FFF);
             EXPECT_EQ(Raw16(after, 1), Raw16(before, 1) & 0x7FFF);
             EXPECT_EQ(Raw16(after, 2), Raw16(before, 2) & 0x7FFF);
             EXPECT_EQ(Raw16(after, 3), Raw16(before, 3));
             // Makes sure that texel 2 was opaque before the merge; otherwise its cleared bit
             // would not show that the merge did anything.
             EXPECT_NE(Raw16(before, 2) & 0x8000, 0u);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<uint32_t>(c.format));
        Texture texture(false);
        // A DDS file keeps its own format when loaded, which is how each row gets a texture in
        // exactly the format it tests.
        ASSERT_EQ(texture.Load(device.Get(),
                               folder.Write("COLOUR.DDS",
                                            DdsFileBytes(static_cast<uint32_t>(c.format), 4, 1, {0}, false)),
                               false, 0),
                  kResultOk);
        // Replaces the file's plain content with the prepared texels, which are stored in the
        // format of the row.
        ASSERT_EQ(WriteTextureLevel(texture.GetTexture(), 0, 0, colour), kResultOk);
        // Loaded anew for each row, because the merge converts the alpha texture it is given.
        Texture alpha(false);
        ASSERT_EQ(alpha.Load(device.Get(), alphaName, false, 0), kResultOk);
        // Must be taken before the merge, which changes the texture in place.
        const std::vector<uint8_t> before = RawLevelZero(texture);
        ASSERT_EQ(texture.MergeAlpha(device.Get(), &alpha, -1), kResultOk);
        EXPECT_TRUE(texture.HasAlpha());
        EXPECT_EQ(LevelZero(alpha).format, c.format); // converted to match
        c.check(before, RawLevelZero(texture));
    }
}

TEST_F(TextureTest, MergeAlphaConvertsAnOpaqueTextureAndCompressesWhenAsked)
{
    TextureTestDevice device;
    // Black on the left half and white on the right, so the merged texture should be clear on the
    // left and opaque on the right.
    const std::string alphaName =
        folder.Write("A.PNG", PngFileBytes(MakeImage(64, 32, false,
                                                     [](uint32_t x, uint32_t)
                                                     { return x < 32 ? 0xFF000000u : 0xFFFFFFFFu; })));
    Texture texture(true);
    ASSERT_EQ(texture.Load(device.Get(), WriteGradientPng("C.PNG"), false, 0), kResultOk);
    // The gradient was loaded as DXT1, which has no usable alpha, so the merge has to change the
    // format first.
    ASSERT_FALSE(texture.HasAlpha());
    Texture alpha(false);
    ASSERT_EQ(alpha.Load(device.Get(), alphaName, false, 0), kResultOk);
    ASSERT_EQ(texture.MergeAlpha(device.Get(), &alpha, -1), kResultOk);
    EXPECT_TRUE(texture.HasAlpha());
    // The texture was created with compression on, so the merged result is compressed again, now
    // in a format that holds alpha.
    EXPECT_EQ(LevelZero(texture).format, PixelFormat::Dxt3);
    Image pixels;
    ASSERT_EQ(ReadTextureLevel(texture.GetTexture(), 0, 0, pixels), kResultOk);
    // Both sample points lie well away from the edge at x = 32.
    EXPECT_EQ(pixels.At(4, 4) >> 24, 0u);
    EXPECT_EQ(pixels.At(60, 4) >> 24, 0xFFu);
}

TEST_F(TextureTest, MergeAlphaFailsOnSizeMismatchOrMissingTextures)
{
    TextureTestDevice device;
    Texture texture(false);
    ASSERT_EQ(texture.Load(device.Get(),
                           folder.Write("C.DDS", DdsFileBytes(static_cast<uint32_t>(PixelFormat::A8R8G8B8), 4,
                                                              4, {0x80FFFFFF}, false)),
                           false, 0),
              kResultOk);
    Texture alpha(false);
    ASSERT_EQ(alpha.Load(device.Get(), WriteGradientPng("A.PNG"), false, 0), kResultOk);
    const std::vector<uint8_t> before = RawLevelZero(texture);
    // The texture is 4 by 4 and the alpha picture 64 by 32; they are not scaled to fit.
    EXPECT_EQ(texture.MergeAlpha(device.Get(), &alpha, -1), kResultFail);
    // A refused merge must leave the target's texels exactly as they were.
    EXPECT_EQ(RawLevelZero(texture), before);

    // Covers an alpha texture without content, a target without content, and no alpha texture at
    // all.
    Texture notLoaded(false);
    EXPECT_EQ(texture.MergeAlpha(device.Get(), &notLoaded, -1), kResultFail);
    EXPECT_EQ(notLoaded.MergeAlpha(device.Get(), &texture, -1), kResultFail);
    EXPECT_EQ(texture.MergeAlpha(device.Get(), nullptr, -1), kResultFail);
}

TEST_F(TextureTest, NamesTooShortForACacheNameLoadWithoutOne)
{
    TextureTestDevice device;
    // Two letters and no extension leave nothing that could be exchanged for a cache ending.
    folder.Write("AB", PngFileBytes(MakeImage(4, 4, false, [](uint32_t, uint32_t) { return 0xFF204060u; })));
    const std::string previous = std::filesystem::current_path().string();
    // A folder in front would make the name long enough, so the picture is loaded by its bare name
    // from the working folder.
    ASSERT_TRUE(SetWorkingDirectory(folder.Path()));
    for (bool key : {false, true})
    {
        Texture texture(true);
        EXPECT_EQ(texture.Load(device.Get(), "AB", key, kMagenta), kResultOk);
        // The lack of a cache name does not stop compression; the formats are the same as for
        // longer names.
        EXPECT_EQ(LevelZero(texture).format, key ? PixelFormat::Dxt3 : PixelFormat::Dxt1);
    }
    // The working folder belongs to the whole process, so it is put back for later tests and
    // before the temporary folder is removed.
    SetWorkingDirectory(previous);
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(TextureTest, UpperCasedFullNamesFindTheirPictureAndCacheBesideIt)
{
    TextureTestDevice device;
    // Written in lower case and asked for in upper case, so on a file system that respects case
    // the load has to search for the real name.
    folder.Write("menus/black.png",
                 PngFileBytes(MakeImage(8, 8, false, [](uint32_t, uint32_t) { return 0xFF102030u; })));
    std::string upper = folder.Path() + "MENUS/BLACK.PNG";
    // The whole path is changed, including the temporary folder's own part, so each folder on the
    // way must be matched without regard to case.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Texture texture(true);
    ASSERT_EQ(texture.Load(device.Get(), upper, false, 0), kResultOk);
    // The cache goes into the folder that really exists, while its file name keeps the upper case
    // of the request.
    EXPECT_TRUE(FileIsThere(folder.Path() + "menus/BLACK.DDS"));
    // The picture and one cache, so no second copy was written under another spelling.
    EXPECT_EQ(FileCount(), 2u);
}
