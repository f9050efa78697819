// The sample town drawn for real on the GL device, from the first point of its camera path,
// against a small reference picture kept with the fixtures. When the drawing changes on
// purpose, regenerate the reference with (one line)
//     SCENE_REFERENCE_UPDATE=1 xvfb-run -a -s "-screen 0 1280x1024x24"
//     build/dev/tests/engine_tests --gtest_filter='SceneGl.*'
// and look at the new tests/fixtures/engine/scene_town.png before committing it.
#include "EngineTestSettings.h"
#include "app/RefManager.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "support/FrameStates.h"
#include "support/GlTestDevice.h"
#include "support/TextureFixtures.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace
{
constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 120;
constexpr uint32_t kSky = 0xFF203040u;
const char* const kReference = TEST_FIXTURE_DIR "/engine/scene_town.png";

Image ToImage(const GlTestDevice& gl, const std::vector<uint32_t>& pixels)
{
    return MakeImage(kWidth, kHeight, false, [&](uint32_t x, uint32_t y) { return gl.Pixel(pixels, x, y); });
}

// Pixels whose channels differ from the reference's by more than a rounding step of the
// software rasteriser.
int DifferentPixels(const Image& a, const Image& b)
{
    int different = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (!ColorsNear(a.At(x, y), b.At(x, y), 12))
                ++different;
    return different;
}

class SceneGl : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        content::ContentTree tree(s.folder.Path());
        content::BuildTownContent(tree);
        ASSERT_TRUE(tree.Ok());
        s.settings.SetInt(IntSetting::ScreenWidth, static_cast<int>(kWidth));
        s.settings.SetInt(IntSetting::ScreenHeight, static_cast<int>(kHeight));
    }

    // Draws the town from its camera path's first point, looking at the square's centre.
    std::vector<uint32_t> DrawTown(GlTestDevice& gl, bool drawOpaque)
    {
        RefManager cache(&s.settings, nullptr, s.folder.Path());
        std::vector<uint32_t> pixels;
        {
            Scene scene(&cache, &s.settings);
            scene.Load(gl.device, cache.CanonicalName("TOWN/town.scn"), "", true, false, true);
            EXPECT_TRUE(scene.IsLoaded());
            EXPECT_FALSE(scene.paths.empty());
            if (scene.paths.empty())
                return pixels;
            const Path& path = *scene.GetPath(0);
            Vec3 first;
            path.PointAt(first, 0);
            Camera camera(&s.settings);
            camera.eye = first;
            camera.target = {0.0f, 0.0f, 0.0f};
            camera.Update();

            ApplyFrameDefaults(gl.device);
            gl.device->SetRenderState(RenderState::Lighting, 0);
            gl.device->SetTransform(TransformType::Projection, camera.projection);
            const StateSnapshot before = TakeStates(gl.device);
            gl.device->BeginScene();
            gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kSky, 1.0f, 0);
            scene.CollectVisibleParts(camera.frustum);
            scene.drawOpaque = drawOpaque;
            scene.Draw(gl.device, camera.view, nullptr);
            gl.device->EndScene();
            // Every texture stage the pass touched is back where the frame keeps it.
            EXPECT_EQ(StateDifferences(before, TakeStates(gl.device)), std::vector<std::string>{});
            pixels = gl.PresentAndRead();
        }
        return pixels;
    }

    EngineTestSettings s;
};

TEST_F(SceneGl, TownFromItsCameraPathMatchesTheReferencePicture)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    const std::vector<uint32_t> pixels = DrawTown(gl, true);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    const Image picture = ToImage(gl, pixels);
    const std::string beside = TestPicturePath("scene_town.png");
    std::ofstream(beside, std::ios::binary) << PngFileBytes(picture);
    SCOPED_TRACE("picture: " + beside);
    if (std::getenv("SCENE_REFERENCE_UPDATE"))
        std::ofstream(kReference, std::ios::binary) << PngFileBytes(picture);

    const std::string bytes = ReadFileBytes(kReference);
    Image reference;
    ASSERT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reference))
        << "no reference picture at " << kReference << "; see the top of this file";
    ASSERT_EQ(reference.width, kWidth);
    ASSERT_EQ(reference.height, kHeight);
    // A few edge pixels may round the other way on another rasteriser.
    EXPECT_LE(DifferentPixels(picture, reference), static_cast<int>(kWidth * kHeight / 100));

    // The picture shows the town, not the sky alone: ground and houses fill its lower half.
    int sky = 0;
    for (uint32_t y = kHeight / 2; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (ColorsNear(picture.At(x, y), kSky, 4))
                ++sky;
    EXPECT_LT(sky, static_cast<int>(kWidth * kHeight / 20));
}

TEST_F(SceneGl, TownWithoutItsOpaquePassDiffersFromTheReference)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    const std::vector<uint32_t> pixels = DrawTown(gl, false);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    const std::string bytes = ReadFileBytes(kReference);
    Image reference;
    ASSERT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reference));
    EXPECT_GT(DifferentPixels(ToImage(gl, pixels), reference), static_cast<int>(kWidth * kHeight / 4));
}
} // namespace
