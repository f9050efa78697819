// A generated dungeon of the sample content drawn from above on the GL device: the level's frame with the
// water, then the fog around the hero. The pictures are left beside the test program
// (dungeon_from_above.png, dungeon_without_walls.png, dungeon_fog.png, dungeon_map.png,
// dungeon_projected.png, dungeon_fog_laid_ahead_N.png) to be looked at.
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
        // The whole world with its fog pass last, as a frame draws it: without and with the fog laid ahead.
        LevelUnderItsFog,
        LevelFogLaidAhead,
        Map,
    };

    std::vector<uint32_t> Draw(Pass pass)
    {
        GraphicsDevice* device = gl.device;
        BeginFrame();
        std::vector<std::vector<uint32_t>> walls;
        if (pass == Pass::LevelWithoutWalls)
            for (const auto& column : level->geometry.dungeonMesh->patches)
                for (const auto& patch : column)
                {
                    walls.push_back(patch->wallIndexCounts);
                    std::fill(patch->wallIndexCounts.begin(), patch->wallIndexCounts.end(), 0u);
                }
        if (pass == Pass::Map)
        {
            // The map's transform carries the projection; the patch draws set only the view.
            level->geometry.dungeonMesh->CollectVisiblePatches(&camera);
            device->SetTransform(TransformType::Projection, MatrixIdentity());
            level->DrawMap(camera.view * camera.projection, nullptr);
        }
        else if (pass == Pass::LevelWithShadows)
            level->Render(centre, &lighting, camera.view, &camera, projector, shadowTarget, shadowTarget);
        else if (pass == Pass::LevelUnderItsFog || pass == Pass::LevelFogLaidAhead)
        {
            level->Render(centre, &lighting, camera.view, &camera, projector, shadowTarget, shadowTarget,
                          pass == Pass::LevelFogLaidAhead);
            level->DrawMeshOverlay(camera.view);
        }
        else if (pass != Pass::Nothing)
            level->Render(centre, &lighting, camera.view, &camera, MatrixIdentity(), nullptr, nullptr);
        if (pass == Pass::LevelWithFog)
            level->geometry.dungeonMesh->RenderFog(device, camera.view);
        size_t k = 0;
        for (const auto& column : level->geometry.dungeonMesh->patches)
            for (const auto& patch : column)
                if (k < walls.size())
                    patch->wallIndexCounts = walls[k++];
        return EndFrame();
    }

    // A card that projects, the projected shadows on, and the torch picture standing in for the shadow
    // target; the picture's cache id, to give back.
    ResourceId ProjectTheTorchLight()
    {
        hardware.Set(Cap::RenderTargetTextures, true);
        hardware.Set(Cap::ProjectedShadows, true);
        world.settings.SetInt(IntSetting::ShadowDetail, 1);
        world.settings.SetInt(IntSetting::ProjectedShadows, 1);
        const ResourceId light = cache.AddTexture(gl.device, "IMAGES/torchlight.png", "", false, false);
        shadowTarget = FromId<Material>(light);
        return light;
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
    EXPECT_GT(level->geometry.dungeonMesh->visiblePatches.size(), 1u);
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
    const Material* map = FromId<Material>(level->geometry.dungeonMesh->mapMaterial);
    const Material* fog = FromId<Material>(level->geometry.dungeonMesh->fogMaterial);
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
    const ResourceId light = ProjectTheTorchLight();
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
// The fog laid into the depth ahead of the world, and the patches it hides whole left out, change no pixel
// of the frame the fog pass finishes: the hero in the middle of the level and near two of its corners (where
// lines of sight leave the fog's sheet), seen as the game's camera sees him from near and far and from four
// sides, and from above, with the fog dark and part clear around him.
TEST_F(DungeonMeshGl, LayingTheFogAheadChangesNoPixelOfTheFinishedFrame)
{
    const ResourceId light = ProjectTheTorchLight();
    ASSERT_TRUE(shadowTarget && shadowTarget->hasTexture);
    const Maze& maze = *level->geometry.maze;
    // The open cell nearest a corner of the maze, searched along the diagonal inward.
    const auto nearCorner = [&](bool east, bool south)
    {
        for (int32_t d = 1; d < std::min(maze.width, maze.height); ++d)
            for (int32_t k = 0; k <= d; ++k)
            {
                const int32_t x = east ? maze.width - 1 - k : k;
                const int32_t y = south ? maze.height - 1 - (d - k) : d - k;
                if (maze.GetLevel(x, y) == 0)
                    return Vec3{(static_cast<float>(x) + 0.5f) * level->geometry.tileWidth, 0.0f,
                                -(static_cast<float>(y) + 0.5f) * level->geometry.tileWidth};
            }
        return level->ArrivalPosition();
    };
    const struct
    {
        const char* name;
        Vec3 hero;
    } heroes[] = {
        {"in the middle", level->ArrivalPosition()},
        {"near the north-west corner", nearCorner(false, false)},
        {"near the south-east corner", nearCorner(true, true)},
    };
    // The game's follow camera: its offset direction at its zoom, turned about the hero.
    const auto follow = [](float zoom, float degrees)
    {
        const Vec3 offset = Vec3Normalize({0.35f, 0.86f, -0.35f}) * zoom;
        return Vec3TransformNormal(offset, MatrixRotationY(degrees * 0.0174532924f));
    };
    const struct
    {
        const char* name;
        Vec3 eye;
    } cameras[] = {
        {"the first zoom", follow(60.0f, 0.0f)},
        {"nearest, turned a quarter", follow(30.0f, 90.0f)},
        {"farthest, turned half", follow(75.0f, 180.0f)},
        {"first zoom, turned three quarters", follow(60.0f, 270.0f)},
        {"from above", {0.0f, 120.0f, -1.0f}},
    };
    size_t hidden = 0;
    int picture = 0;
    for (const auto& h : heroes)
    {
        SCOPED_TRACE(std::string("hero ") + h.name);
        projector = MatrixLookAtLH(h.hero + Vec3{0.0f, 35.0f, 0.0f}, h.hero, {0.0f, 0.0f, 1.0f});
        level->RevealAround(h.hero);
        level->RefreshDungeonMesh();
        // No fade between the two frames: each draws the same fog.
        level->UpdateDungeonMesh(0.0f);
        for (const auto& c : cameras)
        {
            SCOPED_TRACE(std::string("camera ") + c.name);
            camera.eye = h.hero + c.eye;
            camera.target = h.hero;
            camera.Update();
            const std::vector<uint32_t> plain = Draw(Pass::LevelUnderItsFog);
            const std::vector<uint32_t> laid = Draw(Pass::LevelFogLaidAhead);
            for (const MeshPatch* patch : level->geometry.dungeonMesh->visiblePatches)
                hidden += patch->hiddenByFog ? 1 : 0;
            Keep(laid, "dungeon_fog_laid_ahead_" + std::to_string(picture++) + ".png");
            ASSERT_EQ(plain.size(), laid.size());
            size_t differing = 0;
            for (size_t i = 0; i < plain.size(); ++i)
                differing += plain[i] != laid[i] ? 1 : 0;
            EXPECT_EQ(differing, 0u);
        }
    }
    // Patches were left out whole, or the test would not show that leaving them out changes nothing.
    EXPECT_GT(hidden, 0u);
    cache.ReleaseTexture(light);
}
} // namespace
