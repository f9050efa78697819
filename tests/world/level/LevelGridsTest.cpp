#include "world/level/Level.h"

#include "platform/core/Random.h"
#include "tests/world/level/LevelFixtures.h"
#include "world/dungeon/LevelCollision.h"
#include "world/level/VisitedLevel.h"

#include <numeric>

namespace
{
// A flat square of ground from (x0, z0) to (x1, z1) at height y with the surface id, facing up.
CollisionMesh Square(float x0, float z0, float x1, float z1, float y)
{
    CollisionMesh mesh;
    for (const Vec3& p : {Vec3{x0, y, z0}, Vec3{x1, y, z0}, Vec3{x1, y, z1}, Vec3{x0, y, z1}})
        mesh.SetVertex(p, -1);
    mesh.AddTriangle(0, 2, 1, 0, -1);
    mesh.AddTriangle(0, 3, 2, 0, -1);
    return mesh;
}

std::vector<std::string> Bitmap(const Level& level)
{
    std::vector<std::string> rows(level.grids.gridHeight, std::string(level.grids.gridWidth, '.'));
    for (uint32_t x = 0; x < level.grids.gridWidth; ++x)
        for (uint32_t z = 0; z < level.grids.gridHeight; ++z)
            if (level.grids.blockedGrid[static_cast<size_t>(x) * level.grids.gridHeight + z] != 0)
                rows[z][x] = 'X';
    return rows;
}

TEST_F(LevelTest, TheBlockedGridOfAHandSetMaze)
{
    // Cells 2.5 wide hold 2 x 2 tiles of 1.25, one per ground quadrant.
    test_level::Options options;
    options.tileWidth = 2.5f;
    auto level = Dungeon({"...", ".o.", "..."}, options);
    ASSERT_EQ(level->grids.cellsPerTile, 2u);
    ASSERT_EQ(level->grids.gridWidth, 6u);
    // A pillar of the props' surface on tile (0, 4); a step of another surface 3 up on tile (5, 0), inside
    // the floor band, and one 4.5 up on tile (5, 5), above it.
    level->geometry.collision->AddMesh(Square(0.1f, -5.1f, 1.1f, -6.1f, 3.0f), MatrixIdentity(), 1000);
    level->geometry.collision->AddMesh(Square(6.35f, -0.1f, 7.35f, -1.1f, 3.0f), MatrixIdentity(), 7);
    level->geometry.collision->AddMesh(Square(6.35f, -6.35f, 7.35f, -7.35f, 4.5f), MatrixIdentity(), 7);
    test_level::Rebuild(*level);

    // The pit and every floor quadrant at its rim sit at -1 with the ground's surface, so they block.
    EXPECT_EQ(Bitmap(*level), (std::vector<std::string>{"......", //
                                                        ".XXXX.", //
                                                        ".XXXX.", //
                                                        ".XXXX.", //
                                                        "XXXXX.", //
                                                        ".....X"}));
    EXPECT_EQ(std::accumulate(level->grids.occupancyGrid.begin(), level->grids.occupancyGrid.end(), 0u), 0u);
}

TEST_F(LevelTest, ATownTileWithoutGroundIsBlocked)
{
    auto town = Town(6.0f);
    ASSERT_EQ(town->grids.gridWidth, 10u);
    EXPECT_TRUE(Bitmap(*town) == std::vector<std::string>(10, std::string(10, '.')));
    town->geometry.collision = std::make_unique<LevelCollision>();
    town->geometry.collision->CreateMesh();
    test_level::Rebuild(*town);
    EXPECT_TRUE(Bitmap(*town) == std::vector<std::string>(10, std::string(10, 'X')));
}

TEST_F(LevelTest, OccupancyOutsideTheGridAndBelowZero)
{
    // 13 units hold ten whole tiles of 1.2: the grid ends at x = 5.5.
    auto town = Town(6.5f);
    ASSERT_EQ(town->grids.gridWidth, 10u);
    EXPECT_EQ(town->GridOriginX(), -6.5f);
    EXPECT_EQ(town->GridOriginZ(), 6.5f);
    const struct
    {
        const char* name;
        Vec3 point;
        bool inside;
    } cases[] = {
        {"the middle", {0, 0, 0}, true},
        {"left of the box", {-7.0f, 0, 0}, false},
        {"beyond its far z", {0, 0, 7.0f}, false},
        {"past the last whole tile", {5.9f, 0, 0}, false},
        {"not a number", {std::nanf(""), 0, 0}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(town->IsTileFree(c.point), c.inside);
        EXPECT_EQ(town->IsTileOpen(c.point), c.inside);
        town->AddOccupant(c.point);
        EXPECT_EQ(std::accumulate(town->grids.occupancyGrid.begin(), town->grids.occupancyGrid.end(), 0),
                  c.inside ? 1 : 0);
        EXPECT_FALSE(town->IsTileFree(c.point));
        EXPECT_EQ(town->IsTileOpen(c.point), c.inside);
        // Removals have no lower bound: three on one creature leave -2, and the tile still counts as free.
        for (int removal = 0; removal < 3; ++removal)
            town->RemoveOccupant(c.point);
        EXPECT_EQ(std::accumulate(town->grids.occupancyGrid.begin(), town->grids.occupancyGrid.end(), 0),
                  c.inside ? -2 : 0);
        EXPECT_EQ(town->IsTileFree(c.point), c.inside);
        // A creature standing on it brings the count back to -1: the tile still reads free.
        town->AddOccupant(c.point);
        EXPECT_EQ(town->IsTileFree(c.point), c.inside);
        town->ClearOccupancy();
    }
    town->AddOccupant({0, 0, 0});
    town->ClearOccupancy();
    EXPECT_TRUE(town->IsTileFree({0, 0, 0}));
}

TEST_F(LevelTest, RevealingTheExploredMap)
{
    auto level = Dungeon({"#######", "#.....#", "#.....#", "#.....#", "#######"});
    ASSERT_EQ(level->grids.mapWidth, 28u);
    // A wall facing south one unit into the room, as the wall pieces would stand.
    CollisionMesh wall;
    for (const Vec3& p : {Vec3{0, 0, -9}, Vec3{56, 0, -9}, Vec3{56, 20, -9}, Vec3{0, 20, -9}})
        wall.SetVertex(p, -1);
    wall.AddTriangle(0, 1, 2, 3, -1);
    wall.AddTriangle(0, 2, 3, 3, -1);
    level->geometry.collision->AddMesh(wall, MatrixIdentity(), 3);
    level->geometry.collision->BuildTree();
    const Vec3 hero{28.0f, 0.0f, -20.0f};
    level->RevealAround(hero);
    EXPECT_EQ(level->grids.revealChanged, 1);
    EXPECT_EQ(level->grids.lastRevealPosition, (Vec3{14, 0, 10}));
    EXPECT_TRUE(level->IsExplored(14, 10));
    EXPECT_TRUE(level->IsExplored(14, 5)) << "north up to the wall";
    EXPECT_FALSE(level->IsExplored(14, 3)) << "behind the wall";
    EXPECT_TRUE(level->IsExplored(14, 14)) << "south, nine cells away";
    EXPECT_FALSE(level->IsExplored(14, 20)) << "out of reach";
    EXPECT_EQ(level->FogAt(14, 10), 0.0f);
    EXPECT_FALSE(level->IsExplored(0, 0));
    EXPECT_FLOAT_EQ(level->FogAt(0, 0), 1.0f);

    level->grids.exploredMap->Clear();
    level->RevealAround(hero + Vec3{0.5f, 0.0f, 0.0f});
    EXPECT_EQ(level->grids.revealChanged, 0);
    EXPECT_FALSE(level->IsExplored(14, 10)) << "the second reveal from the cell recomputed nothing";

    level->RevealAll();
    EXPECT_EQ(level->grids.exploredMap->cells[0], 1);

    auto town = Town();
    town->RevealAround({0, 0, 0});
    EXPECT_EQ(town->grids.lastRevealPosition, (Vec3{-999, -999, -999}));
    EXPECT_EQ(town->grids.exploredMap->width, 0);
    EXPECT_TRUE(town->IsExplored(3, 4));
    EXPECT_EQ(town->FogAt(3, 4), 0.0f);
}

TEST_F(LevelTest, VisibleCellsAndFog)
{
    auto level = Dungeon({"###", "#.#", "###"});
    ASSERT_EQ(level->grids.mapWidth, 12u);
    level->SetVisibility(11, 3, 1);
    level->SetVisibility(3, 11, 1);
    EXPECT_EQ(std::accumulate(level->grids.visibleCells.begin(), level->grids.visibleCells.end(), 0u), 0u);
    for (const auto& [x, z] : {std::pair{4, 4}, std::pair{5, 4}, std::pair{4, 5}})
        level->SetVisibility(x, z, 1);
    EXPECT_FLOAT_EQ(level->FogAt(4, 4), 1.0f - 3.0f * 0.11111111f);
    EXPECT_FLOAT_EQ(level->FogAt(3, 3), 1.0f - 0.11111111f);
    EXPECT_FLOAT_EQ(level->FogAt(9, 9), 1.0f);

    // A point marks its own cell and the cell whose corner lies nearest.
    level->ClearVisibility();
    level->MarkExplored({2.0f * 3.6f, 0.0f, -2.0f * 2.6f}, 1);
    EXPECT_EQ(level->grids.exploredMap->Get(3, 2), 1);
    EXPECT_EQ(level->grids.exploredMap->Get(4, 3), 1);
    EXPECT_EQ(std::accumulate(level->grids.visibleCells.begin(), level->grids.visibleCells.end(), 0u), 2u);
}

TEST_F(LevelTest, CornerMasksOfTheMap)
{
    // Rock (1) around: row 1 is ". . #" with a pit at (1, 2) and high rock at (2, 2).
    auto level = Dungeon({"####", "#..#", "#.o2", "####"});
    const struct
    {
        const char* name;
        int32_t (Level::*mask)(int32_t, int32_t) const;
        int32_t x, y, expected;
    } cases[] = {
        {"the floor beside along x, toward -x -z", &Level::CornerMask0, 2, 1, 3},
        {"the floor beside along x, toward +x +z", &Level::CornerMask3, 1, 1, 12 + 2},
        {"all four equal", &Level::CornerMask0, 1, 0, 0},
        {"rock of level 2 in the block", &Level::CornerMask3, 2, 1, 0},
        {"outside reads rock", &Level::CornerMask1, 3, 0, 0},
        {"a lone pit", &Level::CornerMask2, 2, 2, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(((*level).*c.mask)(c.x, c.y), c.expected);
    }
}

TEST_F(LevelTest, EntryCellsAndCellKinds)
{
    auto level = Dungeon({"#####", "#.<.#", "#<..#", "#####"});
    EXPECT_EQ(level->EntryPosition(), level->CellCentre(1, 2)) << "columns first";
    EXPECT_EQ(level->CellCentre(1, 2), (Vec3{12, 0, -20}));
    EXPECT_EQ(level->CellKindAt({12, 0, -20}), MazeCellKind::StairUp);
    EXPECT_EQ(level->CellKindAt({-1, 0, -20}), MazeCellKind::Solid);
    EXPECT_EQ(level->CellKindAt({12, 0, 1}), MazeCellKind::Solid);

    // Without stairs up: a free spot drawn from the generator.
    auto plain = Dungeon({"#####", "#...#", "#####"});
    GameSrand(4);
    const Vec3 entry = plain->EntryPosition();
    EXPECT_TRUE(plain->IsTileFree(entry));
    EXPECT_TRUE(plain->IsTileFree(entry + Vec3{plain->grids.cellSize, 0, plain->grids.cellSize}));

    auto town = Town(10.0f);
    EXPECT_EQ(town->EntryPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(town->WaterHeightAt({3, 0, 4}), -5.5f);
}
} // namespace
