/*
 * Loads PNG and DDS bytes through the texture loader onto test devices with chosen limits and
 * formats, then reads the levels back and compares sizes, formats and pixels. Other tests cover
 * the helpers that create, fill, copy, filter and save textures. Textures are held in owning
 * pointers declared after the device, so they are released before it goes away. The save test also
 * redirects the program folder and has to put that setting back.
 */
#include "platform/device/TextureLoader.h"

#include "platform/core/Paths.h"
#include "platform/image/DdsFile.h"
#include "platform/image/SurfaceCodec.h"
#include "support/TempFolder.h"
#include "support/TextureFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
HResult LoadBytes(GraphicsDevice* device, const std::string& bytes, const TextureLoadRequest& request,
                  DeviceTexture** texture)
{
    return CreateTextureFromMemory(device, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                   request, texture);
}

// Textures are reference counted, so the owning pointer gives back its reference instead of
// deleting the object.
struct Released
{
    void operator()(DeviceBaseTexture* t) const
    {
        if (t != nullptr)
            t->Release();
    }
};
using TexturePtr = std::unique_ptr<DeviceTexture, Released>;

// The result code is dropped; the pointer starts as null, so callers test it for null before using
// the texture.
TexturePtr Load(GraphicsDevice* device, const std::string& bytes, const TextureLoadRequest& request = {})
{
    DeviceTexture* texture = nullptr;
    LoadBytes(device, bytes, request, &texture);
    return TexturePtr(texture);
}

SurfaceDesc Desc(DeviceBaseTexture* texture, uint32_t level = 0)
{
    SurfaceDesc desc;
    texture->GetLevelDesc(level, desc);
    return desc;
}
} // namespace

TEST(TextureLoaderTest, PicturesAreFittedToWhatTheDeviceHolds)
{
    struct Case
    {
        const char* name;
        uint32_t textureCaps;
        uint32_t maxSize;
        uint32_t width, height;
    };
    // The picture is 100 x 60. Powers of two round up to 128 x 64, a square takes the longer side
    // for both, and a limit of 32 cuts both sides down to 32.
    const Case cases[] = {
        {"any size", 0, 4096, 100, 60},
        {"powers of two", TextureCap::kPow2, 4096, 128, 64},
        {"square powers of two", TextureCap::kPow2 | TextureCap::kSquareOnly, 4096, 128, 128},
        {"size limit", TextureCap::kPow2, 32, 32, 32},
    };
    const std::string png =
        PngFileBytes(MakeImage(100, 60, false, [](uint32_t x, uint32_t) { return 0xFF000000u | x; }));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NullAdapterConfig config;
        config.caps.textureCaps = c.textureCaps;
        // The limits must be set before the device is built from this configuration.
        config.caps.maxTextureWidth = config.caps.maxTextureHeight = c.maxSize;
        TextureTestDevice device(config);
        TexturePtr texture = Load(device.Get(), png);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(Desc(texture.get()).width, c.width);
        EXPECT_EQ(Desc(texture.get()).height, c.height);
        // The default request asks for a full chain down to 1 x 1; for 128 x 64 that is 8 levels.
        EXPECT_EQ(texture->GetLevelCount(), DeviceBaseTexture::FullChainLength(c.width, c.height));
    }
}

TEST(TextureLoaderTest, ColorKeyClearsPixelsBeforeTheyAreFiltered)
{
    TextureTestDevice device;
    // One pixel in the key colour next to one white pixel.
    const std::string png = PngFileBytes(
        MakeImage(2, 1, false, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFF00FFu : 0xFFFFFFFFu; }));
    TextureLoadRequest request;
    // Stretching two pixels to eight makes the filter blend across their border. If the key were
    // cleared after filtering, the blended pixels would no longer equal it and would keep a pink
    // tint.
    request.width = 8;
    request.height = 1;
    request.mipLevels = 1;
    request.format = PixelFormat::A8R8G8B8;
    request.colorKey = 0xFFFF00FF;
    TexturePtr texture = Load(device.Get(), png, request);
    ASSERT_NE(texture, nullptr);
    Image pixels;
    ASSERT_EQ(ReadTextureLevel(texture.get(), 0, 0, pixels), kResultOk);
    // A keyed pixel becomes 0 in every channel, transparent black, not just alpha 0.
    EXPECT_EQ(pixels.At(0, 0), 0u);
    EXPECT_EQ(pixels.At(7, 0), 0xFFFFFFFFu);
    for (uint32_t x = 0; x < 8; ++x)
    {
        const uint32_t p = pixels.At(x, 0);
        // Grey from black to white: no trace of the key colour.
        EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF) << x;
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF) << x;
    }
}

TEST(TextureLoaderTest, DdsLevelsGoOverVerbatimAndMissingOnesAreBuilt)
{
    TextureTestDevice device;
    DdsTexture dds;
    dds.format = surface::kA8R8G8B8;
    dds.width = dds.height = 4;
    // A 4 x 4 texture has three levels (4, 2 and 1), so the file lacks the last one.
    dds.levels = 2;
    // 4 * 4 * 4 = 64 bytes and 2 * 2 * 4 = 16 bytes, each level with its own value so that its
    // source can be told later.
    dds.surfaces = {std::vector<uint8_t>(64, 0x40), std::vector<uint8_t>(16, 0xC0)};
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteDds(dds, file));
    TexturePtr texture = Load(device.Get(), std::string(file.begin(), file.end()));
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    DdsTexture captured;
    ASSERT_EQ(CaptureTexture(texture.get(), captured), kResultOk);
    EXPECT_EQ(captured.surfaces[0], dds.surfaces[0]);
    EXPECT_EQ(captured.surfaces[1], dds.surfaces[1]); // the file's own level 1, not a rebuilt one
    // The missing level carries 0x40, the value of level 0, and not the 0xC0 of level 1: it is
    // built from the top picture, not from the nearest level in the file.
    EXPECT_EQ(captured.surfaces[2], std::vector<uint8_t>(4, 0x40));
}

TEST(TextureLoaderTest, ADxt5FileStaysDxt5WhereTheDeviceTakesIt)
{
    const std::string file = DdsFileBytes(surface::kDxt5, 8, 8, {0x80FF0000u}, false);
    // Reading the file back gives the block bytes to compare with and confirms that it really
    // holds DXT5.
    DdsTexture stored;
    ASSERT_TRUE(ReadDds(reinterpret_cast<const uint8_t*>(file.data()), file.size(), stored));
    EXPECT_EQ(stored.format, surface::kDxt5);
    for (const bool takes : {true, false})
    {
        SCOPED_TRACE(takes ? "the device takes DXT5" : "it does not");
        // DXT3 is on offer in both rounds, yet without DXT5 the texture is expected to become
        // A8R8G8B8, not another compressed format.
        std::vector<PixelFormat> formats = {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::Dxt1,
                                            PixelFormat::Dxt3};
        if (takes)
            formats.push_back(PixelFormat::Dxt5);
        TextureTestDevice device(formats);
        TexturePtr texture = Load(device.Get(), file);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(Desc(texture.get()).format, takes ? PixelFormat::Dxt5 : PixelFormat::A8R8G8B8);
        DdsTexture captured;
        ASSERT_EQ(CaptureTexture(texture.get(), captured), kResultOk);
        if (takes)
        {
            // Equal bytes show that the blocks were passed on without being decoded and encoded
            // again.
            EXPECT_EQ(captured.surfaces[0], stored.surfaces[0]); // a quarter of the 32-bit level's bytes
        }
        Image top;
        // Decoding by the captured format lets one check serve both rounds.
        ASSERT_TRUE(surface::Decode(captured.format, 8, 8, captured.surfaces[0].data(),
                                    captured.surfaces[0].size(), top));
        EXPECT_EQ(top.At(5, 2), 0x80FF0000u);
    }
}

TEST(TextureLoaderTest, FillGivesTexelCentresAndEveryLevel)
{
    TextureTestDevice device;
    DeviceTexture* raw = nullptr;
    // A level count of 0 asks for the full chain, here 4 x 2, 2 x 1 and 1 x 1.
    ASSERT_EQ(CreateFittedTexture(device.Get(), 4, 2, 0, Usage::kNone, PixelFormat::A8R8G8B8,
                                  MemoryPool::Managed, &raw),
              kResultOk);
    TexturePtr texture(raw);
    ASSERT_EQ(FillTexture(texture.get(),
                          [](const Vec2& uv, const Vec2& texel) {
                              // Red and green carry the position and blue the width of one texel,
                              // so a pixel shows the arguments it was computed from.
                              return ColorValue{uv.x, uv.y, texel.x, 1.0f};
                          }),
              kResultOk);
    Image top;
    ASSERT_EQ(ReadTextureLevel(texture.get(), 0, 0, top), kResultOk);
    // 1/8 of 255 rounds to 32 (0x20) and 1/4 to 64 (0x40).
    EXPECT_EQ(top.At(0, 0), 0xFF204040u); // u 1/8, v 1/4, texel width 1/4
    EXPECT_EQ(top.At(3, 1), 0xFFDFBF40u); // u 7/8, v 3/4
    Image last;
    ASSERT_EQ(ReadTextureLevel(texture.get(), 0, 2, last), kResultOk);
    // Blue is 0xFF because the function is called again for this level with its own texel size;
    // shrinking the top level would have left 0x40.
    EXPECT_EQ(last.At(0, 0), 0xFF8080FFu); // the 1 x 1 level: centre, texel size 1
}

TEST(TextureLoaderTest, CopyAndFilterConvertBetweenLayouts)
{
    TextureTestDevice device;
    DeviceTexture* raw = nullptr;
    ASSERT_EQ(CreateFittedTexture(device.Get(), 2, 2, 1, Usage::kNone, PixelFormat::A8R8G8B8,
                                  MemoryPool::Managed, &raw),
              kResultOk);
    TexturePtr source(raw);
    // The left column is black and the right one white.
    ASSERT_EQ(WriteTextureLevel(
                  source.get(), 0, 0,
                  MakeImage(2, 2, true, [](uint32_t x, uint32_t) { return x ? 0xFFFFFFFFu : 0xFF000000u; })),
              kResultOk);
    // The raw pointer can be reused because the first texture now belongs to source.
    ASSERT_EQ(CreateFittedTexture(device.Get(), 4, 4, 0, Usage::kNone, PixelFormat::R5G6B5,
                                  MemoryPool::Managed, &raw),
              kResultOk);
    TexturePtr target(raw);
    // This one call both stretches 2 x 2 to 4 x 4 and converts 32-bit pixels to 16-bit ones.
    ASSERT_EQ(CopyTextureLevel(target.get(), 0, 0, source.get(), 0, 0), kResultOk);
    // The copy wrote level 0; the smaller levels are built from it here, and the check of level 2
    // relies on that.
    ASSERT_EQ(FilterTexture(target.get(), 0), kResultOk);
    Image top, last;
    ASSERT_EQ(ReadTextureLevel(target.get(), 0, 0, top), kResultOk);
    EXPECT_EQ(top.At(0, 0), 0xFF000000u);
    EXPECT_EQ(top.At(3, 3), 0xFFFFFFFFu);
    ASSERT_EQ(ReadTextureLevel(target.get(), 0, 2, last), kResultOk);
    // Blue has five bits in this format, so neighbouring values lie about 8 apart.
    EXPECT_NEAR(int(last.At(0, 0) & 0xFF), 128, 8); // half black, half white
    // The target has levels 0 to 2, so level 9 does not exist and the copy must fail.
    EXPECT_EQ(CopyTextureLevel(target.get(), 0, 9, source.get(), 0, 0), kResultFail);
}

TEST(TextureLoaderTest, DdsFilesAreSavedOnlyInsideTheProgramFolder)
{
    TextureTestDevice device;
    TempFolder program;
    TempFolder elsewhere;
    // This setting outlives the test, so it is reset on the last line; the temporary folder is
    // gone afterwards.
    SetProgramDirectoryForTesting(program.Path());
    // Provides the MENUS folder for the cases below and an old file whose text is not a DDS.
    program.Write("MENUS/old.dds", "stale");
    DeviceTexture* raw = nullptr;
    ASSERT_EQ(CreateFittedTexture(device.Get(), 4, 4, 0, Usage::kNone, PixelFormat::Dxt1, MemoryPool::Managed,
                                  &raw),
              kResultOk);
    TexturePtr texture(raw);

    struct Case
    {
        std::string name;
        bool saved;
    };
    // The escape case climbs two folders from MENUS and so ends above the program folder. MISSING
    // was never created, and a save does not create it.
    const std::vector<Case> cases = {
        {program.Path() + "MENUS/NEW.DDS", true},
        {program.Path() + "menus\\OLD.DDS", true}, // replaces the file of any case
        {program.Path() + "MENUS/../../escape.DDS", false},
        {program.Path() + "MISSING/X.DDS", false},
        {elsewhere.Path() + "X.DDS", false},
        {"/X.DDS", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Succeeded(SaveTextureToDdsFile(c.name, texture.get())), c.saved);
        // The path check has to agree with the save for each name, so a path into a missing folder
        // does not count as inside either.
        EXPECT_EQ(IsInsideProgramFolder(c.name), c.saved);
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(program.Path() + "MENUS"))
        files.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted; capitals come before small letters.
    std::sort(files.begin(), files.end());
    // Two names, not three: saving as OLD.DDS reused old.dds instead of adding a second file
    // beside it.
    EXPECT_EQ(files, (std::vector<std::string>{"NEW.DDS", "old.dds"}));
    const std::string replaced = ReadFileBytes(program.Path() + "MENUS/old.dds");
    DdsTexture read;
    // The old text could not be read as a DDS, so success means the content was replaced; three
    // levels are the full chain of 4 x 4.
    EXPECT_TRUE(ReadDds(reinterpret_cast<const uint8_t*>(replaced.data()), replaced.size(), read));
    EXPECT_EQ(read.levels, 3u);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
    SetProgramDirectoryForTesting("");
}
