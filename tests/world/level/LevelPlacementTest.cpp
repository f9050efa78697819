/*
 * Checks how a level picks spots for creatures and items, on small maps drawn as text. A character
 * stands for a cell of 8 units, with columns running toward +x and rows toward -z. Two grids
 * decide the answers: the blocked grid alone settles whether a tile is open, while a free tile
 * must have no occupant either. GameSrand comes before a seeded search so that its draws repeat,
 * and a search that finds nothing returns a fallback point.
 */
#include "world/level/Level.h"

#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "platform/core/Random.h"
#include "tests/world/level/LevelFixtures.h"

#include <algorithm>

namespace
{
// Two rooms apart by a wall two cells thick (without wall pieces a single rock cell between floors drops to
// the floor on every side), joined by a doorway, and a hall along the east room.
const std::vector<std::string> kRooms = {
    "############", //
    "#....ww....#", //
    "#....||....#", //
    "#....ww,,,,#", //
    "############", //
};

TEST_F(LevelTest, SearchesFallBackWhenEverythingIsTaken)
{
    auto level = Dungeon(kRooms);
    const Vec3 centre{20, 0, -12};
    std::fill(level->grids.occupancyGrid.begin(), level->grids.occupancyGrid.end(), int16_t{1});
    EXPECT_EQ(level->FindClearSpotNear(centre, 2.0f, 8.0f), centre);
    // Only walls count for the open point: a creature on every tile is no obstacle.
    const Vec3 open = level->RandomOpenPointNear(centre, 6.0f);
    EXPECT_FALSE(open == centre);
    EXPECT_TRUE(level->IsTileOpen(open));
    // With the blocked grid full too, no tile is open, so the search hands back the centre it was
    // given.
    std::fill(level->grids.blockedGrid.begin(), level->grids.blockedGrid.end(), uint16_t{1});
    EXPECT_EQ(level->RandomOpenPointNear(centre, 6.0f), centre);
}

TEST_F(LevelTest, ALevelWithoutAFreeTileStillAnswersEverySearch)
{
    auto level = Dungeon({"#####", "#####", "#####"});
    // Middle of the map: 5 x 8 / 2 = 20 and 3 x 8 / 2 = 12 toward -z. Even the near search falls
    // back to it and not to its own centre at (4, -4).
    const Vec3 middle{20, 0, -12};
    GameSrand(5);
    EXPECT_EQ(level->FindRandomFreePosition(), middle);
    EXPECT_EQ(level->FindWallSpot(), middle);
    EXPECT_EQ(level->FindRoomInteriorSpot(), middle);
    EXPECT_EQ(level->FindFreePositionNear({4, 0, -4}, 1.0f), middle);
    EXPECT_EQ(level->EntryPosition(), middle);
}

TEST_F(LevelTest, AFreePositionNearRockIsFoundByWidening)
{
    auto level = Dungeon({"###########", "#.........#", "###########", "###########", "###########"});
    GameSrand(11);
    // z = -32 is the edge between the two lowest rows, while the only floor row ends at z = -16.
    // The nearest free point is thus at least 16 units away, far beyond the radius of 1.
    const Vec3 inRock{44, 0, -32};
    const Vec3 found = level->FindFreePositionNear(inRock, 1.0f);
    EXPECT_TRUE(level->IsTileFree(found));
    EXPECT_GT(HorizontalDistance(found, inRock), 10.0f);
    EXPECT_EQ(found.y, 0.0f);
}

// A centre far outside the level, as a damaged save's portal would give, is searched from the nearest point
// inside: the square does not widen step by step over the whole distance.
TEST_F(LevelTest, ANearSearchFromOutsideTheLevelStartsAtItsEdge)
{
    auto level = Dungeon({"###########", "#.........#", "###########"});
    // The map is 11 x 8 = 88 units wide and 3 x 8 = 24 deep. Its far edge still counts as inside,
    // half a unit west of x = 0 does not, and NaN is outside too, yet it must still lead to a free
    // tile.
    const struct
    {
        const char* what;
        Vec3 centre;
        bool inside;
    } cases[] = {
        {"inside", {20, 0, -12}, true},
        {"on its far corner", {88, 0, -24}, true},
        {"just west", {-0.5f, 0, -12}, false},
        {"a million units away", {1.0e6f, 0, -1.0e6f}, false},
        {"no number at all", {std::nanf(""), 0, std::nanf("")}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(level->Contains(c.centre), c.inside);
        GameSrand(3);
        const Vec3 found = level->FindFreePositionNear(c.centre, 4.0f);
        EXPECT_TRUE(level->Contains(found));
        EXPECT_TRUE(level->IsTileFree(found));
    }
}

TEST_F(LevelTest, SearchesPassOverDoorsAndKeepTheirKindOfCell)
{
    auto level = Dungeon(kRooms);
    GameSrand(3);
    for (int i = 0; i < 200; ++i)
    {
        SCOPED_TRACE(i);
        const Vec3 free = level->FindRandomFreePosition();
        EXPECT_NE(level->CellKindAt(free), MazeCellKind::EwDoor);
        EXPECT_TRUE(level->IsTileFree(free));
        // The point asked for lies in the doorway itself, at column 5 (44 / 8) and row 2 (20 / 8),
        // so the search has to leave that cell.
        const Vec3 near = level->FindFreePositionNear({44, 0, -20}, 6.0f);
        EXPECT_NE(level->CellKindAt(near), MazeCellKind::EwDoor);

        const Vec3 wall = level->FindWallSpot();
        const MazeCellKind kind = level->CellKindAt(wall);
        // A step of 8 units reaches the neighbouring cell. A room cell is accepted only next to a
        // room wall, while a hall cell needs no such neighbour.
        const bool besideRoomWall = level->CellKindAt(wall + Vec3{8, 0, 0}) == MazeCellKind::RoomWall ||
                                    level->CellKindAt(wall + Vec3{-8, 0, 0}) == MazeCellKind::RoomWall ||
                                    level->CellKindAt(wall + Vec3{0, 0, 8}) == MazeCellKind::RoomWall ||
                                    level->CellKindAt(wall + Vec3{0, 0, -8}) == MazeCellKind::RoomWall;
        EXPECT_TRUE(kind == MazeCellKind::Hall || (kind == MazeCellKind::Room && besideRoomWall));

        // Room cells with room on all four sides: columns 2 to 3 of the west room's middle row.
        const Vec3 inside = level->FindRoomInteriorSpot();
        // z is negated because rows run toward -z: (20, -20) gives column 2, row 2. The east room
        // offers no such cell: its top row touches rock and its middle row has hall below.
        const int32_t cx = static_cast<int32_t>(inside.x / 8.0f);
        const int32_t cz = static_cast<int32_t>(-inside.z / 8.0f);
        EXPECT_EQ(cz, 2);
        EXPECT_TRUE(cx == 2 || cx == 3) << cx;
    }
}

TEST_F(LevelTest, StraightPathsTestEveryHalfTile)
{
    auto level = Dungeon(kRooms);
    // Column 1 of the top floor row. x = 28 is column 3 of the same room, and x = 68 is column 8,
    // beyond the wall in columns 5 and 6.
    const Vec3 west{12, 0, -12};
    EXPECT_TRUE(level->IsStraightPathFree(west, {28, 0, -12}));
    EXPECT_TRUE(level->IsStraightPathFree(west, west));
    EXPECT_FALSE(level->IsStraightPathFree(west, {68, 0, -12})) << "through the room wall";
    level->AddOccupant(west);
    EXPECT_FALSE(level->IsStraightPathFree(west, west)) << "the start counts, also for no length";
    EXPECT_FALSE(level->IsStraightPathFree(west, {28, 0, -12}));
    EXPECT_FALSE(level->IsStraightPathFree({28, 0, -12}, west)) << "and so does the end";
}

TEST_F(LevelTest, AHiddenItemGoesIntoAnIntactContainerOrOntoTheFloor)
{
    const ItemTemplate chest("", "", "Chest", static_cast<int32_t>(ItemType::ChestSmall), 1, false, false,
                             true, false, false, 0.0f);
    const ItemTemplate idol("", "", "Idol", static_cast<int32_t>(ItemType::Generic), 1, false, true, false,
                            false, false, 0.0f);

    auto bare = Dungeon(kRooms);
    auto floorItem = Item::CreateFromTemplate(world.services, idol);
    // Taken before the move, which leaves floorItem empty; the item itself stays at the same
    // address when its ownership passes on.
    Item* onFloor = floorItem.get();
    bare->HideItemInContainer(std::move(floorItem));
    EXPECT_TRUE(bare->ContainsItem(onFloor));

    auto level = Dungeon(kRooms);
    Item* opened = level->CreateItem(chest, {12, 0, -12});
    // With this chest passed over, the other is the only container left, so the result does not
    // hang on the seed.
    opened->unopened = false;
    Item* closed = level->CreateItem(chest, {68, 0, -12});
    GameSrand(1);
    level->HideItemInContainer(Item::CreateFromTemplate(world.services, idol));
    EXPECT_TRUE(opened->contents.empty());
    ASSERT_EQ(closed->contents.size(), 1u);
    EXPECT_EQ(closed->contents[0]->name, "Idol");
}
} // namespace
