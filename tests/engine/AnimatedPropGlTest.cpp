/*
 * Draws a chest model before and after its opening animation and counts pixels to check that the
 * lid really moved. DrawChest sets up the same camera, light and background for both calls and
 * returns the pixels read back, so the pose is what separates the two pictures. Between the draws
 * the test advances the model in small steps and watches for a named key. The device comes first
 * because loading the model needs it.
 */
#include "MorphFixtures.h"
#include "support/FrameStates.h"

#include "app/Material.h"
#include "support/GlTestDevice.h"
#include "support/TextureFixtures.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 120;
constexpr uint32_t kBackground = 0xFF102040u;

// Returns the picture row by row, with pixel (x, y) at index y * kWidth + x; the counting loops
// below rely on that order.
std::vector<uint32_t> DrawChest(GlTestDevice& gl, AnimatedModel& model, const std::string& pictureName)
{
    GraphicsDevice* device = gl.device;
    ApplyFrameDefaults(device);
    device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    device->SetRenderState(RenderState::Ambient, 0xFF505050u);
    DeviceLight sun;
    sun.direction = {0.3f, -0.8f, 0.5f};
    device->SetLight(0, sun);
    device->LightEnable(0, true);
    device->SetTransform(TransformType::Projection,
                         MatrixPerspectiveFovLH(0.9f, float(kWidth) / float(kHeight), 0.1f, 50.0f));
    const Matrix view = MatrixLookAtLH({1.5f, 3.0f, -4.5f}, {0.0f, 0.9f, 0.0f}, {0.0f, 1.0f, 0.0f});
    device->BeginScene();
    device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kBackground, 1.0f, 0);
    model.Render(device, view, Vec3{0.3f, -0.8f, 0.5f}, true);
    device->EndScene();
    std::vector<uint32_t> pixels = gl.PresentAndRead();
    // The PNG is a by-product for viewing: the returned pixels come from the read-back, not from
    // this file.
    std::ofstream(TestPicturePath(pictureName), std::ios::binary) << PngFileBytes(
        MakeImage(kWidth, kHeight, false, [&](uint32_t x, uint32_t y) { return pixels[y * kWidth + x]; }));
    return pixels;
}
} // namespace

TEST(AnimatedPropGl, TheSampleChestOpensBetweenTwoPictures)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    MorphWorld world;
    content::ContentTree tree(world.s.folder.Path());
    content::BuildPropContent(tree);
    ASSERT_TRUE(tree.Ok());

    std::string listPath; // the model's folder's own list
    AnimatedModel* chest = FromId<AnimatedModel>(
        world.cache.CreateAnimatedModel(gl.device, "PROPS/CHEST/chest.ams", "", listPath));
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(chest->GetMesh()->GetGeometry(), nullptr);
    ASSERT_TRUE(chest->HasAnimation("OPEN"));
    ASSERT_NE(chest->GetMesh()->GetMaterialTexture(0), nullptr);
    EXPECT_TRUE(chest->GetMesh()->GetMaterialTexture(0)->hasTexture);

    chest->PlayAnimationByName("OPEN", false, 1.0f);
    // No Update has run since the animation was started, so this picture shows its starting pose.
    const std::vector<uint32_t> closed = DrawChest(gl, *chest, "morph_chest_closed.png");
    bool creaked = false;
    for (int i = 0; i < 24; ++i) // 0.4 s at 20 frames a second: frame 8 of 10
    {
        chest->Update(1.0f / 60.0f);
        // The flag stays set once the key is seen, so the key may turn up after whichever of the
        // 24 updates reaches it.
        for (const std::string& key : chest->firedKeys)
            creaked = creaked || key == "CREAK";
    }
    EXPECT_TRUE(creaked);
    // The steps add up to about frame 8, but rounding can leave the sum just short of a frame
    // boundary, so 7 passes too.
    EXPECT_GE(chest->channels[0].currentFrame, 7);
    const std::vector<uint32_t> open = DrawChest(gl, *chest, "morph_chest_open.png");
    SCOPED_TRACE("pictures: " + TestPicturePath("morph_chest_closed.png") + " and morph_chest_open.png");

    int drawnClosed = 0, drawnOpen = 0, changed = 0;
    for (size_t i = 0; i < closed.size(); ++i)
    {
        drawnClosed += !ColorsNear(closed[i], kBackground, 4);
        drawnOpen += !ColorsNear(open[i], kBackground, 4);
        changed += !ColorsNear(closed[i], open[i], 8);
    }
    // The chest covers a good part of the picture both times, and the lid swinging up and
    // back changes a fair share of it.
    EXPECT_GT(drawnClosed, 2000);
    // The picture has 160 x 120 = 19200 pixels, so 2000 is about a tenth of it.
    EXPECT_GT(drawnOpen, 2000);
    EXPECT_GT(changed, 500);
    // The open lid rises above where the closed chest ends: the top rows gain pixels.
    int topClosed = 0, topOpen = 0;
    for (uint32_t y = 0; y < kHeight / 4; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            topClosed += !ColorsNear(closed[y * kWidth + x], kBackground, 4);
            topOpen += !ColorsNear(open[y * kWidth + x], kBackground, 4);
        }
    EXPECT_GT(topOpen, topClosed + 100);
}
