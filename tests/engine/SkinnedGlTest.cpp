/*
 * Draws the sample rat through a real GL device, once at rest and once partway through its walk,
 * and compares the two pictures pixel by pixel. The rest picture gives a silhouette, which then
 * tells where changes are expected. The rest pose has to be drawn first, because skinning
 * overwrites the positions in the mesh's vertex buffer. Both pictures are saved, so a failure can
 * be looked at.
 */
#include "engine/skinned/SkinnedModel.h"

#include "app/Material.h"
#include "engine/skinned/SkinnedMesh.h"
#include "support/FrameStates.h"
#include "support/GlTestDevice.h"
#include "support/TextureFixtures.h"
#include "tests/engine/SkinnedFixtures.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace
{
constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 120;
constexpr std::uint32_t kBackground = 0xFF000000u;

void SavePicture(const GlTestDevice& gl, const std::vector<std::uint32_t>& pixels, const std::string& name)
{
    std::ofstream(TestPicturePath(name), std::ios::binary) << PngFileBytes(MakeImage(
        kWidth, kHeight, false, [&](std::uint32_t x, std::uint32_t y) { return gl.Pixel(pixels, x, y); }));
}

// Bounds in pixels with both edges included. It starts inside out, so the first Grow sets all four
// edges; a box that never grew has a negative width and contains nothing near the picture.
struct Box
{
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    void Grow(int x, int y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool Contains(int x, int y, int margin) const
    {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
};
} // namespace

TEST(SkinnedGl, TheSampleRatMidWalkDiffersFromItsRestPoseAroundItsBodyAndHead)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    TempFolder files;
    content::ContentTree tree(files.Path());
    content::BuildMonsterContent(tree);
    ASSERT_TRUE(tree.Ok());
    SetProgramDirectoryForTesting(files.Path());
    HardwareInfo hardware;
    Settings settings(hardware, files.Path(), files.Path());
    {
        // Lives in an inner block so that the cache is gone before the program directory is reset,
        // while the device still exists.
        RefManager cache(&settings, nullptr, files.Path());
        cache.SetEngineResources(&GetEngineLoaders());
        std::string listPath;
        auto* rat =
            FromId<SkinnedModel>(cache.CreateSkinnedModel(gl.device, "MONSTERS/RAT/rat.sms", "", listPath));
        ASSERT_NE(nullptr, rat);
        ASSERT_TRUE(rat->HasAnimation("WALK"));
        ASSERT_NE(nullptr, rat->mesh->GetSkin());
        ASSERT_NE(nullptr, rat->mesh->GetMaterialTexture(0));
        EXPECT_TRUE(rat->mesh->GetMaterialTexture(0)->hasTexture);

        // From the rat's right side: its nose (+z) points to the right of the picture.
        const Matrix view = MatrixLookAtLH({3, 0.5f, 0.27f}, {0, 0.45f, 0.27f}, {0, 1, 0});
        const Matrix projection = MatrixPerspectiveFovLH(0.8f, float(kWidth) / float(kHeight), 0.1f, 50.0f);
        const auto draw = [&](bool skin)
        {
            // The snapshot is taken after the defaults are set, so the comparison at the end shows
            // what Render left changed.
            ApplyFrameDefaults(gl.device);
            const StateSnapshot before = TakeStates(gl.device);
            gl.device->SetTransform(TransformType::Projection, projection);
            gl.device->BeginScene();
            gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kBackground, 1.0f, 0);
            gl.device->SetRenderState(RenderState::Ambient, 0xFFFFFFFFu);
            rat->Render(gl.device, view, {0, -1, 0}, skin);
            // Undoes the lambda's own ambient setting, which would otherwise show up as a
            // difference left by Render.
            gl.device->SetRenderState(RenderState::Ambient, 0);
            gl.device->EndScene();
            EXPECT_EQ(StateDifferences(before, TakeStates(gl.device)), std::vector<std::string>{});
            return gl.PresentAndRead();
        };

        // Nothing has skinned the buffer yet: it holds the rest pose.
        const std::vector<std::uint32_t> rest = draw(false);
        // Playing and updating only set the pose. The vertices move in the next draw, which passes
        // true for skin.
        rat->PlayAnimationByName("WALK", true, 1.0f);
        rat->Update(0.11f); // frame 3.3 of 12: the body near the top of its bob, the head nodded
        const std::vector<std::uint32_t> walk = draw(true);
        ASSERT_EQ(rest.size(), static_cast<std::size_t>(kWidth * kHeight));
        SavePicture(gl, rest, "skinned_rat_rest.png");
        SavePicture(gl, walk, "skinned_rat_walk.png");
        SCOPED_TRACE("pictures: " + TestPicturePath("skinned_rat_*.png"));

        Box silhouette;
        // Uses the rest picture alone, so a walk pose that strays cannot widen the area it is
        // checked against.
        for (int y = 0; y < int(kHeight); ++y)
            for (int x = 0; x < int(kWidth); ++x)
                if (!ColorsNear(gl.Pixel(rest, x, y), kBackground, 4))
                    silhouette.Grow(x, y);
        // About 47 pixels a unit: the rat is some 90 pixels long and 30 high.
        ASSERT_GT(silhouette.x1 - silhouette.x0, 70);
        ASSERT_GT(silhouette.y1 - silhouette.y0, 20);

        int changed = 0;
        int changedOutside = 0;
        int changedAtHead = 0;
        // The last quarter of the silhouette on the nose side. With x0 = 30 and x1 = 120 it starts
        // at 120 - 90 / 4 = 98.
        const int headStart = silhouette.x1 - (silhouette.x1 - silhouette.x0) / 4;
        for (int y = 0; y < int(kHeight); ++y)
            for (int x = 0; x < int(kWidth); ++x)
            {
                // A coarser tolerance than the silhouette's 4, so slight differences in shading do
                // not count as movement.
                if (ColorsNear(gl.Pixel(rest, x, y), gl.Pixel(walk, x, y), 24))
                    continue;
                ++changed;
                // Six pixels are about 0.13 units at this scale, room for the bob and the nod. A
                // vertex skinned by a wrong matrix would tend to land beyond it.
                if (!silhouette.Contains(x, y, 6))
                    ++changedOutside;
                if (x >= headStart)
                    ++changedAtHead;
            }
        EXPECT_GT(changed, 100);
        EXPECT_EQ(0, changedOutside);
        // Asked for separately, since the body's bob alone could supply the 100 changed pixels.
        EXPECT_GT(changedAtHead, 20);
    }
    SetProgramDirectoryForTesting("");
}
