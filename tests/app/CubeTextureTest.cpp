/*
 * Covers the life of a cube texture: loading from one DDS file or six pictures, creating it empty
 * or as a render target, and surviving a device reset. A cube remembers how it was made, so
 * RestoreDeviceObjects can rebuild it after InvalidateDeviceObjects has dropped its device
 * resources. Pixels are read back through ReadTextureLevel and compared with one colour per face.
 */
#include "app/CubeTexture.h"

#include "platform/core/Paths.h"
#include "platform/device/TextureLoader.h"
#include "platform/image/SurfaceCodec.h"
#include "support/TempFolder.h"
#include "support/TextureFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Indexed by face number. Channels are all 0 or 255, so the colours come through DXT1 unchanged
// and can be compared exactly.
const std::vector<uint32_t> kFaceColors = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00,
                                           0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};

class CubeTextureTest : public ::testing::Test
{
  protected:
    void SetUp() override { SetProgramDirectoryForTesting(folder.Path()); }
    // The program directory is set outside the fixture object, so it is put back here before the
    // temporary folder goes away.
    void TearDown() override { SetProgramDirectoryForTesting(""); }
    TempFolder folder;
};

// Returns void because the ASSERT macros leave a function with a plain return. A failed ASSERT
// ends this helper but not the test that called it.
void ExpectFaceColors(DeviceCubeTexture* cube)
{
    ASSERT_NE(cube, nullptr);
    for (uint32_t face = 0; face < 6; ++face)
    {
        Image pixels;
        ASSERT_EQ(ReadTextureLevel(cube, face, 0, pixels), kResultOk);
        // Reads an off-centre texel with x different from y; the faces are flat, so it must match
        // whatever its position.
        EXPECT_EQ(pixels.At(1, 2), kFaceColors[face]) << "face " << face;
    }
}
} // namespace

TEST_F(CubeTextureTest, LoadsEverySixFaceLayoutIntoTheDefaultPool)
{
    TextureTestDevice device;
    for (uint32_t format : {surface::kA8R8G8B8, surface::kX8R8G8B8, surface::kDxt1})
    {
        SCOPED_TRACE(format);
        const std::string name =
            folder.Write("ENV/skyENVMAP.dds", DdsFileBytes(format, 4, 4, kFaceColors, true));
        CubeTexture cube;
        ASSERT_EQ(cube.Load(device.Get(), name), kResultOk);
        EXPECT_TRUE(cube.IsCreated());
        EXPECT_EQ(cube.GetMode(), CubeTexture::kFromFile);
        EXPECT_EQ(cube.GetCubeTexture()->GetPool(), MemoryPool::Default);
        EXPECT_EQ(cube.GetCubeTexture()->GetLevelCount(), 1u);
        // The texture keeps the file's own format, so nothing is converted on the way in,
        // compressed data included.
        EXPECT_EQ(static_cast<uint32_t>(cube.GetCubeTexture()->GetFormat()), format);
        ExpectFaceColors(cube.GetCubeTexture());
    }
}

TEST_F(CubeTextureTest, MissingFileIsRetriedAtEveryRestore)
{
    TextureTestDevice device;
    CubeTexture cube;
    const std::string name = folder.Path() + "ENV/LATER.DDS";
    // The load fails, but the name is kept. The first restore below fails as well because the file
    // still does not exist, and the second finds it.
    EXPECT_EQ(cube.Load(device.Get(), name), kResultFail);
    EXPECT_FALSE(cube.IsCreated());
    cube.RestoreDeviceObjects(device.Get());
    EXPECT_FALSE(cube.IsCreated());

    // Written in lower case while the cube asked for LATER.DDS, so the retry also depends on a
    // lookup that ignores case.
    folder.Write("ENV/later.dds", DdsFileBytes(surface::kA8R8G8B8, 4, 4, kFaceColors, true));
    cube.RestoreDeviceObjects(device.Get());
    EXPECT_TRUE(cube.IsCreated());
    ExpectFaceColors(cube.GetCubeTexture());

    cube.InvalidateDeviceObjects();
    EXPECT_FALSE(cube.IsCreated());
    EXPECT_EQ(cube.GetCubeTexture(), nullptr);
    // Nothing is passed in but the device; the picture comes from the remembered file name.
    cube.RestoreDeviceObjects(device.Get());
    EXPECT_TRUE(cube.IsCreated());
}

TEST_F(CubeTextureTest, FlatPicturesAndBrokenFilesAreNotCubes)
{
    TextureTestDevice device;
    const std::string cubeBytes = DdsFileBytes(surface::kDxt1, 4, 4, kFaceColors, true);
    // In order: a DDS without the cube layout, a valid picture of another file type, and a real
    // cube file cut short by one byte. The last one shows that a partly filled cube is not
    // accepted.
    const std::vector<std::string> files = {
        DdsFileBytes(surface::kA8R8G8B8, 4, 4, kFaceColors, false),
        PngFileBytes(MakeImage(4, 4, false, [](uint32_t, uint32_t) { return 0xFF000000u; })),
        cubeBytes.substr(0, cubeBytes.size() - 1),
    };
    for (const std::string& bytes : files)
    {
        CubeTexture cube;
        EXPECT_EQ(cube.Load(device.Get(), folder.Write("X.DDS", bytes)), kResultFail);
        EXPECT_FALSE(cube.IsCreated());
    }
}

TEST_F(CubeTextureTest, CreatedCubesKeepTheirModeAcrossResets)
{
    TextureTestDevice device;
    CubeTexture empty;
    // No file is involved, so the format is taken from the back buffer, and without the
    // render-target flag there is no renderer.
    ASSERT_EQ(empty.Create(device.Get(), 32, 0), kResultOk);
    EXPECT_EQ(empty.GetMode(), CubeTexture::kEmpty);
    EXPECT_EQ(empty.GetCubeTexture()->GetLevelCount(), 1u);
    SurfaceDesc backBuffer;
    device.Get()->GetBackBufferDesc(backBuffer);
    EXPECT_EQ(empty.GetCubeTexture()->GetFormat(), backBuffer.format);
    EXPECT_EQ(empty.GetRenderer(), nullptr);

    CubeTexture target;
    ASSERT_EQ(target.Create(device.Get(), 16, CubeTexture::kRenderTarget), kResultOk);
    EXPECT_NE(target.GetRenderer(), nullptr);
    EXPECT_TRUE(target.GetCubeTexture()->IsRenderTarget());
    // The renderer goes away with the texture and both must come back. Size 16 and the
    // render-target mode are not given again, so they have to come from the cube itself.
    target.InvalidateDeviceObjects();
    EXPECT_EQ(target.GetRenderer(), nullptr);
    target.RestoreDeviceObjects(device.Get());
    EXPECT_TRUE(target.IsCreated());
    EXPECT_EQ(target.GetSize(), 16u);
    EXPECT_NE(target.GetRenderer(), nullptr);
}

TEST_F(CubeTextureTest, FacesFromSixPicturesOnlyWhereTheSizeMatches)
{
    TextureTestDevice device;
    std::array<std::string, 6> names;
    for (uint32_t face = 0; face < 6; ++face)
    {
        const uint32_t side = face == 5 ? 8 : 4; // the last face has the wrong size
        const uint32_t color = kFaceColors[face];
        names[face] = folder.Write(
            "FACE" + std::to_string(face) + ".PNG",
            PngFileBytes(MakeImage(side, side, false, [color](uint32_t, uint32_t) { return color; })));
    }
    CubeTexture cube;
    // The wrongly sized face 5 does not fail the load: the cube is 4 wide, five faces are filled
    // and the 8 wide picture is left out.
    ASSERT_EQ(cube.LoadFaces(device.Get(), names), kResultOk);
    EXPECT_EQ(cube.GetMode(), CubeTexture::kFromFaces);
    EXPECT_EQ(cube.GetSize(), 4u);
    for (uint32_t face = 0; face < 5; ++face)
    {
        Image pixels;
        ASSERT_EQ(ReadTextureLevel(cube.GetCubeTexture(), face, 0, pixels), kResultOk);
        // The faces went through DXT1; these flat colours survive it exactly.
        EXPECT_EQ(pixels.At(0, 0), kFaceColors[face]);
    }
    Image last;
    ASSERT_EQ(ReadTextureLevel(cube.GetCubeTexture(), 5, 0, last), kResultOk);
    // What the skipped face holds is not fixed, so the check says only that its own picture did
    // not get in.
    EXPECT_NE(last.At(0, 0), kFaceColors[5]);

    cube.InvalidateDeviceObjects();
    cube.RestoreDeviceObjects(device.Get());
    EXPECT_TRUE(cube.IsCreated());

    // A missing first picture is treated differently from one of the wrong size: the whole load
    // fails and no cube is left behind.
    names[0] = folder.Path() + "MISSING.PNG";
    CubeTexture broken;
    EXPECT_EQ(broken.LoadFaces(device.Get(), names), kResultFail);
    EXPECT_FALSE(broken.IsCreated());
}
