/*
 * Writes the generated text and level-style content into a temporary folder and takes each style
 * listed in its manifest through loading, validation and maze building. The files a style names
 * are looked up in the content tree's list of written names, while wall and ground materials are
 * checked as loaded. A style lives for one turn of the loop, so it is gone before the cache it was
 * made with is cleared.
 */
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "data/TemplateManifest.h"
#include "engine/mesh/CollisionMesh.h"
#include "platform/core/Paths.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/TempFolder.h"
#include "tools/content/Modules.h"
#include "world/maze/Maze.h"
#include "world/style/LevelStyle.h"
#include "world/style/TileModel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class LevelStyleContentTest : public ::testing::Test
{
  protected:
    // The members already hold the folder's path here; the content must be written before the test
    // opens the manifest.
    void SetUp() override
    {
        content::BuildTextContent(tree);
        content::BuildLevelStyleContent(tree);
        SetProgramDirectoryForTesting(dir.Path());
        device = RecordingDevice::CreateStandalone();
    }
    // The cache is emptied while the device still exists, and the device is released after it.
    void TearDown() override
    {
        cache.ClearAll();
        device->Release();
        SetProgramDirectoryForTesting("");
    }
    // Compares the whole name, so a path in a style must match the written one to the letter.
    bool Written(const std::string& name) const
    {
        return std::find(tree.Names().begin(), tree.Names().end(), name) != tree.Names().end();
    }

    TempFolder dir;
    content::ContentTree tree{dir.Path()};
    HardwareInfo hardware;
    Settings settings{hardware, dir.Path(), dir.Path()};
    RefManager cache{&settings, nullptr, dir.Path()};
    RecordingDevice* device = nullptr;
};

TEST_F(LevelStyleContentTest, EveryStyleOfTheManifestLoadsWholeAndCanDressALevel)
{
    ASSERT_TRUE(tree.Ok());
    const TemplateManifest manifest(dir.Path() + "TEMPLATES/manifest.dat");
    // A new style changes this count and, if it has water, the one at the end.
    ASSERT_EQ(manifest.Count(), 4);
    int wetStyles = 0;
    for (const std::string& entry : manifest.Entries())
    {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(Written(entry));
        testing::internal::CaptureStderr();
        // Anything printed to stderr while loading fails the test, even when the style comes out
        // usable.
        auto style = std::make_unique<LevelStyle>(device, &cache, dir.Path() + entry);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(style->Validate(), std::vector<std::string>{});

        for (int32_t set = 0; set < style->WallSetCount(); ++set)
        {
            ASSERT_NE(style->wallTextures[static_cast<size_t>(set)], nullptr);
            EXPECT_TRUE(style->wallTextures[static_cast<size_t>(set)]->hasTexture);
            EXPECT_LT(style->WallTileLevel(set), style->GroundTileCount());
            // Validate asks for these same piece kinds; 24 is SEVERTICAL.
            for (int32_t kind = 5; kind <= 24; ++kind)
            {
                const TileModel* model = style->GetWallModel(set, kind, 0);
                ASSERT_NE(model, nullptr);
                EXPECT_FALSE(model->positions.empty()) << kWallPieceKindNames[kind];
                ASSERT_NE(model->collision, nullptr);
                EXPECT_GT(model->collision->GetTriangleCount(), 0u);
                EXPECT_LE(model->boundsMax.y, style->tileHeight);
            }
        }
        for (const Material* ground : style->groundMaterials)
        {
            ASSERT_NE(ground, nullptr);
            EXPECT_TRUE(ground->hasTexture);
        }
        for (const auto& prop : style->props)
        {
            EXPECT_TRUE(Written(prop->model)) << prop->model;
            if (prop->hasLight)
            {
                EXPECT_TRUE(Written(prop->lightName)) << prop->lightName;
            }
        }
        if (style->hasWater)
        {
            ++wetStyles;
            for (const std::string& picture : style->waterTextures)
                EXPECT_TRUE(Written(picture)) << picture;
            EXPECT_TRUE(Written(style->waterSound));
        }

        for (int32_t seed = 1; seed <= 10; ++seed)
        {
            const Maze maze(*style, seed, 3);
            int32_t stairs = 0;
            // The || counts a prop once even if it carried both flags, so two means two separate
            // stairs.
            for (const auto& p : maze.props)
                stairs += p->propTemplate->stairsUp || p->propTemplate->stairsDown;
            EXPECT_EQ(stairs, 2) << "seed " << seed;
        }
    }
    EXPECT_EQ(wetStyles, 2);
}
} // namespace
