// The levels the game makes from its sample content: every style of the manifest at the first depths, and
// the town, generated the way a level entry generates them.
#include "data/Item.h"
#include "data/TemplateManifest.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/scene/BoundingBox.h"
#include "platform/core/Random.h"
#include "tests/support/NullDevice.h"
#include "tests/support/SampleLevel.h"
#include "tests/support/TempFolder.h"
#include "tools/content/Modules.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/dungeon/DungeonProp.h"
#include "world/dungeon/LevelCollision.h"
#include "world/level/Level.h"
#include "world/level/VisitedLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
class SampleLevelTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        folder = new TempFolder();
        content::ContentTree tree(folder->Path());
        // What a level loads, and nothing of the creatures, the font or the menus.
        for (const content::ContentModule module :
             {content::BuildPropContent, content::BuildTownContent, content::BuildSoundContent,
              content::BuildParticleContent, content::BuildParticlePictureContent, content::BuildTextContent,
              content::BuildLevelStyleContent, content::BuildLevelArtContent})
            module(tree);
        ASSERT_TRUE(tree.Ok());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override { sample = std::make_unique<SampleLevelServices>(folder->Path(), device); }
    void TearDown() override
    {
        sample.reset();
        device->Release();
    }

    std::unique_ptr<Level> Make(const std::string& style, int32_t seed, int32_t depth)
    {
        return sample->Generate(style, seed, depth);
    }

    // The tile whose probe lies nearest a collideable prop's centre is blocked (the town's probes stand at
    // the tiles' far corners).
    static void ExpectPropsBlock(const Level& level)
    {
        const float size = level.cellSize;
        const float shift = level.townCollision ? size * 0.5f : 0.0f;
        for (const auto& prop : level.props)
        {
            if (!prop->inCollisionWorld)
                continue;
            const float tx = std::floor((prop->position.x - level.GridOriginX() - shift) / size);
            const float tz = std::floor(-(prop->position.z - level.GridOriginZ() + shift) / size);
            ASSERT_GE(tx, 0.0f);
            ASSERT_GE(tz, 0.0f);
            const size_t tile = static_cast<size_t>(tx) * level.gridHeight + static_cast<size_t>(tz);
            ASSERT_LT(tile, level.blockedGrid.size());
            EXPECT_NE(level.blockedGrid[tile], 0) << prop->position.x << ", " << prop->position.z;
        }
    }

    static TempFolder* folder;
    NullDevice* device = NullDevice::CreateStandalone();
    std::unique_ptr<SampleLevelServices> sample;
};
TempFolder* SampleLevelTest::folder = nullptr;

TEST_F(SampleLevelTest, EveryStyleGeneratesItsFirstFiveDepthsWithAFreeStartAndBlockingProps)
{
    const TemplateManifest manifest(folder->Path() + "TEMPLATES/manifest.dat");
    ASSERT_GT(manifest.Count(), 0);
    for (const std::string& style : manifest.Entries())
        for (int32_t depth = 1; depth <= 5; ++depth)
        {
            SCOPED_TRACE(style + " at depth " + std::to_string(depth));
            std::unique_ptr<Level> level = Make(style, 11, depth);
            ASSERT_NE(level->maze, nullptr);
            ASSERT_NE(level->dungeonMesh, nullptr);
            EXPECT_GT(level->dungeonMesh->PatchColumns(), 0);
            EXPECT_EQ(level->gridWidth, static_cast<uint32_t>(level->maze->width) * level->cellsPerTile);
            EXPECT_EQ(level->exploredMap->width, level->maze->width * 4);
            EXPECT_FALSE(level->props.empty());
            // Where the hero comes down, and up, moved to a free spot as the level entry moves him.
            EXPECT_TRUE(level->IsTileFree(level->FindFreePositionNear(level->EntryPosition(), 12.0f)));
            EXPECT_TRUE(level->IsTileFree(level->FindFreePositionNear(level->ArrivalPosition(), 12.0f)));
            ExpectPropsBlock(*level);
        }
}

TEST_F(SampleLevelTest, TheSameSeedAndDepthGiveTheSameWallsPropsAndCollision)
{
    const TemplateManifest manifest(folder->Path() + "TEMPLATES/manifest.dat");
    ASSERT_GT(manifest.Count(), 0);
    const std::string& style = manifest.Entries().back();
    std::unique_ptr<Level> first = Make(style, 23, 3);
    // The maze seeds the generator itself, so a generator left anywhere gives the same walls.
    GameSrand(99);
    auto second = std::make_unique<Level>(sample->services, 1, folder->Path() + style);
    second->Generate(nullptr, 23, 3);
    const CollisionMesh& a = *first->collision->mesh;
    const CollisionMesh& b = *second->collision->mesh;
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    ASSERT_EQ(a.GetTriangleCount(), b.GetTriangleCount());
    for (size_t v = 0; v < a.GetVertexCount(); ++v)
        ASSERT_EQ(a.GetVertex(v), b.GetVertex(v)) << v;
    ASSERT_EQ(first->props.size(), second->props.size());
    for (size_t p = 0; p < first->props.size(); ++p)
        EXPECT_EQ(first->props[p]->position, second->props[p]->position) << p;
    size_t wallVertices = 0;
    for (int32_t i = 0; i < first->dungeonMesh->PatchColumns(); ++i)
        for (int32_t j = 0; j < first->dungeonMesh->PatchRows(); ++j)
        {
            EXPECT_EQ(first->dungeonMesh->Patch(i, j)->wallVertexCount,
                      second->dungeonMesh->Patch(i, j)->wallVertexCount);
            wallVertices += first->dungeonMesh->Patch(i, j)->wallVertexCount;
        }
    EXPECT_GT(wallVertices, 0u);
}

TEST_F(SampleLevelTest, TheTownGeneratesFromItsSceneWithItsMarkersAndAFreeStart)
{
    const TemplateManifest manifest(folder->Path() + "TEMPLATES/manifest.dat");
    ASSERT_GT(manifest.Count(), 0);
    std::unique_ptr<Level> level = Make(manifest.Entries()[0], 11, 0);
    ASSERT_NE(level->townCollision, nullptr);
    EXPECT_EQ(level->exploredMap->width, 0);
    EXPECT_EQ(level->exploredMap->height, 0);
    EXPECT_GT(level->gridWidth, 0u);
    EXPECT_TRUE(level->IsTileFree(level->startPosition));
    EXPECT_TRUE(level->IsTileFree(level->FindFreePositionNear(level->ArrivalPosition(), 12.0f)));
    // The crate, its twin and the chest; the crates collide.
    ASSERT_EQ(level->props.size(), 3u);
    int colliding = 0;
    for (const auto& prop : level->props)
        colliding += prop->inCollisionWorld ? 1 : 0;
    EXPECT_EQ(colliding, 2);
    ExpectPropsBlock(*level);
    int entrances = 0, holes = 0;
    for (auto* node = level->items.Head(); node; node = node->next)
    {
        entrances += node->element->fullName == "Descend Into Dungeon" ? 1 : 0;
        holes += node->element->fullName == "Go Fishing!" ? 1 : 0;
    }
    EXPECT_EQ(entrances, 1);
    EXPECT_EQ(holes, 1);
    EXPECT_FALSE(level->spellInstances.IsEmpty());
    EXPECT_EQ(level->spellInstances.Head()->next, nullptr);
    EXPECT_EQ(level->emitterTypes, std::vector<int32_t>{1});
    int waterLoads = 0;
    for (const FakeSoundLibrary::Call& call : sample->sound.Calls())
        waterLoads += call.name == "LoadSample" && call.path.ends_with("water.wav") ? 1 : 0;
    EXPECT_EQ(waterLoads, 1);
}
} // namespace
