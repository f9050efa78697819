// The projected pass told where its texture can darken the frame draws the white-cornered parts only over
// that part of the screen: the sample backdrop with a dark block projected from above onto its ground looks
// the same as when the pass covers the whole screen, and a reach placed beside the block leaves the block
// out (so the pass was really cut). The pictures are left beside the test program.
#include "EngineTestSettings.h"
#include "app/RefManager.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "support/FrameStates.h"
#include "support/GlTestDevice.h"
#include "support/TextureFixtures.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>

namespace
{
constexpr uint32_t kWidth = 256;
constexpr uint32_t kHeight = 192;
constexpr uint32_t kSide = 64;
// The dark texels, and the ground they fall on with the 50-unit projector: 3.125 units each way from the
// middle, and up to a texel further where the filter blends them in.
constexpr uint32_t kDarkFirst = 28;
constexpr uint32_t kDarkEnd = 36;
constexpr float kDarkReach = 4.5f;

class SceneProjectedGl : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        content::ContentTree tree(s.folder.Path());
        content::BuildBackdropContent(tree);
        ASSERT_TRUE(tree.Ok());
        s.settings.SetInt(IntSetting::ScreenWidth, static_cast<int>(kWidth));
        s.settings.SetInt(IntSetting::ScreenHeight, static_cast<int>(kHeight));
    }

    // The backdrop as the menus see it, with the block projected straight down onto its middle.
    std::vector<uint32_t> Draw(GlTestDevice& gl, const std::optional<ProjectedReach>& reach, const char* name)
    {
        RefManager cache(&s.settings, nullptr, s.folder.Path());
        std::vector<uint32_t> pixels;
        DeviceTexture* shade = nullptr;
        EXPECT_EQ(
            gl.device->CreateTexture(kSide, kSide, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &shade),
            kResultOk);
        if (!shade)
            return pixels;
        LockedRect locked;
        shade->LockRect(0, locked, nullptr, 0);
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x)
            {
                const bool dark = x >= kDarkFirst && x < kDarkEnd && y >= kDarkFirst && y < kDarkEnd;
                static_cast<uint32_t*>(locked.bits)[y * locked.pitch / 4 + x] =
                    dark ? 0x00303030u : 0x00FFFFFFu;
            }
        shade->UnlockRect(0);
        {
            Scene scene(&cache, &s.settings);
            scene.Load(gl.device, cache.CanonicalName("TOWN/splash.scn"), "", true, false, true);
            EXPECT_TRUE(scene.IsLoaded());
            Camera camera(&s.settings);
            camera.eye = {-6.0f, 7.0f, -26.0f};
            camera.target = {-5.0f, 4.5f, 2.0f};
            camera.Update();
            const Matrix light = MatrixLookAtLH({0.0f, 35.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});

            ApplyFrameDefaults(gl.device);
            gl.device->SetRenderState(RenderState::Lighting, 0);
            gl.device->SetTransform(TransformType::Projection, camera.projection);
            DeviceViewport viewport;
            gl.device->GetViewport(viewport);
            gl.device->BeginScene();
            gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
            scene.CollectVisibleParts(camera.frustum);
            scene.Draw(gl.device, camera.view, nullptr);
            gl.device->SetRenderState(RenderState::ZBias, 16);
            gl.device->SetTexture(0, shade);
            scene.DrawProjected(gl.device, camera.view, light, nullptr, true, reach ? &*reach : nullptr);
            gl.device->SetRenderState(RenderState::ZBias, 0);
            gl.device->SetTexture(0, nullptr);
            // The cut viewport and projection are the frame's again.
            DeviceViewport after;
            gl.device->GetViewport(after);
            EXPECT_EQ(after.x, viewport.x);
            EXPECT_EQ(after.width, viewport.width);
            EXPECT_EQ(after.height, viewport.height);
            Matrix projection;
            gl.device->GetTransform(TransformType::Projection, projection);
            EXPECT_EQ(std::memcmp(&projection, &camera.projection, sizeof projection), 0);
            gl.device->EndScene();
            pixels = gl.PresentAndRead();
        }
        shade->Release();
        if (pixels.size() == static_cast<size_t>(kWidth * kHeight))
            std::ofstream(TestPicturePath(name), std::ios::binary) << PngFileBytes(MakeImage(
                kWidth, kHeight, false, [&](uint32_t x, uint32_t y) { return gl.Pixel(pixels, x, y); }));
        return pixels;
    }

    static int Different(const GlTestDevice& gl, const std::vector<uint32_t>& a,
                         const std::vector<uint32_t>& b)
    {
        int count = 0;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                if (!ColorsNear(gl.Pixel(a, x, y), gl.Pixel(b, x, y), 1))
                    ++count;
        return count;
    }

    EngineTestSettings s;
};

TEST_F(SceneProjectedGl, CutToItsReachThePassDrawsTheSamePicture)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    // The device's first frame rounds a few levels apart from every later one: it only warms up.
    Draw(gl, std::nullopt, "scene_projected_whole.png");
    const std::vector<uint32_t> whole = Draw(gl, std::nullopt, "scene_projected_whole.png");
    const std::vector<uint32_t> cut =
        Draw(gl, ProjectedReach{{-kDarkReach, -10.0f, -kDarkReach}, {kDarkReach, 200.0f, kDarkReach}},
             "scene_projected_cut.png");
    const std::vector<uint32_t> beside =
        Draw(gl, ProjectedReach{{10.0f, -10.0f, 4.0f}, {11.0f, 200.0f, 5.0f}}, "scene_projected_beside.png");
    ASSERT_EQ(whole.size(), static_cast<size_t>(kWidth * kHeight));
    ASSERT_EQ(cut.size(), whole.size());
    ASSERT_EQ(beside.size(), whole.size());
    EXPECT_EQ(Different(gl, cut, whole), 0);
    // The block lies on a good stretch of the ground in front of the camera.
    EXPECT_GT(Different(gl, beside, whole), static_cast<int>(kWidth * kHeight / 100));
}
} // namespace
