/*
 * Checks the single steps of a maze on small grids whose contents are known, and the size and draw
 * rules of construction. A blank maze starts as solid rock of level 1, and the tests dig floor,
 * pits and higher rock into it before asking for one result. The cell tests run through a table in
 * which a case alters a new maze and boils the answer down to one integer. The draw tests share
 * the global generator with the code they check: they seed it, let the maze draw, then seed it
 * again and replay the draws by hand. Seeding must therefore come right before the part being
 * measured.
 */
#include "world/maze/Maze.h"

#include "platform/core/Random.h"
#include "tests/support/MazeStyles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace
{
class MazeGridTest : public ::testing::Test
{
  protected:
    // The style of a missing file: every default, no wall sets, no ground tiles.
    LevelStyle empty{nullptr, nullptr, ""};
    TempFolder folder;
};

// Cell (x, y) of the hand-built grid gets the level; kinds follow the level as generation
// leaves them (floor ROOM, rock SOLID, pit PIT).
void Dig(Maze& maze, int32_t x, int32_t y, int16_t level = 0)
{
    maze.SetLevel(x, y, level);
    // Kind and level are set together because the two are stored separately, and SetLevel alone
    // would leave rock behind a floor level. Levels -1 and -2 both become Pit; 1 and 2 both become
    // Solid.
    maze.SetCellKind(x, y,
                     level == 0  ? MazeCellKind::Room
                     : level < 0 ? MazeCellKind::Pit
                                 : MazeCellKind::Solid);
}

int32_t Kind(WallPieceKind kind)
{
    return static_cast<int32_t>(kind);
}

// One row of the table: build changes a blank maze, read turns what is to be checked into a
// number. Answers with several parts are packed into decimal digits, so a wrong value shows which
// part differs.
struct GridCase
{
    const char* name;
    std::function<void(Maze&)> build;
    std::function<int32_t(Maze&)> read;
    int32_t expected;
};

// Off the grid, level, ground tile and wall set read as 1, and offset and water as 0. The kind is
// taken from the nearest cell instead: (-5, height + 2) reads cell (0, 7).
TEST_F(MazeGridTest, AccessorsClassifiersAndCellTests)
{
    // Rock all round gives the four flat quarters of a cell, numbered down the left side first: 1
    // north-west, 2 south-west, 3 north-east, 4 south-east. A quarter's shape depends on the two
    // sides and the diagonal next to it, and the higher of two cells carries the piece. That is
    // why a neighbour of level 2 leaves the level 1 cell Open.
    const std::vector<GridCase> cases = {
        {"level outside", [](Maze&) {}, [](Maze& m) { return m.GetLevel(-1, 0); }, 1},
        {"ground tile outside", [](Maze&) {}, [](Maze& m) { return m.GetGroundTile(m.width, 0); }, 1},
        {"wall set outside", [](Maze&) {}, [](Maze& m) { return m.GetWallSet(0, -1); }, 1},
        {"x offset outside", [](Maze& m) { m.xOffsets.assign(m.xOffsets.size(), 2.0f); },
         [](Maze& m) { return static_cast<int32_t>(m.GetXOffset(0, m.height)); }, 0},
        {"water outside", [](Maze& m) { m.waterCells.assign(m.waterCells.size(), 1); },
         [](Maze& m) { return m.IsWater(m.width, m.height); }, 0},
        {"kind outside is the nearest cell's",
         [](Maze& m) { m.kinds[static_cast<size_t>((m.height - 1) * m.width)] = MazeCellKind::Pit; },
         [](Maze& m) { return static_cast<int32_t>(m.GetCellKind(-5, m.height + 2)); },
         static_cast<int32_t>(MazeCellKind::Pit)},
        {"stairs down stays",
         [](Maze& m)
         {
             // Written straight into the vector at index 27, cell (3, 3), so that the call on the
             // next line is the one under test. SetCellKind must leave stairs down as they are.
             m.kinds[3 * 8 + 3] = MazeCellKind::StairDown;
             m.SetCellKind(3, 3, MazeCellKind::Room);
         },
         [](Maze& m) { return static_cast<int32_t>(m.GetCellKind(3, 3)); },
         static_cast<int32_t>(MazeCellKind::StairDown)},
        {"writes outside are dropped",
         [](Maze& m)
         {
             // Without a bounds check, (8, 0) would become index 8 and land in cell (0, 1), the
             // start of the next row.
             m.SetLevel(8, 0, 0);
             m.SetCellKind(-1, 0, MazeCellKind::Hall);
             m.SetFishingSpot(0, 8, 1);
         },
         [](Maze& m) {
             // The sum holds the kind in the units, the level times 10 and the fishing spot times
             // 100. Untouched rock gives Solid + 10 + 0.
             return static_cast<int32_t>(m.GetCellKind(0, 0)) + m.GetLevel(7, 0) * 10 +
                    m.IsFishingSpot(0, 7) * 100;
         },
         static_cast<int32_t>(MazeCellKind::Solid) + 10},
        {"floor at the corner of the grid", [](Maze& m) { Dig(m, 0, 0); },
         [](Maze& m) { return Kind(m.CornerShapeNW(0, 0)); }, Kind(WallPieceKind::Open)},
        {"rock all round, NW", [](Maze&) {}, [](Maze& m) { return Kind(m.CornerShapeNW(3, 3)); }, 1},
        {"rock all round, NE", [](Maze&) {}, [](Maze& m) { return Kind(m.CornerShapeNE(3, 3)); }, 3},
        {"rock all round, SW", [](Maze&) {}, [](Maze& m) { return Kind(m.CornerShapeSW(3, 3)); }, 2},
        {"rock all round, SE", [](Maze&) {}, [](Maze& m) { return Kind(m.CornerShapeSE(3, 3)); }, 4},
        {"floor N, W and NW",
         [](Maze& m)
         {
             // North, west and the diagonal between them are lower, so the quarter is an outer
             // corner. The next case leaves the diagonal as rock and gets the join piece instead.
             Dig(m, 3, 2);
             Dig(m, 2, 3);
             Dig(m, 2, 2);
         },
         [](Maze& m) { return Kind(m.CornerShapeNW(3, 3)); }, Kind(WallPieceKind::NwCorner)},
        {"floor N and W, rock NW",
         [](Maze& m)
         {
             Dig(m, 3, 2);
             Dig(m, 2, 3);
         },
         [](Maze& m) { return Kind(m.CornerShapeNW(3, 3)); }, Kind(WallPieceKind::NwCornerJoin)},
        {"floor north only, NW", [](Maze& m) { Dig(m, 3, 2); },
         [](Maze& m) { return Kind(m.CornerShapeNW(3, 3)); }, Kind(WallPieceKind::NwHorizontal)},
        {"floor north only, NE", [](Maze& m) { Dig(m, 3, 2); },
         [](Maze& m) { return Kind(m.CornerShapeNE(3, 3)); }, Kind(WallPieceKind::NeHorizontal)},
        {"floor east only, SE", [](Maze& m) { Dig(m, 4, 3); },
         [](Maze& m) { return Kind(m.CornerShapeSE(3, 3)); }, Kind(WallPieceKind::SeVertical)},
        {"floor south-west only", [](Maze& m) { Dig(m, 2, 4); },
         [](Maze& m) { return Kind(m.CornerShapeSW(3, 3)); }, Kind(WallPieceKind::SwInnerCorner)},
        {"a higher neighbour carries the piece", [](Maze& m) { Dig(m, 3, 2, 2); },
         [](Maze& m) { return Kind(m.CornerShapeNW(3, 3)); }, Kind(WallPieceKind::Open)},
        {"rock of level 2 beside level 1", [](Maze& m) { Dig(m, 3, 3, 2); },
         [](Maze& m) { return Kind(m.CornerShapeNE(3, 3)); }, Kind(WallPieceKind::NeCorner)},
        {"floor beside a pit",
         [](Maze& m)
         {
             // Here the floor is the higher cell: the pit to the south lies below it and the floor
             // to the west is level with it, so the south-west quarter gets a horizontal edge, as
             // rock above floor would.
             Dig(m, 3, 3);
             Dig(m, 2, 3);
             Dig(m, 3, 4, -1);
         },
         [](Maze& m) { return Kind(m.CornerShapeSW(3, 3)); }, Kind(WallPieceKind::SwHorizontal)},
        {"floor touching floor diagonally only",
         [](Maze& m)
         {
             // With no floor on the four sides, a lone diagonal neighbour still counts as 1.
             Dig(m, 3, 3);
             Dig(m, 4, 4);
         },
         [](Maze& m) { return m.FloorNeighbourCount(3, 3); }, 1},
        {"isolated floor", [](Maze& m) { Dig(m, 3, 3); }, [](Maze& m) { return m.FloorNeighbourCount(3, 3); },
         0},
        {"rock beside floor", [](Maze& m) { Dig(m, 3, 2); },
         [](Maze& m) { return m.FloorNeighbourCount(3, 3); }, 0},
        {"floor in a corridor",
         [](Maze& m)
         {
             // Three neighbours are floor, yet the answer is 2: the diagonal (4, 4) adds nothing
             // to the open sides west and east.
             Dig(m, 2, 3);
             Dig(m, 3, 3);
             Dig(m, 4, 3);
             Dig(m, 4, 4);
         },
         [](Maze& m) { return m.FloorNeighbourCount(3, 3); }, 2},
        {"blend of one tile everywhere", [](Maze&) {}, [](Maze& m) { return m.GroundBlendNE(3, 3); }, 0},
        {"blend, NW neighbours differ",
         [](Maze& m)
         {
             // Cell (3, 3) has tile 2 among 4s, so the three cells towards the corner asked for
             // differ. That gives 1 for the north-west quarter and 8 for the south-east one in the
             // next case.
             m.groundTiles.assign(m.groundTiles.size(), 4);
             m.groundTiles[3 * 8 + 3] = 2;
         },
         [](Maze& m) { return m.GroundBlendNW(3, 3); }, 1},
        {"blend, SE neighbours differ",
         [](Maze& m)
         {
             m.groundTiles.assign(m.groundTiles.size(), 4);
             m.groundTiles[3 * 8 + 3] = 2;
         },
         [](Maze& m) { return m.GroundBlendSE(3, 3); }, 8},
        {"blend, one neighbour shares the tile",
         [](Maze& m)
         {
             // The cell to the east, index 28, shares tile 2, while north and north-east still
             // differ. The mixed corner gives 3.
             m.groundTiles.assign(m.groundTiles.size(), 4);
             m.groundTiles[3 * 8 + 3] = 2;
             m.groundTiles[3 * 8 + 4] = 2;
         },
         [](Maze& m) { return m.GroundBlendNE(3, 3); }, 2 + 1},
        {"blend reads outside as tile 1", [](Maze& m) { m.groundTiles.assign(m.groundTiles.size(), 1); },
         [](Maze& m) { return m.GroundBlendNW(0, 0); }, 0},
        {"a wall corner is an edge corner", [](Maze& m) { Dig(m, 3, 2); },
         [](Maze& m)
         { return m.HasEdgeCorner(3, 3) * 100 + m.HasNoCornerPiece(3, 3) * 10 + m.HasCornerJoin(3, 3); },
         110},
        {"a corner join",
         [](Maze& m)
         {
             // The digits are edge corner, no corner piece and corner join. Floor to the north and
             // west with rock between gives 101; a straight wall gives 110 and a flat cell 10.
             Dig(m, 3, 2);
             Dig(m, 2, 3);
         },
         [](Maze& m)
         { return m.HasEdgeCorner(3, 3) * 100 + m.HasNoCornerPiece(3, 3) * 10 + m.HasCornerJoin(3, 3); },
         101},
        {"a flat cell", [](Maze&) {},
         [](Maze& m)
         { return m.HasEdgeCorner(3, 3) * 100 + m.HasNoCornerPiece(3, 3) * 10 + m.HasCornerJoin(3, 3); },
         10},
        {"ground cross at the border", [](Maze& m) { m.SetGroundTileCross(0, 0, 6); },
         [](Maze& m) {
             // The cross covers its centre and the four sides. At the corner of the grid two arms
             // fall outside and are dropped, leaving three cells of 6, while the diagonal (1, 1)
             // stays 0: 18 in total.
             return m.GetGroundTile(0, 0) + m.GetGroundTile(1, 0) + m.GetGroundTile(0, 1) +
                    m.GetGroundTile(1, 1);
         },
         18},
    };
    for (const GridCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new maze for each case, so changes made by one build step cannot leak into the next.
        const auto maze = Maze::Blank(empty, 8, 8);
        c.build(*maze);
        EXPECT_EQ(c.read(*maze), c.expected);
    }
}

// A grid of 12 by 8 takes 4 * 96 = 384 draws. The value drawn after InitGrids must equal the one
// that follows 384 discarded draws from the same seed; one draw more or less would shift the
// sequence.
TEST_F(MazeGridTest, InitGridsDrawsFourTimesPerCell)
{
    auto style = maze_styles::LoadStyle(folder, maze_styles::FullStyle());
    const auto maze = Maze::Blank(*style, 12, 8);
    GameSrand(9);
    maze->InitGrids(1);
    const int next = GameRand();
    GameSrand(9);
    for (int i = 0; i < 4 * 12 * 8; ++i)
        GameRand();
    EXPECT_EQ(next, GameRand());
}

TEST_F(MazeGridTest, ConstructionDrawsOnlyForOpenRangesBeforeTheGrids)
{
    // Works out a height offset from the generator alone, where draw counts from 1. A draw whose
    // remainder by 1000 is 250 gives (0.25 - 0.5) * 1.5 = -0.375. It repeats the generator's
    // arithmetic in float and in the same order, because the results are compared exactly.
    const auto firstOffset = [](uint32_t seed, int draw, float distortion)
    {
        GameSrand(seed);
        int r = 0;
        for (int i = 0; i < draw; ++i)
            r = GameRand();
        return (static_cast<float>(r % 1000) * 0.001f - 0.5f) * distortion;
    };
    formats::StyleLines fixed;
    const std::pair<const char*, int> ranges[] = {
        {"WIDTH", 24},      {"HEIGHT", 24},         {"ROOMS", 2},       {"PITS", 2},
        {"TWISTINESS", 24}, {"CONNECTEDNESS", 300}, {"SPARSENESS", 20}, {"ROUNDEDNESS", 5}};
    // Equal limits close all eight ranges, so construction reads their values without drawing.
    for (const auto& [range, value] : ranges)
        fixed.Set(std::string("MINIMUM") + range, value).Set(std::string("MAXIMUM") + range, value);
    auto closed = maze_styles::LoadStyle(folder, maze_styles::FullStyle(fixed), "TEMPLATES/fixed.dat");
    auto open = maze_styles::LoadStyle(folder, maze_styles::MinimalStyle(), "TEMPLATES/open.dat");

    const Maze a(*closed, 5, 3);
    // 5 * 3 * 2 = 30, which is also the seed handed to firstOffset below.
    EXPECT_EQ(a.seed, 30);
    EXPECT_EQ(a.width, 24);
    EXPECT_EQ(a.twistiness, 24);
    // Nothing was drawn before the grids, so the first cell's height offset comes from the first
    // draw.
    EXPECT_EQ(a.heightOffsets[0], firstOffset(30, 1, 1.5f));
    // Two sizes and six parameters come first from open ranges.
    const Maze b(*open, 5, 3);
    // Eight open ranges take eight draws, which moves the same offset to the ninth.
    EXPECT_EQ(b.heightOffsets[0], firstOffset(30, 9, 1.5f));
    // The seed product wraps in 32 bits.
    const Maze c(*closed, 0x40000000, 3);
    // 0x40000000 * 3 * 2 is 0x180000000, and its low 32 bits are 0x80000000, the smallest int32_t.
    EXPECT_EQ(c.seed, static_cast<int32_t>(0x80000000u));
}

TEST_F(MazeGridTest, SizesAreHeldToMultiplesOfFourFromEightTo256)
{
    const struct
    {
        // Sides are rounded down to a multiple of 4 and held between 8 and 256: 39 gives 36, 255
        // gives 252, 7 and -5 are raised to 8, and 300 is cut to 256.
        int32_t drawn, kept;
    } cases[] = {{37, 36}, {39, 36}, {40, 40}, {7, 8}, {-5, 8}, {300, 256}, {255, 252}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drawn);
        formats::StyleLines sizes;
        sizes.Set("MINIMUMWIDTH", c.drawn)
            .Set("MAXIMUMWIDTH", c.drawn)
            .Set("MINIMUMHEIGHT", 8)
            .Set("MAXIMUMHEIGHT", 8);
        sizes.Set("MINIMUMROOMS", 1).Set("MAXIMUMROOMS", 1).Set("MAXIMUMPITS", 1);
        auto style = maze_styles::LoadStyle(folder, maze_styles::FullStyle(sizes));
        const Maze maze(*style, 3, 1);
        EXPECT_EQ(maze.width, c.kept);
        EXPECT_EQ(maze.height, 8);
        // The widest room leaves 4 cells of the maze's width free. A maze 8 wide allows rooms up
        // to 4, and one 36 wide keeps the limit of 9.
        EXPECT_EQ(maze.maxRoomWidth, std::min(9, c.kept - 4));
    }
}

TEST_F(MazeGridTest, TheDebugTextShowsEveryCellAndRoom)
{
    const auto maze = Maze::Blank(empty, 8, 8);
    maze->seed = -42;
    maze->roomCount = 12;
    maze->pitCount = 1;
    for (int32_t x = 1; x <= 3; ++x)
        for (int32_t y = 1; y <= 2; ++y)
        {
            Dig(*maze, x, y);
            // Column 3 belongs to room 11, the other two to room 0. Ids are written in full, so
            // the two-digit id makes these rows nine characters long instead of eight.
            maze->roomIds[static_cast<size_t>(y * 8 + x)] = x == 3 ? 11 : 0;
        }
    Dig(*maze, 5, 1); // room floor of no room
    Dig(*maze, 5, 2);
    maze->SetCellKind(5, 2, MazeCellKind::Hall);
    Dig(*maze, 5, 3);
    // Doors and halls share the dot, while room floor without an id is a star.
    maze->SetCellKind(5, 3, MazeCellKind::EwDoor);
    Dig(*maze, 2, 5, -1);
    // Levels -1 and -2 both appear as O, so the text does not tell a pit's rim from its inside.
    Dig(*maze, 3, 5, -2);
    // The closing lines follow the size of this vector and not roomCount: 12 is written at the
    // top, yet two rooms are listed.
    maze->roomExits = {2, 0};
    const std::string path = folder.Path() + "maze.txt";
    maze->WriteDebugText(path);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "-42\n12\n1\n"
                          "XXXXXXXX\n"
                          "X0011X*XX\n"
                          "X0011X.XX\n"
                          "XXXXX.XX\n"
                          "XXXXXXXX\n"
                          "XXOOXXXX\n"
                          "XXXXXXXX\n"
                          "XXXXXXXX\n"
                          "Room 0 Exits = 2\n"
                          "Room 1 Exits = 0\n");
}

TEST_F(MazeGridTest, TheDebugTextWritesNothingWhereNoFileOpens)
{
    const auto maze = Maze::Blank(empty, 8, 8);
    // The parent folders do not exist and must not be created. The call has to return quietly, and
    // opening the path afterwards confirms that no file appeared.
    maze->WriteDebugText(folder.Path() + "missing/folder/maze.txt");
    EXPECT_FALSE(std::ifstream(folder.Path() + "missing/folder/maze.txt").good());
}
} // namespace
