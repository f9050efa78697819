// A generated dungeon of the sample content drawn from above on the GL device: the level's frame with the
// water, then the fog around the hero. The pictures are left beside the test program
// (dungeon_from_above.png, dungeon_without_walls.png, dungeon_fog.png, dungeon_map.png,
// dungeon_projected.png) to be looked at.
#include "tests/world/dungeon/GlDrawFixtures.h"

namespace
{
class DungeonMeshGl : public GlDrawTest
{
  protected:
    void SetUp() override
    {
        GlDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        GenerateCaverns();
    }

    enum class Pass
    {
        Nothing,
        Level,
        LevelWithoutWalls,
        LevelWithFog,
        LevelWithShadows,
        Map,
    };

    std::vector<uint32_t> Draw(Pass pass)
    {
        GraphicsDevice* device = gl.device;
        BeginFrame();
        std::vector<std::vector<uint32_t>> walls;
        if (pass == Pass::LevelWithoutWalls)
            for (const auto& column : level->dungeonMesh->patches)
                for (const auto& patch : column)
                {
                    walls.push_back(patch->wallIndexCounts);
                    std::fill(patch->wallIndexCounts.begin(), patch->wallIndexCounts.end(), 0u);
                }
        if (pass == Pass::Map)
        {
            // The map's transform carries the projection; the patch draws set only the view.
            level->dungeonMesh->CollectVisiblePatches(&camera);
            device->SetTransform(TransformType::Projection, MatrixIdentity());
            level->DrawMap(camera.view * camera.projection, nullptr);
        }
        else if (pass == Pass::LevelWithShadows)
            level->Render(centre, &lighting, camera.view, &camera, projector, shadowTarget, shadowTarget);
        else if (pass != Pass::Nothing)
            level->Render(centre, &lighting, camera.view, &camera, MatrixIdentity(), nullptr, nullptr);
        if (pass == Pass::LevelWithFog)
            level->dungeonMesh->RenderFog(device, camera.view);
        size_t k = 0;
        for (const auto& column : level->dungeonMesh->patches)
            for (const auto& patch : column)
                if (k < walls.size())
                    patch->wallIndexCounts = walls[k++];
        return EndFrame();
    }

    // Straight down on the middle of the view from 50 above it, the overhead light's view.
    Matrix projector;
    Material* shadowTarget = nullptr;
};

TEST_F(DungeonMeshGl, FromAboveTheFloorFillsThePictureAndTheWallsShow)
{
    const std::vector<uint32_t> empty = Draw(Pass::Nothing);
    const std::vector<uint32_t> full = Draw(Pass::Level);
    const std::vector<uint32_t> bare = Draw(Pass::LevelWithoutWalls);
    ASSERT_EQ(full.size(), static_cast<size_t>(kWidth * kHeight));
    Keep(full, "dungeon_from_above.png");
    Keep(bare, "dungeon_without_walls.png");
    SCOPED_TRACE("pictures: " + TestPicturePath("dungeon_from_above.png"));

    const int total = static_cast<int>(kWidth * kHeight);
    // The ground covers the view: hardly any of the cleared colour is left.
    EXPECT_LT(Differences(empty, empty), 1);
    EXPECT_GT(Differences(full, empty), total * 9 / 10);
    // The wall pieces stand on the ground: without them a good part of the picture changes.
    EXPECT_GT(Differences(full, bare), total / 20);
    EXPECT_GT(level->dungeonMesh->visiblePatches.size(), 1u);
}

TEST_F(DungeonMeshGl, TheFogDarkensAllButWhatTheHeroSees)
{
    level->RevealAround(level->ArrivalPosition());
    level->RefreshExploredDisplay();
    const std::vector<uint32_t> clear = Draw(Pass::Level);
    const std::vector<uint32_t> fogged = Draw(Pass::LevelWithFog);
    Keep(fogged, "dungeon_fog.png");
    SCOPED_TRACE("picture: " + TestPicturePath("dungeon_fog.png"));
    const int total = static_cast<int>(kWidth * kHeight);
    EXPECT_GT(Differences(clear, fogged), total / 2);
    int dark = 0;
    for (const uint32_t pixel : fogged)
        if (ColorsNear(pixel | 0xFF000000u, 0xFF000000u, 48))
            ++dark;
    EXPECT_GT(dark, total / 2);
    EXPECT_LT(dark, total);
}

TEST_F(DungeonMeshGl, TheMapShowsTheExploredGroundFromItsAtlas)
{
    const Material* map = FromId<Material>(level->dungeonMesh->mapMaterial);
    const Material* fog = FromId<Material>(level->dungeonMesh->fogMaterial);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(fog, nullptr);
    EXPECT_TRUE(map->hasTexture);
    EXPECT_TRUE(fog->hasTexture);
    const std::vector<uint32_t> unexplored = Draw(Pass::Map);
    level->RevealAll();
    const std::vector<uint32_t> explored = Draw(Pass::Map);
    Keep(explored, "dungeon_map.png");
    SCOPED_TRACE("picture: " + TestPicturePath("dungeon_map.png"));
    const std::vector<uint32_t> empty = Draw(Pass::Nothing);
    const int total = static_cast<int>(kWidth * kHeight);
    // Nothing seen draws nothing; the seen floor covers a good part of the view.
    EXPECT_LT(Differences(unexplored, empty), total / 100);
    EXPECT_GT(Differences(explored, empty), total / 4);
}

TEST_F(DungeonMeshGl, TheProjectedPassLaysItsTextureOnTheGroundAndWalls)
{
    hardware.Set(Cap::RenderTargetTextures, true);
    hardware.Set(Cap::ProjectedShadows, true);
    world.settings.SetInt(IntSetting::ShadowDetail, 1);
    world.settings.SetInt(IntSetting::ProjectedShadows, 1);
    const ResourceId light = cache.AddTexture(gl.device, "IMAGES/torchlight.png", "", false, false);
    shadowTarget = FromId<Material>(light);
    ASSERT_TRUE(shadowTarget && shadowTarget->hasTexture);
    projector = MatrixLookAtLH(centre + Vec3{0.0f, 50.0f, 0.0f}, centre, {0.0f, 0.0f, 1.0f});
    const std::vector<uint32_t> plain = Draw(Pass::Level);
    const std::vector<uint32_t> lit = Draw(Pass::LevelWithShadows);
    Keep(lit, "dungeon_projected.png");
    SCOPED_TRACE("picture: " + TestPicturePath("dungeon_projected.png"));
    const int total = static_cast<int>(kWidth * kHeight);
    // The torch picture doubles the middle and darkens toward its black rim.
    EXPECT_GT(Differences(plain, lit), total / 4);
    cache.ReleaseTexture(light);
}
} // namespace
