/*
 * Exercises Material in two groups of tests. The first needs no files: it drives the flipbook and
 * scroll offsets of single stages by hand and checks how they reach a device. The second writes
 * small pictures, videos and cube maps to a temporary folder, loads them directly or through a
 * RefManager, and checks the flags, textures and reference counts that result. Its fixture
 * supplies one device that takes DXT textures and one that does not, since writing the merged
 * colour and alpha file depends on that. Local materials keep a raw pointer to the cache, so they
 * end before it, and the cache ends before the devices.
 */
#include "app/Material.h"

#include "app/CubeTexture.h"
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Texture.h"
#include "app/VideoTexture.h"
#include "platform/core/Paths.h"
#include "platform/image/DdsFile.h"
#include "platform/image/Image.h"
#include "support/TempFolder.h"
#include "support/TestVideo.h"
#include "support/TextureFixtures.h"
#include "tests/support/NullDevice.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

TEST(MaterialStages, FlipbookStepsAcrossThenWrapsToTheNextRow)
{
    Material material(nullptr, false);
    material.SetStageFlipbook(0, 4, 2, 0.1f);
    const StageAnimation& s = material.stages[0];
    struct Step
    {
        float seconds;
        float u, v;
    };
    // Four columns and two rows make a cell 0.25 wide and 0.5 high. The entries are fed one after
    // another to the same material, so each expected offset depends on the updates before it and
    // the order must stay.
    const std::vector<Step> steps = {
        {0.05f, 0.0f, 0.0f},  // not yet due
        {0.06f, 0.25f, 0.0f}, // 0.11 s in: one step, the timer starts again
        {0.11f, 0.5f, 0.0f},  {0.11f, 0.75f, 0.0f},
        {0.11f, 0.0f, 0.5f}, // fourth step: back to the row's start, one row down
        {1.0f, 0.25f, 0.5f}, // ten frame times still step once
    };
    for (const Step& step : steps)
    {
        material.UpdateStageAnimation(step.seconds);
        EXPECT_NEAR(s.offsetU, step.u, 1e-6f) << step.seconds;
        EXPECT_NEAR(s.offsetV, step.v, 1e-6f) << step.seconds;
    }
    EXPECT_FALSE(material.HasStageAnimation(1));
    EXPECT_TRUE(material.HasStageAnimation(0));
}

// With a frame time of 0 an update of 0 s must still leave the column alone, while 0.001 s and 5 s
// each move it by exactly one. The last 0 s update shows that this also holds once the flipbook is
// running.
TEST(MaterialStages, ZeroFrameTimeStepsOncePerNonZeroUpdate)
{
    Material material(nullptr, false);
    material.SetStageFlipbook(1, 4, 1, 0.0f);
    material.UpdateStageAnimation(0.0f);
    EXPECT_EQ(material.stages[1].column, 0u);
    material.UpdateStageAnimation(0.001f);
    EXPECT_EQ(material.stages[1].column, 1u);
    material.UpdateStageAnimation(5.0f);
    EXPECT_EQ(material.stages[1].column, 2u);
    material.UpdateStageAnimation(0.0f);
    EXPECT_EQ(material.stages[1].column, 2u);
}

// A grid of no columns or rows would step by an infinite amount and never wrap.
TEST(MaterialStages, EmptyFlipbookGridStaysFinite)
{
    Material material(nullptr, false);
    material.SetStageFlipbook(0, 0, 0, 0.1f);
    // Each update of 0.2 s passes the 0.1 s frame time, so three steps fall due and the column
    // must still be 0 after them.
    for (int i = 0; i < 3; ++i)
        material.UpdateStageAnimation(0.2f);
    EXPECT_TRUE(std::isfinite(material.stages[0].offsetU));
    EXPECT_TRUE(std::isfinite(material.stages[0].offsetV));
    EXPECT_EQ(material.stages[0].column, 0u);
}

TEST(MaterialStages, ScrollAndFlipbookAddUpAndReachTheFirstTextureMatrix)
{
    Material material(nullptr, false);
    material.SetStageFlipbook(2, 2, 2, 0.1f);
    material.SetStageScroll(2, 1.0f, -2.0f);
    // One update feeds both effects. The flipbook takes one step of 1/2 across and stays in row 0,
    // while the scroll adds 1.0 * 0.2 to U and -2.0 * 0.2 to V, which gives 0.7 and -0.4.
    material.UpdateStageAnimation(0.2f);
    EXPECT_NEAR(material.stages[2].offsetU, 0.5f + 0.2f, 1e-6f);
    EXPECT_NEAR(material.stages[2].offsetV, -0.4f, 1e-6f);

    RecordingDevice* device = RecordingDevice::CreateStandalone();
    // The offsets of stage 2 go into the transform of the first texture, while the flag that turns
    // the transform on is set on stage 2 itself. For two-component coordinates the shift sits in
    // the third matrix row, hence m[2][0] and m[2][1].
    material.ApplyStageTransform(device, 2);
    Matrix m;
    device->GetTransform(TransformType::Texture0, m);
    EXPECT_NEAR(m.m[2][0], 0.7f, 1e-6f);
    EXPECT_NEAR(m.m[2][1], -0.4f, 1e-6f);
    EXPECT_EQ(m.m[0][0], 1.0f);
    uint32_t flags = 0;
    device->GetTextureStageState(2, TextureStageState::TextureTransformFlags, flags);
    EXPECT_EQ(flags, TextureTransform::kCount2);
    // The flag is device state and outlives the material's draw, so it has to be switched off
    // explicitly or the next user of stage 2 would inherit the shift.
    DisableTextureTransform(device, 2);
    device->GetTextureStageState(2, TextureStageState::TextureTransformFlags, flags);
    EXPECT_EQ(flags, TextureTransform::kDisable);
    device->Release();
}

// Reports a detected card with both DXT formats, which a RefManager needs before it keeps a
// request for compression.
class TestHardware : public HardwareInfo
{
  public:
    TestHardware()
    {
        detected = true;
        caps[Cap::Dxt1Textures] = true;
        caps[Cap::Dxt3Textures] = true;
    }
};

// Files on disk, a device behind a graphics object that may or may not take DXT textures, and a cache.
class MaterialFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetProgramDirectoryForTesting(folder.Path());
        dxtDevice = MakeDevice(true);
        plainDevice = MakeDevice(false);
        // The second argument is the hardware information. Without it the cache drops requests for
        // compression, so tests that need a compressed material build one directly or make a
        // second cache with TestHardware.
        cache = std::make_unique<RefManager>(nullptr, nullptr, folder.Path());
    }
    void TearDown() override
    {
        // The cache may still own materials and videos whose textures came from these devices, so
        // it has to go first.
        cache.reset();
        dxtDevice->Release();
        plainDevice->Release();
        // The program directory is shared by the whole process, so it is reset to keep later tests
        // from resolving names in this test's folder.
        SetProgramDirectoryForTesting("");
    }

    // Builds a device on a graphics system of its own. The default adapter configuration serves as
    // the DXT card; for the plain card the texture formats are cut down to three uncompressed
    // ones. The caller owns the returned reference and gives it back with Release, as TearDown
    // does.
    NullDevice* MakeDevice(bool dxt)
    {
        NullAdapterConfig config;
        if (!dxt)
            config.textureFormats = {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R5G6B5};
        // The device is given a raw pointer to its system. Holding the systems by unique_ptr keeps
        // that address valid when the vector grows for the second device.
        systems.push_back(std::make_unique<NullGraphicsSystem>(std::vector<NullAdapterConfig>{config}));
        PresentParameters params;
        params.backBufferWidth = 640;
        params.backBufferHeight = 480;
        params.backBufferFormat = config.desktop.format;
        return new NullDevice(systems.back().get(), config, DeviceCreationParameters{}, params);
    }

    // Nothing is put between the two parts, so folder.Path() has to end in a separator.
    std::string Path(const std::string& name) const { return folder.Path() + name; }
    // FindOnDisk ignores case and gives an empty string when nothing matches, so this tells
    // whether a file exists but not how its name is spelled.
    bool OnDisk(const std::string& name) const { return !FindOnDisk(Path(name)).empty(); }

    // Members are destroyed in reverse order, so the folder and the graphics systems outlast
    // whatever was built on them.
    TempFolder folder;
    std::vector<std::unique_ptr<NullGraphicsSystem>> systems;
    NullDevice* dxtDevice = nullptr;
    NullDevice* plainDevice = nullptr;
    std::unique_ptr<RefManager> cache;
};

// The merged name is the colour name less its last four characters plus "_merged.DDS". That fits
// ".png", but "a.jpeg" loses only "jpeg" and keeps its dot, giving "a._merged.DDS". The PNG bytes
// under a .jpeg name also show that the picture is recognised by its content.
TEST_F(MaterialFiles, MergedCacheNameLosesFourCharacters)
{
    folder.Write("a.jpeg", PngBytes(8, 8, 0xFF806040u));
    folder.Write("a_alpha.png", PngBytes(8, 8, 0xFF00FF00u));
    Material material(cache.get(), true);
    material.LoadTextureWithAlpha(dxtDevice, Path("a.jpeg"), Path("a_alpha.png"));
    EXPECT_TRUE(material.alphaMerged);
    EXPECT_TRUE(material.mainHasAlpha);
    EXPECT_TRUE(OnDisk("a._merged.DDS"));
}

// The cache hands the loaders upper-cased names; the merged file still lands beside its pictures.
TEST_F(MaterialFiles, MergedCacheFromCanonicalNamesLandsBesideThePictures)
{
    folder.Write("ROCKS/grey.png", PngBytes(8, 8, 0xFF336699u));
    folder.Write("ROCKS/grey_a.png", PngBytes(8, 8, 0xFF808080u));
    // This hardware makes the cache keep the compression asked for by the last argument of
    // AddTexture. Without it no merged file would be written.
    TestHardware dxt;
    RefManager dxtCache(nullptr, &dxt, folder.Path());
    const ResourceId id = dxtCache.AddTexture(dxtDevice, "rocks\\grey.png", "ROCKS/grey_a.png", false, true);
    EXPECT_TRUE(FromId<Material>(id)->alphaMerged);
    const std::string written = FindOnDisk(Path("ROCKS/GREY_MERGED.DDS"));
    ASSERT_FALSE(written.empty());
    // The 15 characters compared are the whole file name. The stem is upper case because it comes
    // from the canonical name, while the suffix keeps the spelling the loader gives it.
    EXPECT_EQ(written.substr(written.size() - 15), "GREY_merged.DDS");
}

// Only a real colour image with its alpha merged in is cached; otherwise the next run would find a broken
// cache and use it for ever.
TEST_F(MaterialFiles, MergedCacheIsWrittenOnlyAfterASuccessfulMerge)
{
    struct Case
    {
        const char* name;
        bool colour, alpha, written, placeholder;
    };
    // With only an alpha picture, a placeholder takes the colour's place and the alpha is merged
    // into it, but nothing is written. With only a colour picture there is nothing to merge. With
    // neither, no placeholder is made and the material has no main texture.
    const std::vector<Case> cases = {
        {"both", true, true, true, false},
        {"nocolour", false, true, false, true},
        {"noalpha", true, false, false, false},
        {"neither", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string colour = std::string(c.name) + ".png";
        const std::string alpha = std::string(c.name) + "_a.png";
        if (c.colour)
            folder.Write(colour, PngBytes(8, 8, 0xFF336699u));
        if (c.alpha)
            folder.Write(alpha, PngBytes(8, 8, 0xFF808080u));
        Material material(cache.get(), true);
        material.LoadTextureWithAlpha(dxtDevice, Path(colour), Path(alpha));
        EXPECT_EQ(OnDisk(std::string(c.name) + "_merged.DDS"), c.written);
        EXPECT_EQ(material.mainIsPlaceholder, c.placeholder);
        EXPECT_EQ(material.hasMainTexture, c.colour || c.alpha);
        EXPECT_EQ(material.alphaMerged, c.alpha);
    }
}

TEST_F(MaterialFiles, ExistingMergedFileIsUsedAloneEvenWithoutTheAlphaFile)
{
    folder.Write("rock.png", PngBytes(8, 8, 0xFF336699u));
    // The block ends the first material before the second one loads, so the second can only find
    // the result on disk.
    folder.Write("rock_a.png", PngBytes(8, 8, 0xFF808080u));
    {
        Material first(cache.get(), true);
        first.LoadTextureWithAlpha(dxtDevice, Path("rock.png"), Path("rock_a.png"));
    }
    ASSERT_TRUE(OnDisk("rock_merged.DDS"));
    // With the alpha picture gone, the merged file is the only place the alpha can come from. The
    // flag alphaMerged then stays false, because no merging took place during this load.
    std::filesystem::remove(Path("rock_a.png"));
    Material again(cache.get(), true);
    again.LoadTextureWithAlpha(dxtDevice, Path("rock.png"), Path("rock_a.png"));
    EXPECT_TRUE(again.hasMainTexture);
    EXPECT_TRUE(again.mainHasAlpha);
    EXPECT_EQ(again.GetAlphaTextureObject(), nullptr) << "the alpha file is not read";
    EXPECT_FALSE(again.alphaMerged);
}

// Neither missing compression nor a card without DXT stops the merge itself; they only stop the
// file from being written. Both materials therefore report alphaMerged while the folder stays
// without c_merged.DDS.
TEST_F(MaterialFiles, NoMergedCacheForDdsColoursUncompressedMaterialsOrCardsWithoutDxt)
{
    folder.Write("c.png", PngBytes(8, 8, 0xFF336699u));
    folder.Write("c_a.png", PngBytes(8, 8, 0xFF808080u));
    {
        Material uncompressed(cache.get(), false);
        uncompressed.LoadTextureWithAlpha(dxtDevice, Path("c.png"), Path("c_a.png"));
        EXPECT_TRUE(uncompressed.alphaMerged);
        Material noDxt(cache.get(), true);
        noDxt.LoadTextureWithAlpha(plainDevice, Path("c.png"), Path("c_a.png"));
        EXPECT_TRUE(noDxt.alphaMerged);
    }
    EXPECT_FALSE(OnDisk("c_merged.DDS"));

    Material dds(cache.get(), true);
    // There is no d.dds on disk, so the alpha picture is merged into a placeholder here.
    dds.LoadTextureWithAlpha(dxtDevice, Path("d.dds"), Path("c_a.png"));
    EXPECT_FALSE(OnDisk("d_merged.DDS"));
    EXPECT_TRUE(dds.mainIsPlaceholder);
}

TEST_F(MaterialFiles, VideoFillsTheMainSlotAndABrokenOneLeavesABlackPlaceholder)
{
    WriteTestVideo(Path("water.avi"), TestVideoSpec{});
    folder.Write("broken.avi", "RIFF\x10\0\0\0AVI LIST");

    const ResourceId good = cache->AddTexture(dxtDevice, "water.avi", "", false, false);
    auto* playing = FromId<Material>(good);
    ASSERT_NE(playing->GetMainVideo(), nullptr);
    EXPECT_TRUE(playing->hasMainTexture);
    // The material has no picture of its own in this case and hands out the video's texture and
    // size.
    EXPECT_EQ(playing->GetTexture(), playing->GetMainVideo()->GetTexture());
    EXPECT_EQ(playing->GetTextureWidth(), 16u);

    auto* broken = FromId<Material>(cache->AddTexture(dxtDevice, "broken.avi", "", false, false));
    EXPECT_EQ(broken->GetMainVideo(), nullptr);
    EXPECT_TRUE(broken->mainIsPlaceholder);
    EXPECT_TRUE(broken->hasTexture);
    EXPECT_TRUE(broken->hasMainTexture);
    EXPECT_EQ(broken->GetTextureWidth(), 0u) << "a blank texture reports no size";
    ASSERT_NE(broken->GetTexture(), nullptr);
    SurfaceDesc desc;
    broken->GetTexture()->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(desc.height, 32u);
    LockedRect locked;
    // The lock reads the top left pixel, which must be opaque black, and has to be undone before
    // the texture is used again.
    ASSERT_TRUE(Succeeded(broken->GetTexture()->LockRect(0, locked, nullptr, LockFlag::kReadOnly)));
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.bits), 0xFF000000u);
    broken->GetTexture()->UnlockRect(0);
    // The broken video's reference went back at once.
    ASSERT_EQ(cache->VideoTextures().Size(), 2u);
    // A video that fails to open still has an entry. Its count of 0 means that no material holds
    // it, and the entry stays until a purge.
    EXPECT_EQ(cache->VideoTextures().FindKey(cache->CanonicalName("broken.avi"))->count, 0);

    // A missing AVI is loaded as a picture and simply fails.
    auto* missing = FromId<Material>(cache->AddTexture(dxtDevice, "gone.avi", "", false, false));
    // Only a file that exists is tried as a video. A missing one takes the picture path, which
    // leaves no placeholder behind.
    EXPECT_FALSE(missing->hasTexture);
    EXPECT_FALSE(missing->mainIsPlaceholder);
}

TEST_F(MaterialFiles, SecondLayerVideoIsHeldAndGivenBackWithTheMaterial)
{
    WriteTestVideo(Path("water.avi"), TestVideoSpec{});
    folder.Write("broken.avi", "RIFF");
    const ResourceId id = cache->AddMaterial(dxtDevice, "water.avi", "", "water.avi", "", "", false, false);
    auto* material = FromId<Material>(id);
    ASSERT_NE(material->GetSecondVideo(), nullptr);
    EXPECT_EQ(material->GetSecondVideo(), material->GetMainVideo()) << "one shared video";
    EXPECT_TRUE(material->hasSecondLayer);
    EXPECT_EQ(material->GetSecondTexture(), material->GetSecondVideo()->GetTexture());
    // The main slot and the second layer each take their own reference, even though they share one
    // video.
    EXPECT_EQ(cache->VideoTextures().At(0).count, 2);

    auto* broken =
        FromId<Material>(cache->AddMaterial(dxtDevice, "", "", "broken.avi", "", "", false, false));
    EXPECT_EQ(broken->GetSecondVideo(), nullptr);
    EXPECT_TRUE(broken->hasSecondLayer) << "a blank layer stands in";
    EXPECT_NE(broken->GetSecondTexture(), nullptr);

    // One release brings the material to 0. The purge destroys it, which returns both video
    // references, and then reaches the videos in the same pass. The other material is still alive,
    // but its broken video was already at 0.
    cache->ReleaseTexture(id);
    cache->PurgeAll();
    EXPECT_EQ(cache->VideoTextures().Size(), 0u) << "both references went back and the purge took the videos";
}

TEST_F(MaterialFiles, ShortNamesAreNeverVideosOrCubeMaps)
{
    WriteTestVideo(Path("avi"), TestVideoSpec{});
    folder.Write("dds", "DDS ");
    // The names have to be exactly three characters long, so no folder can be put in front of
    // them. The working directory is moved to the files instead and put back at the end, as it
    // belongs to the whole process.
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_TRUE(SetWorkingDirectory(folder.Path()));
    ASSERT_FALSE(FindOnDisk("avi").empty());
    Material material(cache.get(), false);
    material.LoadTexture(dxtDevice, "avi", false, kDefaultColorKey);
    EXPECT_EQ(material.GetMainVideo(), nullptr);
    EXPECT_FALSE(material.mainIsPlaceholder);
    material.LoadEnvironmentMap(dxtDevice, "dds");
    EXPECT_EQ(material.cubeName, "");
    EXPECT_EQ(material.environmentName, "DDS");
    EXPECT_EQ(cache->VideoTextures().Size() + cache->CubeTextures().Size(), 0u);
    SetWorkingDirectory(previous.string());
}

TEST_F(MaterialFiles, FailedNormalMapStaysOff)
{
    Material material(cache.get(), false);
    // After a failed load there is no map to show, so AllowNormalMap(true) must not turn the flag
    // on. Once n.png has loaded, the flag comes on without another call to AllowNormalMap.
    material.LoadNormalMap(dxtDevice, Path("missing_normal.png"));
    material.AllowNormalMap(true);
    EXPECT_FALSE(material.hasNormalMap);
    folder.Write("n.png", PngBytes(4, 4, 0xFF8080FFu));
    material.LoadNormalMap(dxtDevice, Path("n.png"));
    EXPECT_TRUE(material.hasNormalMap);
    material.AllowNormalMap(false);
    EXPECT_FALSE(material.hasNormalMap);
}

TEST_F(MaterialFiles, DestroyedMaterialGivesItsCubeMapBack)
{
    DdsTexture cube;
    cube.format = static_cast<uint32_t>(PixelFormat::A8R8G8B8);
    cube.width = cube.height = 4;
    cube.levels = 1;
    cube.cube = true;
    // A cube map has six faces, and one 4 by 4 level at four bytes a pixel takes 64 bytes.
    cube.surfaces.assign(6, std::vector<uint8_t>(64, 0x40));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteDds(cube, bytes));
    folder.Write("sky.dds", std::string(bytes.begin(), bytes.end()));

    const ResourceId id = cache->AddMaterial(dxtDevice, "", "", "", "", "sky.dds", false, false);
    auto* material = FromId<Material>(id);
    EXPECT_TRUE(material->hasCubeMap);
    ASSERT_NE(material->GetCubeTexture(), nullptr);
    EXPECT_EQ(cache->CubeTextures().At(0).count, 1);
    cache->ReleaseTexture(id);
    // The purge must visit materials before cube maps. The cube's count drops to 0 only when the
    // material is destroyed, so the other order would leave the cube for a later purge.
    cache->PurgeAll();
    EXPECT_EQ(cache->Materials().Size(), 0u);
    EXPECT_EQ(cache->CubeTextures().Size(), 0u) << "the cube goes in the same purge";
}

TEST_F(MaterialFiles, RenderTargetIsSquareForHeightZeroAndSurvivesAReset)
{
    Material material(cache.get(), false);
    material.CreateRenderTarget(dxtDevice, 64, 0);
    ASSERT_TRUE(material.renderTargetCreated);
    EXPECT_EQ(material.renderTargetWidth, 64u);
    EXPECT_EQ(material.renderTargetHeight, 64u);
    // With no picture or video of its own the material shows its target.
    EXPECT_EQ(material.GetTexture(), material.GetRenderTargetTexture());
    EXPECT_TRUE(Succeeded(material.BeginRenderTarget()));
    EXPECT_TRUE(Succeeded(material.EndRenderTarget()));

    // Releasing drops the texture but keeps the size and the wish for a target, which is all
    // RestoreRenderTarget needs to make it again after a device reset. Beginning to draw in
    // between has to fail.
    material.ReleaseRenderTarget();
    EXPECT_FALSE(material.renderTargetCreated);
    EXPECT_TRUE(material.renderTargetWanted);
    EXPECT_EQ(material.GetRenderTargetTexture(), nullptr);
    EXPECT_TRUE(Failed(material.BeginRenderTarget()));
    material.RestoreRenderTarget(dxtDevice);
    EXPECT_TRUE(material.renderTargetCreated);
    SurfaceDesc desc;
    material.GetRenderTargetTexture()->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.width, 64u);

    // A material that was never asked for a target must not gain one from a reset.
    Material unwanted(cache.get(), false);
    unwanted.RestoreRenderTarget(dxtDevice);
    EXPECT_FALSE(unwanted.renderTargetCreated);
}

} // namespace
