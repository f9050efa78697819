/*
 * Checks how a character is set into a level: the points and box derived from its centre, the drop
 * onto the floor, the block of tiles it holds, and the path grid that reads those tiles.
 * LinkToLevel adds a block to the level's occupancy counts and UnlinkFromLevel takes the same
 * block away, with a master bringing his minions along unless they collide on their own. The path
 * finder looks at the same grids, so tiles taken later count in its next search.
 */
#include "characters/PathGrid.h"
#include "tests/characters/MovementFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST_F(MovementTest, SetPositionPutsTheFeetAndTheBoxUnderTheCentre)
{
    Character& c = Add(0.0f, 0.0f);
    c.SetPosition({3.0f, 4.0f, -5.0f});
    EXPECT_EQ((Vec3{3.0f, 4.0f, -5.0f}), c.placement.pathAnchor);
    // The feet are one radius, 1.5, below the centre: 4 - 1.5 = 2.5. The box starts there, reaches
    // 8 up to 10.5 and extends 2 to each side.
    EXPECT_EQ((Vec3{3.0f, 2.5f, -5.0f}), c.placement.groundPoint);
    EXPECT_EQ((Vec3{1.0f, 2.5f, -7.0f}), c.placement.boxMin);
    EXPECT_EQ((Vec3{5.0f, 10.5f, -3.0f}), c.placement.boxMax);
}

TEST_F(MovementTest, PlaceAtDropsOntoTheFloorOrFallsBackToItsHeight)
{
    Town();
    Character& c = Add(0.0f, 0.0f);
    c.SetPosition({2.0f, 30.0f, -3.0f});
    c.PlaceAt(*level);
    EXPECT_EQ((Vec3{2.0f, 1.5f, -3.0f}), c.placement.position);
    EXPECT_EQ((Vec3{2.0f, 0.0f, -3.0f}), c.placement.groundPoint);
    EXPECT_TRUE(c.placement.physicsFlag);

    // Off the ground both rays miss: the second one a little aside, where the character then stays.
    c.SetPosition({30.0f, 30.0f, 30.0f});
    c.PlaceAt(*level);
    EXPECT_FLOAT_EQ(30.1f, c.placement.position.x);
    EXPECT_FLOAT_EQ(30.15f, c.placement.position.z);
    // Without a floor hit the height comes from FloorHeightAt at the shifted spot, plus the
    // radius. The flag stays false because the body has not been set down on anything.
    EXPECT_FLOAT_EQ(level->FloorHeightAt(30.1f, 30.15f) + 1.5f, c.placement.position.y);
    EXPECT_FALSE(c.placement.physicsFlag);
    EXPECT_FLOAT_EQ(c.placement.position.y - 1.5f, c.placement.boxMin.y);
}

TEST_F(MovementTest, LinkingHoldsTwentyFiveTilesOnAndBetweenTileCentres)
{
    Town();
    const float size = level->grids.cellSize;
    // The tile centre of (10, 10), the corner it shares with (11, 11), and a point on an edge.
    for (const Vec3& at : {Vec3{0.6f, 0.0f, -0.6f}, Vec3{1.2f, 0.0f, -1.2f}, Vec3{-3.6f, 0.0f, 0.2f}})
    {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.z);
        Character& c = Add(at.x, at.z);
        c.LinkToLevel(*level);
        EXPECT_TRUE(c.placement.linked);
        const auto tiles = Occupied();
        ASSERT_EQ(25u, tiles.size());
        // The bounds start beyond the range of the tiles, so the first tile replaces them.
        int32_t minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        for (const auto& tile : tiles)
        {
            EXPECT_EQ(1, tile[2]);
            minX = std::min(minX, tile[0]);
            maxX = std::max(maxX, tile[0]);
            minY = std::min(minY, tile[1]);
            maxY = std::max(maxY, tile[1]);
        }
        // Twenty-five different tiles within a span of five by five leave no gap, so the block is
        // a full square.
        EXPECT_EQ(4, maxX - minX);
        EXPECT_EQ(4, maxY - minY);
        EXPECT_FALSE(level->IsTileFree(c.placement.position));
        EXPECT_FALSE(level->IsTileFree(c.placement.position + Vec3{2.0f * size, 0.0f, 2.0f * size}));

        // Linking twice counts once; the block goes from where it was taken, even after a move.
        c.LinkToLevel(*level);
        EXPECT_EQ(25u, Occupied().size());
        // Half a tile is enough to change which tiles a block around the new centre would cover.
        // Working them out again from here could leave counted tiles behind, so unlinking has to
        // use those recorded when linking.
        c.SetPosition(c.placement.position + Vec3{0.5f * size, 0.0f, 0.0f});
        c.UnlinkFromLevel(*level);
        EXPECT_FALSE(c.placement.linked);
        EXPECT_TRUE(Occupied().empty());
        // A second unlink must change nothing, or the counts would drop below what others hold.
        c.UnlinkFromLevel(*level);
        EXPECT_TRUE(Occupied().empty());
    }
}

TEST_F(MovementTest, DyingCharactersNeverLink)
{
    Town();
    for (const int32_t state : {AiStates::kDying, AiStates::kDead})
    {
        Character& c = Add(0.0f, 0.0f);
        c.ai.aiState = state;
        c.LinkToLevel(*level);
        EXPECT_FALSE(c.placement.linked);
        EXPECT_TRUE(Occupied().empty());
    }
}

TEST_F(MovementTest, MinionsLeaveAndComeBackWithTheirMaster)
{
    // The larger ground lets the minions stand 8 apart, so no two blocks share a tile and the
    // number of occupied tiles is 25 for each linked character.
    Town(40.0f);
    Character& master = Add(0.0f, 0.0f);
    std::vector<Character*> minions;
    for (int32_t i = 0; i < 12; ++i)
    {
        Character& minion = Add(-30.0f + 8.0f * static_cast<float>(i % 6), i < 6 ? -20.0f : 20.0f);
        minion.party.master = &master;
        master.party.minions.push_back(&minion);
        minions.push_back(&minion);
        // The last one stands apart from the grid when its master leaves, and stays out.
        if (i != 11)
            minion.LinkToLevel(*level);
    }
    master.LinkToLevel(*level);
    // Twelve blocks: the master and the eleven linked minions.
    ASSERT_EQ(12u * 25u, Occupied().size());

    master.UnlinkFromLevel(*level);
    EXPECT_TRUE(Occupied().empty());
    for (const Character* minion : minions)
        EXPECT_FALSE(minion->placement.linked);

    // The master brings back those who left with him. The twelfth minion was not linked at that
    // time, so he stays out.
    master.LinkToLevel(*level);
    EXPECT_EQ(12u * 25u, Occupied().size());
    for (size_t i = 0; i < minions.size(); ++i)
        EXPECT_EQ(i != 11, minions[i]->placement.linked) << i;

    master.UnlinkFromLevel(*level);
    // Set while nobody is linked. From here the master links alone, 25 tiles, and the minions link
    // for themselves, the twelfth included. When the master leaves, the twelve blocks that remain
    // are all minions'.
    master.placement.minionsCollide = true;
    master.LinkToLevel(*level);
    EXPECT_EQ(25u, Occupied().size());
    for (Character* minion : minions)
        minion->LinkToLevel(*level);
    master.UnlinkFromLevel(*level);
    EXPECT_EQ(12u * 25u, Occupied().size());
    for (const Character* minion : minions)
        EXPECT_TRUE(minion->placement.linked);
}

TEST_F(MovementTest, PathFinderReadsTheLevelsGridsAsTheyAre)
{
    Dungeon({"######", "######", "##..##", "##..##", "######", "######"});
    Character& c = Add(20.0f, -20.0f);
    // Movement, node limit and anchor are given stale values first, to show that CreatePathGrid
    // ends the walk, moves the anchor to the position and sets the limit back to 150.
    c.placement.moving = true;
    c.placement.pathGrid->nodeLimit = 800;
    c.SetPosition({21.0f, 1.5f, -21.0f});
    c.placement.pathAnchor = {};
    c.CreatePathGrid(*level);

    const PathGrid& grid = *c.placement.pathGrid;
    EXPECT_FALSE(c.placement.moving);
    EXPECT_EQ(c.placement.position, c.placement.pathAnchor);
    EXPECT_EQ(150, grid.nodeLimit);
    EXPECT_EQ(level->grids.gridWidth, grid.width);
    EXPECT_EQ(level->grids.gridHeight, grid.height);
    EXPECT_EQ(level->grids.cellSize, grid.cellSize);
    for (uint32_t x = 0; x < level->grids.gridWidth; ++x)
        for (uint32_t y = 0; y < level->grids.gridHeight; ++y)
        {
            // Columns run toward +x and rows toward -z, and the half puts the point in the middle
            // of the tile. Tile (2, 3) lies at 2.5 and -3.5 cell sizes.
            const Vec3 centre{(static_cast<float>(x) + 0.5f) * level->grids.cellSize, 0.0f,
                              -(static_cast<float>(y) + 0.5f) * level->grids.cellSize};
            ASSERT_EQ(level->IsTileFree(centre),
                      grid.IsCellFree(static_cast<int32_t>(x), static_cast<int32_t>(y)))
                << x << ", " << y;
        }

    const Vec3 goal{26.0f, 0.0f, -26.0f};
    EXPECT_TRUE(c.placement.pathGrid->FindPath(20.0f, -20.0f, goal.x, goal.z));
    EXPECT_FALSE(c.placement.pathGrid->goalBlocked);
    // The tile is taken after the grid was made and no new grid is created, so the next search
    // sees it only by reading the level's own counts. The path is still found; the goal is merely
    // reported as blocked.
    level->AddOccupant(goal);
    EXPECT_TRUE(c.placement.pathGrid->FindPath(20.0f, -20.0f, goal.x, goal.z));
    EXPECT_TRUE(c.placement.pathGrid->goalBlocked);
}

TEST_F(MovementTest, LevelWithoutGridsGivesNoPath)
{
    Town();
    // Grids of zero by zero leave nothing to search. MoveTo still records the destination, but the
    // character does not start moving.
    level->AllocateTileGrids(0, 0);
    Character& c = Add(0.0f, 0.0f);
    EXPECT_FALSE(c.placement.pathGrid->FindPath(0.0f, 0.0f, 5.0f, 5.0f));
    c.MoveTo(*level, 5.0f, 5.0f);
    EXPECT_FALSE(c.placement.moving);
    EXPECT_EQ((Vec3{5.0f, 0.0f, 5.0f}), c.placement.destinationPoint);
}
