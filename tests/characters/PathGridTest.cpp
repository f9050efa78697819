#include "characters/PathGrid.h"

#include "characters/Character.h"
#include "data/GameServices.h"
#include "support/TileGrids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Cell = PathGrid::Cell;
using Chain = std::vector<std::pair<int32_t, int32_t>>;

float CentreX(int32_t x)
{
    return static_cast<float>(x) + 0.5f;
}

float CentreZ(int32_t y)
{
    return -(static_cast<float>(y) + 0.5f);
}

bool FindBetweenCells(PathGrid& grid, Cell start, Cell goal)
{
    return grid.FindPath(CentreX(start.x), CentreZ(start.y), CentreX(goal.x), CentreZ(goal.y));
}

// Walks the cursor to the end; cell size 1 and origin (0, 0).
Chain ReadChain(PathGrid& grid)
{
    Chain chain;
    if (!grid.pathValid)
        return chain;
    for (;;)
    {
        chain.emplace_back(static_cast<int32_t>(std::floor(grid.CurrentX())),
                           static_cast<int32_t>(std::floor(-grid.CurrentZ())));
        if (grid.IsAtEnd())
            return chain;
        grid.Advance();
    }
}

TileGrids Open()
{
    return TileGrids(8, 8);
}

TileGrids OpenWith(std::vector<Cell> blocked)
{
    TileGrids grids(8, 8);
    for (const Cell& cell : blocked)
        grids.Blocked(cell.x, cell.y) = 1;
    return grids;
}

TileGrids OneTileBlocked()
{
    return OpenWith({{3, 3}});
}

TileGrids WallAcrossTheRow()
{
    return OpenWith({{3, 2}, {3, 3}, {3, 4}, {3, 5}});
}

TileGrids GoalBlocked()
{
    return OpenWith({{5, 3}});
}

TileGrids GoalOccupied()
{
    TileGrids grids(8, 8);
    grids.Occupancy(5, 3) = 1;
    return grids;
}

TileGrids RowOfBlockedValueTwo()
{
    TileGrids grids(8, 8);
    for (int32_t x = 0; x < 8; ++x)
        grids.Blocked(x, 3) = 2;
    return grids;
}

TileGrids RowOfNegativeCounts()
{
    TileGrids grids(8, 8);
    for (int32_t x = 0; x < 8; ++x)
        grids.Occupancy(x, 3) = -1;
    return grids;
}

// 9 x 7, the given columns blocked but for their tiles in row 3.
TileGrids WallsOpenInRowThree(std::vector<int32_t> columns)
{
    TileGrids grids(9, 7);
    for (int32_t x : columns)
        for (int32_t y = 0; y < 7; ++y)
            grids.Blocked(x, y) = y == 3 ? 0 : 1;
    return grids;
}

TileGrids GapOneTileWide()
{
    return WallsOpenInRowThree({4});
}

TileGrids CorridorOneTileWide()
{
    return WallsOpenInRowThree({3, 5});
}

TileGrids StartInANarrowRoom()
{
    return TileGrids::FromRows(
        {"########", "#......#", "#.######", "#......#", "#......#", "#......#", "########"});
}

TileGrids TwoRooms()
{
    return TileGrids::FromRows({"#########", "#...#...#", "#...#...#", "#...#...#", "#########"});
}

struct Outcome
{
    bool valid;
    bool complete;
    bool goalBlocked;
};
constexpr Outcome kReached{true, true, false};
constexpr Outcome kBesideTheGoal{true, false, true};
constexpr Outcome kNearestReached{true, false, false};
constexpr Outcome kNoSearch{false, true, false};

const Chain kOpenRow = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}};
const Chain kRowToBlockedGoal = {{1, 3}, {2, 3}, {3, 3}, {4, 3}};
const Chain kOpenDiagonal = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 4}};
const Chain kAroundTheTile = {{1, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 3}, {6, 3}};
const Chain kOverTheWall = {{1, 3}, {2, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 3}};
const Chain kOutOfTheNarrowRoom = {{2, 4}, {3, 4}, {4, 4}, {5, 4}};
} // namespace

// The chains decide which of several equally short ways a character walks, so the search order is pinned:
// of two nodes of equal f the later pops first, a diagonal past a corner and a straight step into a gap one
// tile wide are never taken, the start moves to the nearest tile with room around it, the first of two
// equally near in scan order (x, then y).
TEST(PathGridTest, GoldenChains)
{
    struct Case
    {
        const char* name;
        TileGrids (*make)();
        Cell start;
        Cell goal;
        Outcome outcome;
        Chain chain;
        // -1 where the count is not pinned.
        int32_t expansions;
    };
    const std::vector<Case> cases = {
        {"open row", Open, {1, 3}, {6, 3}, kReached, kOpenRow, 5},
        {"open diagonal", Open, {1, 1}, {6, 4}, kReached, kOpenDiagonal, -1},
        {"one blocked tile", OneTileBlocked, {1, 3}, {6, 3}, kReached, kAroundTheTile, -1},
        {"wall without corner cuts", WallAcrossTheRow, {1, 3}, {6, 3}, kReached, kOverTheWall, 8},
        {"blocked goal", GoalBlocked, {1, 3}, {5, 3}, kBesideTheGoal, kRowToBlockedGoal, -1},
        {"occupied goal", GoalOccupied, {1, 3}, {5, 3}, kBesideTheGoal, kRowToBlockedGoal, -1},
        {"blocked value 2 is walkable", RowOfBlockedValueTwo, {1, 3}, {6, 3}, kReached, kOpenRow, 5},
        {"negative occupancy is free", RowOfNegativeCounts, {1, 3}, {6, 3}, kReached, kOpenRow, 5},
        // Every tile this side was tried: the walk goes as near the goal as it can.
        {"gap one tile wide", GapOneTileWide, {1, 3}, {7, 3}, kNearestReached, {{1, 3}, {2, 3}, {3, 3}}, 28},
        {"corridor one tile wide",
         CorridorOneTileWide,
         {1, 3},
         {7, 3},
         kNearestReached,
         {{1, 3}, {2, 3}},
         21},
        {"start in a narrow room", StartInANarrowRoom, {1, 1}, {5, 4}, kReached, kOutOfTheNarrowRoom, -1},
        {"start between two rooms", TwoRooms, {4, 2}, {1, 1}, kReached, {{2, 2}, {1, 1}}, -1},
        {"start and goal in one tile", Open, {3, 3}, {3, 3}, kNoSearch, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TileGrids grids = c.make();
        auto grid = grids.MakePathGrid();
        EXPECT_EQ(c.outcome.valid, FindBetweenCells(*grid, c.start, c.goal));
        EXPECT_EQ(c.outcome.valid, grid->pathValid);
        EXPECT_EQ(c.outcome.complete, grid->searchComplete);
        EXPECT_EQ(c.outcome.goalBlocked, grid->goalBlocked);
        if (c.expansions >= 0)
        {
            EXPECT_EQ(c.expansions, grid->expansions);
        }
        EXPECT_EQ(c.chain, ReadChain(*grid));
        EXPECT_TRUE(grid->IsAtEnd());
    }
}

// A goal walled in: the search stops after the limit and one more expansion and walks to the tile nearest
// the goal that it reached.
TEST(PathGridTest, UnreachableGoalEndsNearestAfterTheNodeLimit)
{
    TileGrids grids(40, 40);
    for (int32_t i = 30; i <= 34; ++i)
        for (Cell cell : {Cell{i, 30}, Cell{i, 34}, Cell{30, i}, Cell{34, i}})
            grids.Blocked(cell.x, cell.y) = 1;
    for (int32_t limit : {150, 800})
    {
        SCOPED_TRACE(limit);
        auto grid = grids.MakePathGrid();
        grid->nodeLimit = limit;
        ASSERT_TRUE(FindBetweenCells(*grid, {2, 2}, {32, 32}));
        EXPECT_EQ(limit + 1, grid->expansions);
        EXPECT_FALSE(grid->searchComplete);
        EXPECT_FALSE(grid->goalBlocked);
        const Chain chain = ReadChain(*grid);
        ASSERT_FALSE(chain.empty());
        EXPECT_EQ(std::make_pair(2, 2), chain.front());
        EXPECT_EQ(std::make_pair(29, 32), chain.back());
    }
}

// Seeded grids, a third of the tiles blocked, where the order is seen in the chain: an open tile reached
// again by a shorter way keeps its place in the open list (sorting it forward would give a chain of 22
// tiles), and an expanded tile reached again hands the shorter way on to the tiles reached from it (without
// that the chain is one tile longer).
TEST(PathGridTest, SeededChainsWhereTheOrderShows)
{
    struct Case
    {
        unsigned seed;
        Cell start;
        Cell goal;
        Chain chain;
        int32_t expansions;
    };
    const std::vector<Case> cases = {
        {7205,
         {2, 8},
         {13, 7},
         {{1, 9}, {1, 8}, {1, 7}, {2, 7}, {3, 7},  {4, 7},  {4, 6},  {5, 6},  {5, 5},
          {5, 4}, {4, 4}, {4, 3}, {4, 2}, {4, 1},  {5, 1},  {6, 1},  {7, 2},  {8, 2},
          {8, 3}, {8, 4}, {8, 5}, {9, 6}, {10, 6}, {11, 6}, {12, 6}, {13, 6}, {13, 7}},
         43},
        {4753,
         {15, 2},
         {0, 0},
         {{12, 4}, {11, 3}, {10, 3}, {9, 3}, {8, 3}, {7, 4}, {6, 5}, {5, 6}, {4, 7}, {4, 8},
          {3, 8},  {2, 8},  {1, 7},  {1, 6}, {1, 5}, {1, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}},
         34},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seed);
        const TileGrids grids = TileGrids::Random(16, 12, c.seed, 3);
        auto grid = grids.MakePathGrid();
        ASSERT_TRUE(FindBetweenCells(*grid, c.start, c.goal));
        EXPECT_TRUE(grid->searchComplete);
        EXPECT_EQ(c.expansions, grid->expansions);
        EXPECT_EQ(c.chain, ReadChain(*grid));
    }
}

// Offsets west of or north of the origin count as tile 0; the centres follow the origin and the cell size.
TEST(PathGridTest, PositionsBeforeTheOriginMapToTileZero)
{
    const TileGrids grids = Open();
    auto grid = grids.MakePathGrid(2.0f, 10.0f, 20.0f);
    ASSERT_TRUE(grid->FindPath(10.0f + 7.0f, 20.0f - 7.0f, -50.0f, 75.0f));
    EXPECT_TRUE(grid->searchComplete);
    const std::vector<std::pair<float, float>> centres = {
        {17.0f, 13.0f}, {15.0f, 15.0f}, {13.0f, 17.0f}, {11.0f, 19.0f}};
    for (size_t i = 0; i < centres.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(centres[i].first, grid->CurrentX());
        EXPECT_FLOAT_EQ(centres[i].second, grid->CurrentZ());
        EXPECT_EQ(i + 1 == centres.size(), grid->IsAtEnd());
        grid->Advance();
    }
}

// Positions that cannot name a tile, a cell size of 0 and an empty grid find no path and leave the cursor
// of the search before at its end. A goal just past the far edge is still walked toward, and its number,
// which would name a tile of the next row, is never taken for that tile.
TEST(PathGridTest, PositionsAndGridsThatNameNoTile)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        uint32_t width;
        uint32_t height;
        float cellSize;
        float startX, startZ, goalX, goalZ;
    };
    const std::vector<Case> cases = {
        {"start x NaN", 8, 8, 1.0f, nan, -3.5f, 6.5f, -3.5f},
        {"goal z NaN", 8, 8, 1.0f, 1.5f, -3.5f, 6.5f, nan},
        {"start x infinite", 8, 8, 1.0f, inf, -3.5f, 6.5f, -3.5f},
        {"start x minus infinity", 8, 8, 1.0f, -inf, -3.5f, 6.5f, -3.5f},
        {"goal z minus infinity", 8, 8, 1.0f, 1.5f, -3.5f, 6.5f, -inf},
        {"goal far east", 8, 8, 1.0f, 1.5f, -3.5f, 1e30f, -3.5f},
        {"goal far south", 8, 8, 1.0f, 1.5f, -3.5f, 6.5f, -1e30f},
        {"start far east", 8, 8, 1.0f, 3e9f, -3.5f, 6.5f, -3.5f},
        {"cell size 0", 8, 8, 0.0f, 1.5f, -3.5f, 6.5f, -3.5f},
        {"negative cell size", 8, 8, -1.0f, 1.5f, -3.5f, 6.5f, -3.5f},
        {"cell size NaN", 8, 8, nan, 1.5f, -3.5f, 6.5f, -3.5f},
        {"no columns", 0, 8, 1.0f, 1.5f, -3.5f, 6.5f, -3.5f},
        {"no rows", 8, 0, 1.0f, 1.5f, -3.5f, 6.5f, -3.5f},
    };
    const TileGrids grids(8, 8);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PathGrid grid(0.0f, 0.0f, c.width, c.height, grids.blockedColumns.data(),
                      grids.occupancyColumns.data(), c.cellSize);
        if (c.width != 0 && c.height != 0 && c.cellSize > 0.0f)
        {
            ASSERT_TRUE(grid.FindPath(1.5f, -3.5f, 6.5f, -3.5f));
            EXPECT_FALSE(grid.IsAtEnd());
        }
        EXPECT_FALSE(grid.FindPath(c.startX, c.startZ, c.goalX, c.goalZ));
        EXPECT_TRUE(grid.IsAtEnd());
    }

    auto grid = grids.MakePathGrid();
    ASSERT_TRUE(grid->FindPath(1.5f, -3.5f, 8.5f, -3.5f));
    EXPECT_TRUE(grid->goalBlocked);
    EXPECT_FALSE(grid->searchComplete);
    EXPECT_EQ(std::make_pair(7, 3), ReadChain(*grid).back());

    // Tile (4, 1) past the east edge of a 4 x 4 grid has the number of tile (0, 2), which the search reaches
    // before its open list runs empty; the walk ends beside the edge, not on that tile.
    TileGrids small(4, 4);
    small.Blocked(3, 1) = 1;
    auto smallGrid = small.MakePathGrid();
    ASSERT_TRUE(smallGrid->FindPath(1.5f, -2.5f, 4.5f, -1.5f));
    EXPECT_FALSE(smallGrid->searchComplete);
    EXPECT_EQ(14, smallGrid->expansions);
    const Chain toTheEdge = ReadChain(*smallGrid);
    EXPECT_EQ(3, toTheEdge.back().first);
}

// The grids are read at every search, not copied, and nothing of one search is left in the next.
TEST(PathGridTest, EachSearchSeesTheGridsAsTheyAre)
{
    TileGrids grids(8, 8);
    auto grid = grids.MakePathGrid();
    ASSERT_TRUE(FindBetweenCells(*grid, {1, 3}, {6, 3}));
    EXPECT_EQ(kOpenRow, ReadChain(*grid));

    grids.Occupancy(3, 3) = 2;
    ASSERT_TRUE(FindBetweenCells(*grid, {1, 3}, {6, 3}));
    EXPECT_EQ(kAroundTheTile, ReadChain(*grid));

    grids.Occupancy(3, 3) = 0;
    ASSERT_TRUE(FindBetweenCells(*grid, {1, 3}, {6, 3}));
    EXPECT_EQ(kOpenRow, ReadChain(*grid));
    EXPECT_EQ(5, grid->expansions);
}

// On seeded grids a quarter blocked, every chain starts on a tile with room around it, steps only between
// free neighbours without cutting a corner or entering a gap one tile wide, visits no tile twice and ends
// on the goal exactly when the search says it is complete.
TEST(PathGridTest, SeededGridsGiveOnlyWalkableChains)
{
    int32_t found = 0;
    for (unsigned seed : {1u, 7u, 500u})
    {
        const TileGrids grids = TileGrids::Random(48, 48, seed, 4);
        const auto freeTile = [&grids](int32_t x, int32_t y)
        {
            return x >= 0 && y >= 0 && x < grids.width && y < grids.height &&
                   grids.blocked[static_cast<size_t>(x)][static_cast<size_t>(y)] != 1;
        };
        auto grid = grids.MakePathGrid();
        for (int32_t pair = 0; pair < 40; ++pair)
        {
            const Cell start{GameRand() % 48, GameRand() % 48};
            const Cell goal{GameRand() % 48, GameRand() % 48};
            grid->nodeLimit = pair % 2 == 0 ? 150 : 800;
            SCOPED_TRACE(std::to_string(seed) + " " + std::to_string(pair));
            if (!FindBetweenCells(*grid, start, goal))
                continue;
            ++found;
            const Chain chain = ReadChain(*grid);
            ASSERT_FALSE(chain.empty());
            const auto [x0, y0] = chain.front();
            EXPECT_TRUE(freeTile(x0, y0) && freeTile(x0 - 1, y0) && freeTile(x0 + 1, y0) &&
                        freeTile(x0, y0 - 1) && freeTile(x0, y0 + 1));
            EXPECT_EQ(grid->searchComplete, chain.back() == std::make_pair(goal.x, goal.y));
            const std::set<std::pair<int32_t, int32_t>> visited(chain.begin(), chain.end());
            EXPECT_EQ(chain.size(), visited.size());
            for (size_t i = 1; i < chain.size(); ++i)
            {
                const auto [ax, ay] = chain[i - 1];
                const auto [bx, by] = chain[i];
                const int32_t dx = bx - ax;
                const int32_t dy = by - ay;
                ASSERT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx != 0 || dy != 0));
                EXPECT_TRUE(freeTile(bx, by));
                if (dx != 0 && dy != 0)
                    EXPECT_TRUE(freeTile(ax + dx, ay) && freeTile(ax, ay + dy));
                else
                    EXPECT_TRUE(freeTile(bx + dy, by + dx) || freeTile(bx - dy, by - dx));
            }
        }
    }
    EXPECT_GT(found, 60);
}

// The hero's limit is set on the path finder the character has; a new one starts again at 150.
TEST(PathGridTest, SearchLimitOfACharacter)
{
    const GameServices services;
    Character character(services);
    character.SetPathSearchLimit(800);
    EXPECT_EQ(nullptr, character.placement.pathGrid);

    const TileGrids grids(8, 8);
    character.placement.pathGrid = grids.MakePathGrid();
    EXPECT_EQ(PathGrid::kDefaultNodeLimit, character.placement.pathGrid->nodeLimit);
    character.SetPathSearchLimit(800);
    EXPECT_EQ(800, character.placement.pathGrid->nodeLimit);
}
