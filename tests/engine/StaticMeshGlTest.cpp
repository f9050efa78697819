/*
 * Renders one textured crate from generated content through a GL test device and judges the result
 * by its pixels. The content is written to a folder first, then a cache over the same folder
 * resolves the model's name, and the mesh is loaded and drawn between BeginScene and EndScene.
 * Snapshots of the device states before and after the draw show whether it leaves them as it found
 * them. The picture is then read back and saved for a person to look at, and rectangles of it are
 * compared with the background colour by counting pixels.
 */
#include "engine/static/StaticMesh.h"

#include "EngineTestSettings.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "engine/render/Camera.h"
#include "support/FrameStates.h"
#include "support/GlTestDevice.h"
#include "support/TextureFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 120;
constexpr uint32_t kBackground = 0xFF203040u;

// Counts the pixels in the half-open rectangle [x0, x1) by [y0, y1) that are not near the
// background colour, with a tolerance of 8. A result of 0 therefore means untouched background,
// and a result equal to the area means full cover.
int Covered(const GlTestDevice& gl, const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1)
{
    int covered = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!ColorsNear(gl.Pixel(pixels, static_cast<uint32_t>(x), static_cast<uint32_t>(y)), kBackground,
                            8))
                ++covered;
    return covered;
}

TEST(StaticMeshGl, TheSamplePropDrawsWhereItStandsAndNowhereElse)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    EngineTestSettings s;
    s.settings.SetInt(IntSetting::ScreenWidth, static_cast<int>(kWidth));
    s.settings.SetInt(IntSetting::ScreenHeight, static_cast<int>(kHeight));
    content::ContentTree tree(s.folder.Path());
    content::BuildPropContent(tree);
    ASSERT_TRUE(tree.Ok());

    // The cache takes the folder the content was just written to. It outlives the inner block, so
    // the crate is destroyed while the cache it was built with still exists.
    RefManager cache(&s.settings, nullptr, s.folder.Path());
    {
        StaticMesh crate(&cache, &s.settings);
        crate.Load(gl.device, cache.CanonicalName("PROPS/crate.mdl"), "", true, true);
        ASSERT_TRUE(crate.IsLoaded());
        ASSERT_EQ(crate.renderGroups[0].size(), 1u);
        ASSERT_NE(crate.renderGroups[0][0]->material, nullptr);
        ASSERT_TRUE(crate.renderGroups[0][0]->material->hasMainTexture);

        // The crate stands on the ground from (-1, 0, -1) to (1, 2, 1); the camera looks at its
        // middle from the front, a little above, beyond the near plane at 10.
        Camera camera(&s.settings);
        camera.eye = {0.0f, 4.0f, -14.0f};
        camera.target = {0.0f, 1.0f, 0.0f};
        camera.Update();
        ApplyFrameDefaults(gl.device);
        DeviceLight sun;
        sun.type = LightType::Directional;
        sun.direction = Vec3Normalize(Vec3{0.3f, -1.0f, 0.6f});
        sun.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        gl.device->SetLight(0, sun);
        gl.device->LightEnable(0, true);
        gl.device->SetRenderState(RenderState::Ambient, 0xFF606060u);
        // Taken once the defaults, the light and the ambient colour are in place, so that this
        // setup does not count as a difference; the later comparison sees what happened from here
        // on.
        const StateSnapshot before = TakeStates(gl.device);
        gl.device->SetTransform(TransformType::Projection, camera.projection);
        gl.device->BeginScene();
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kBackground, 1.0f, 0);
        crate.RenderWithoutCube(gl.device, camera.view, sun.direction);
        gl.device->EndScene();
        EXPECT_EQ(StateDifferences(before, TakeStates(gl.device)), std::vector<std::string>{});

        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        const std::string picture = TestPicturePath("static_mesh_crate.png");
        std::ofstream(picture, std::ios::binary) << PngFileBytes(MakeImage(
            kWidth, kHeight, false, [&](uint32_t x, uint32_t y) { return gl.Pixel(pixels, x, y); }));
        SCOPED_TRACE("picture: " + picture);

        // The middle of the picture is wood: brown, red above green above blue.
        const int cx = static_cast<int>(kWidth / 2);
        const int cy = static_cast<int>(kHeight / 2);
        // The square is 20 by 20 pixels, so 400 means that not one of them shows background.
        EXPECT_EQ(Covered(gl, pixels, cx - 10, cy - 10, cx + 10, cy + 10), 400);
        const uint32_t middle = gl.Pixel(pixels, static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
        const uint32_t r = (middle >> 16) & 0xFF, g = (middle >> 8) & 0xFF, b = middle & 0xFF;
        EXPECT_GT(r, g) << ColorText(middle);
        EXPECT_GT(g, b) << ColorText(middle);
        EXPECT_GT(r, 40u) << ColorText(middle);
        // The corners and the side strips stay background.
        EXPECT_EQ(Covered(gl, pixels, 0, 0, 20, 20), 0);
        EXPECT_EQ(Covered(gl, pixels, static_cast<int>(kWidth) - 20, 0, static_cast<int>(kWidth), 20), 0);
        EXPECT_EQ(Covered(gl, pixels, 0, 0, 30, static_cast<int>(kHeight)), 0);
        EXPECT_EQ(Covered(gl, pixels, static_cast<int>(kWidth) - 30, 0, static_cast<int>(kWidth),
                          static_cast<int>(kHeight)),
                  0);
    }
}
} // namespace
