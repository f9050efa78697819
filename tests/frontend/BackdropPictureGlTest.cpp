// The sample backdrop drawn for real on the GL device at 1024 x 768, as the menus draw it: the off-screen
// passes before the frame, the backdrop inside it. The pictures are left beside the test program
// ("frontend_backdrop.png", "frontend_backdrop_unshaded.png" with shadows off, "frontend_backdrop_bare.png"
// without the hero) to be looked at; the checks find the hero where his mark falls on the screen, right of
// the menu's buttons, and his shadow on the ground at his feet.
#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "engine/render/Camera.h"
#include "support/FrameStates.h"
#include "support/GlTestDevice.h"
#include "support/TextureFixtures.h"
#include "tests/frontend/BackdropFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;

struct Point
{
    int x, y;
};

int Brightness(uint32_t argb)
{
    return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
}

class BackdropPictureGl : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { folder = NewBackdropContentFolder(); }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    // One menu frame of the backdrop, left beside the test as `name`; without `step` nothing moves since the
    // frame before, so two frames differ only in what the test changed.
    std::vector<uint32_t> Frame(FrontEndBackdrop& backdrop, const std::string& name, bool step)
    {
        GraphicsDevice* device = gl.device;
        if (step)
        {
            backdrop.AnimatePreviews(1.0f / 60.0f);
            backdrop.Update(1.0f / 60.0f);
        }
        backdrop.RenderOffscreen(device, true);
        BeginClearedFrame(device, kWidth, kHeight);
        EXPECT_TRUE(backdrop.RenderBackdrop(device, true));
        device->EndScene();
        std::vector<uint32_t> pixels = gl.PresentAndRead();
        EXPECT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        if (pixels.size() == static_cast<size_t>(kWidth * kHeight))
        {
            const Image picture = MakeImage(kWidth, kHeight, false,
                                            [&](uint32_t x, uint32_t y) { return gl.Pixel(pixels, x, y); });
            std::ofstream(TestPicturePath(name), std::ios::binary) << PngFileBytes(picture);
        }
        return pixels;
    }

    // Where a point of the world falls on the screen through the backdrop's camera.
    static Point OnScreen(const Camera& camera, const Vec3& at)
    {
        const Vec3 p = Vec3TransformCoord(at, camera.view * camera.projection);
        return {static_cast<int>((p.x + 1.0f) * 0.5f * kWidth),
                static_cast<int>((1.0f - p.y) * 0.5f * kHeight)};
    }

    // Pixels of the box round the point that are darker in the first frame than in the second.
    int Darker(const std::vector<uint32_t>& first, const std::vector<uint32_t>& second, Point at,
               int halfWidth, int halfHeight) const
    {
        int count = 0;
        for (int y = at.y - halfHeight; y <= at.y + halfHeight; ++y)
            for (int x = at.x - halfWidth; x <= at.x + halfWidth; ++x)
            {
                const auto px = static_cast<uint32_t>(x), py = static_cast<uint32_t>(y);
                if (Brightness(gl.Pixel(first, px, py)) + 24 < Brightness(gl.Pixel(second, px, py)))
                    ++count;
            }
        return count;
    }

    static inline TempFolder* folder = nullptr;
    GlTestDevice gl{kWidth, kHeight};
};

TEST_F(BackdropPictureGl, TheHeroStandsOnHisMarkOverHisShadow)
{
    REQUIRE_GL_DEVICE(gl);
    ASSERT_NE(folder, nullptr);
    BackdropWorld world(folder->Path(), gl.device);
    Settings& settings = world.sample.settings;
    settings.SetInt(IntSetting::ProjectedShadows, 1);
    settings.SetInt(IntSetting::ShadowDetail, 3);
    ApplyFrameDefaults(gl.device);
    world.client->RestoreDeviceObjects(gl.device);
    FrontEndBackdrop& backdrop = world.Enter(gl.device);
    ASSERT_NE(backdrop.HeroPreview(), nullptr);
    // The shadow map is drawn from the silhouettes of the frame before.
    Frame(backdrop, "frontend_backdrop.png", true);
    Frame(backdrop, "frontend_backdrop.png", true);
    const std::vector<uint32_t> shaded = Frame(backdrop, "frontend_backdrop.png", false);
    settings.SetInt(IntSetting::ProjectedShadows, 0);
    const std::vector<uint32_t> unshaded = Frame(backdrop, "frontend_backdrop_unshaded.png", false);
    backdrop.HeroPreview()->SetState(AiStates::kInTown);
    const std::vector<uint32_t> bare = Frame(backdrop, "frontend_backdrop_bare.png", false);
    ASSERT_EQ(shaded.size(), static_cast<size_t>(kWidth * kHeight));
    ASSERT_EQ(unshaded.size(), shaded.size());
    ASSERT_EQ(bare.size(), shaded.size());

    const Camera& camera = backdrop.GetCamera();
    const Vec3 feet = backdrop.HeroStandPoint().position - Vec3{0.0f, 1.5f, 0.0f};
    const Point chest = OnScreen(camera, feet + Vec3{0.0f, 4.0f, 0.0f});
    SCOPED_TRACE(testing::Message() << "chest at " << chest.x << ", " << chest.y);
    EXPECT_GT(chest.x, static_cast<int>(kWidth) / 2);
    EXPECT_GT(Darker(bare, unshaded, chest, 6, 6) + Darker(unshaded, bare, chest, 6, 6), 60);
    // The shadow lies round his feet and nowhere else.
    const Point under = OnScreen(camera, feet);
    SCOPED_TRACE(testing::Message() << "feet at " << under.x << ", " << under.y);
    EXPECT_GT(Darker(shaded, unshaded, under, 60, 25), 40);
    const Point away = OnScreen(camera, feet + Vec3{-8.0f, 0.0f, -4.0f});
    EXPECT_EQ(Darker(shaded, unshaded, away, 60, 25), 0);
}
} // namespace
