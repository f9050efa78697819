// Generation pinned seed by seed, and the rules every generated maze keeps.
//
// The golden dumps in tests/fixtures/world/ are the whole state of three mazes. A change of
// the generator that moves any draw fails them loudly. When a change is meant to move the
// layouts, run the world tests once with MAZE_GOLDENS_REGENERATE=1 in the environment: the
// dumps are then written anew (and the test says so), and the diff goes into the commit.
#include "world/maze/Maze.h"

#include "platform/core/Random.h"
#include "tests/support/MazeStyles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace
{
using formats::LevelStyleFile;

// Nine significant digits are enough to tell two different floats apart, so a small drift in an
// offset or scale shows up in the dump. std::to_string would give six decimals and could print two
// close values alike. Overload resolution prefers this plain function over the template below when
// the argument is a float.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Takes the integer grids and counts. A byte-sized value is promoted to int here and comes out as
// a number, where streaming it directly would write a character.
template <typename T> std::string Number(T value)
{
    return std::to_string(value);
}

// Writes one named grid, a line of text per row, with x running along the line. The index y *
// width + x is the layout of the maze's vectors, so the text reads as a map seen from above.
template <typename T>
void Grid(std::ostringstream& out, const char* name, const Maze& maze, const std::vector<T>& grid)
{
    out << name << "\n";
    for (int32_t y = 0; y < maze.height; ++y)
    {
        for (int32_t x = 0; x < maze.width; ++x)
        {
            const T value = grid[static_cast<size_t>(y * maze.width + x)];
            // A scoped enum has no conversion for the stream, so it goes out as its number.
            // Reordering the enumerators of such a type therefore changes the dumps even if the
            // layout stays the same.
            if constexpr (std::is_enum_v<T>)
                out << (x ? " " : "") << static_cast<int32_t>(value);
            else
                out << (x ? " " : "") << Number(value);
        }
        out << "\n";
    }
}

// Everything generation leaves in the maze, as text.
std::string Dump(const Maze& maze)
{
    // The golden files are compared with this text as a whole. Renaming a label, reordering the
    // grids or changing the spacing breaks them just as a moved draw does.
    std::ostringstream out;
    out << "seed " << maze.seed << " size " << maze.width << " " << maze.height << "\n";
    out << "twistiness " << maze.twistiness << " connectedness " << maze.connectedness << " sparseness "
        << maze.sparseness << " roundedness " << maze.roundedness << " rooms " << maze.roomCount << " pits "
        << maze.pitCount << "\n";
    // The test of empty room ranges finds this line by its opening words "room sides" and cuts it
    // out. If the label changes, find returns npos there and erase throws.
    out << "room sides " << maze.minRoomWidth << "-" << maze.maxRoomWidth << " x " << maze.minRoomHeight
        << "-" << maze.maxRoomHeight << " ground tiles " << maze.groundTileCount << " visited "
        << maze.visitedCount << "\n";
    Grid(out, "levels", maze, maze.levels);
    Grid(out, "kinds", maze, maze.kinds);
    Grid(out, "wall sets", maze, maze.wallSets);
    Grid(out, "ground tiles", maze, maze.groundTiles);
    Grid(out, "height offsets", maze, maze.heightOffsets);
    Grid(out, "x offsets", maze, maze.xOffsets);
    Grid(out, "z offsets", maze, maze.zOffsets);
    Grid(out, "water", maze, maze.waterCells);
    Grid(out, "fishing spots", maze, maze.fishingSpots);
    Grid(out, "props", maze, maze.propCells);
    Grid(out, "room ids", maze, maze.roomIds);
    Grid(out, "visited", maze, maze.visited);
    out << "rooms\n";
    // The size of roomExits decides how many rooms are written. The other room vectors are read at
    // the same index, so they must be at least as long.
    for (size_t r = 0; r < maze.roomExits.size(); ++r)
        out << r << " isolated " << maze.roomIsolated[r] << " centre " << maze.roomCentreX[r] << " "
            << maze.roomCentreY[r] << " size " << maze.roomWidths[r] << " " << maze.roomHeights[r]
            << " exits " << maze.roomExits[r] << "\n";
    out << "sounds\n";
    for (size_t s = 0; s < maze.soundNames.size(); ++s)
        out << maze.soundNames[s] << " at " << Number(maze.soundPositions[s].x) << " "
            << Number(maze.soundPositions[s].y) << " " << Number(maze.soundPositions[s].z) << " radius "
            << Number(maze.soundRadii[s]) << "\n";
    out << "placements\n";
    // Props go out in the order the maze holds them, so a change in placement order shows even
    // when the same props end up in the same cells.
    for (const auto& p : maze.props)
        out << p->propTemplate->model << " at " << p->cellX << " " << p->cellY << " offset "
            << Number(p->offset.x) << " " << Number(p->offset.y) << " " << Number(p->offset.z) << " rotation "
            << Number(p->rotation) << " scale " << Number(p->scale) << "\n";
    return out.str();
}

class MazeGenerationTest : public ::testing::Test
{
  protected:
    // Numbers the file names style1.dat, style2.dat and so on, so that two styles loaded in one
    // test do not share a file. Googletest builds a new fixture for each test, which starts the
    // count and the folder afresh.
    std::unique_ptr<LevelStyle> Style(const LevelStyleFile& file)
    {
        return maze_styles::LoadStyle(folder, file, "TEMPLATES/style" + std::to_string(++written) + ".dat");
    }

    TempFolder folder;
    int written = 0;
};

TEST_F(MazeGenerationTest, SeededMazesMatchTheirGoldenDumps)
{
    auto minimal = Style(maze_styles::MinimalStyle());
    auto full = Style(maze_styles::FullStyle());
    const struct
    {
        const char* file;
        LevelStyle* style;
        int32_t seed, depth;
    } cases[] = {
        {"maze_minimal_1234_1.txt", minimal.get(), 1234, 1},
        {"maze_full_1234_3.txt", full.get(), 1234, 3},
        {"maze_full_20021_7.txt", full.get(), 20021, 7},
    };
    // Being set is enough: a value of 0 or an empty value also turns regeneration on.
    const bool regenerate = std::getenv("MAZE_GOLDENS_REGENERATE") != nullptr;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string dump = Dump(Maze(*c.style, c.seed, c.depth));
        const std::string path = std::string(TEST_FIXTURE_DIR) + "/world/" + c.file;
        if (regenerate)
        {
            // The temporary stream is flushed and closed at the end of this statement, so the file
            // is complete before the failure is reported. Binary mode keeps the line ends the same
            // on each platform, here and when reading back.
            std::ofstream(path, std::ios::binary) << dump;
            // The failure is a non-fatal one, so the loop goes on and writes the dumps of the
            // remaining cases too. It still turns the run red, so a run that rewrites its own
            // expectations cannot pass as a check.
            ADD_FAILURE() << "wrote " << path << "; run again without MAZE_GOLDENS_REGENERATE";
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        // A fatal assertion leaves the whole test, so the cases after an absent dump are not
        // compared in that run.
        ASSERT_TRUE(in.good()) << "no golden dump at " << path;
        std::stringstream golden;
        golden << in.rdbuf();
        // Comparing inside EXPECT_TRUE keeps the failure message to one line. EXPECT_EQ would
        // print both dumps in full.
        EXPECT_TRUE(golden.str() == dump) << "the maze differs from " << path;
    }
}

TEST_F(MazeGenerationTest, AMazeIsAFunctionOfStyleSeedAndDepth)
{
    auto full = Style(maze_styles::FullStyle());
    // The seed a maze keeps is seed * depth * 2, as the grid tests show with 5 and 3 giving 30.
    // Here 77 and 4 give 616, and so do 154 and 2 below, while 77 and 5 give 770 and must lead to
    // another maze.
    const std::string first = Dump(Maze(*full, 77, 4));
    GameSrand(5); // whatever the generator held before
    EXPECT_EQ(Dump(Maze(*full, 77, 4)), first);
    EXPECT_NE(Dump(Maze(*full, 77, 5)), first);
    // Seed and depth only meet in their product.
    EXPECT_EQ(Dump(Maze(*full, 154, 2)), first);
}

// The rules of a finished maze, whatever the seed.
void ExpectFinishedMaze(const Maze& maze, const LevelStyle& style)
{
    EXPECT_EQ(maze.width % 4, 0);
    EXPECT_EQ(maze.height % 4, 0);
    // Dividing by 4 and multiplying back rounds the lower bound down as the generator does: a
    // minimum of 37 allows a side of 36. The upper bounds take the larger of the two limits, so a
    // style whose maximum lies below its minimum is still judged by its minimum.
    EXPECT_GE(maze.width, std::max(style.minWidth, kMazeSideMin) / 4 * 4);
    EXPECT_LE(maze.width, std::max(style.maxWidth, style.minWidth));
    EXPECT_GE(maze.height, std::max(style.minHeight, kMazeSideMin) / 4 * 4);
    EXPECT_LE(maze.height, std::max(style.maxHeight, style.minHeight));
    const auto rooms = static_cast<int32_t>(maze.roomExits.size());
    int32_t stairsUpCells = 0;
    for (int32_t x = 0; x < maze.width; ++x)
        for (int32_t y = 0; y < maze.height; ++y)
        {
            const int16_t level = maze.GetLevel(x, y);
            if (x == 0 || y == 0 || x == maze.width - 1 || y == maze.height - 1)
            {
                ASSERT_GT(level, 0) << "border cell " << x << "," << y;
            }
            // Looks at the eight neighbours. Cells off the grid read as level 1, so they count as
            // rock and an inner rock cell may lie on the border. For pits the grid bounds are
            // tested as well, so an inner pit cell needs eight real neighbours.
            bool rockAround = true, pitAround = true;
            for (int32_t i = x - 1; i <= x + 1; ++i)
                for (int32_t j = y - 1; j <= y + 1; ++j)
                    if (i != x || j != y)
                    {
                        rockAround = rockAround && maze.GetLevel(i, j) >= 1;
                        pitAround = pitAround && i >= 0 && j >= 0 && i < maze.width && j < maze.height &&
                                    maze.GetLevel(i, j) <= -1;
                    }
            // The rule runs one way: level 2 demands rock on all sides, but a cell surrounded by
            // rock is not required to have level 2. The same holds for level -2 and pits.
            if (level == 2)
            {
                ASSERT_TRUE(rockAround) << "inner rock at " << x << "," << y;
            }
            if (level == -2)
            {
                ASSERT_TRUE(pitAround) << "inner pit at " << x << "," << y;
            }
            ASSERT_GE(level, -2);
            ASSERT_LE(level, 2);
            const int32_t id = maze.GetRoomId(x, y);
            // An id of -1 marks a cell that belongs to no room. Other ids index roomExits and the
            // vectors beside it.
            ASSERT_TRUE(id >= -1 && id < rooms) << "room id " << id;
            if (maze.IsFishingSpot(x, y))
            {
                ASSERT_EQ(maze.IsWater(x, y), 1) << "fishing spot on dry ground at " << x << "," << y;
            }
            if (maze.GetCellKind(x, y) == MazeCellKind::StairDown)
            {
                ASSERT_EQ(level, -1);
            }
            if (maze.GetCellKind(x, y) == MazeCellKind::StairUp)
                ++stairsUpCells;
        }
    int32_t up = 0, down = 0;
    for (const auto& p : maze.props)
    {
        // Props keep off the outermost ring: in a maze 16 wide, cellX runs from 1 to 14.
        ASSERT_TRUE(p->cellX >= 1 && p->cellY >= 1 && p->cellX <= maze.width - 2 &&
                    p->cellY <= maze.height - 2);
        const MazeCellKind kind = maze.GetCellKind(p->cellX, p->cellY);
        // Counts props by the kind of the cell they stand on, not by their template. The totals of
        // one below therefore also fail if a second prop is put on a stairs cell.
        up += kind == MazeCellKind::StairUp;
        down += kind == MazeCellKind::StairDown;
    }
    EXPECT_EQ(up, 1);
    EXPECT_EQ(down, 1);
    // Counted over cells rather than props, and more than one is allowed: the stairs up may mark
    // several cells while a single prop stands on them.
    EXPECT_GE(stairsUpCells, 1);
}

void ExpectFiveHundredFinishedMazes(LevelStyle& style)
{
    for (int32_t seed = 1; seed <= 500; ++seed)
    {
        SCOPED_TRACE(seed);
        ExpectFinishedMaze(Maze(style, seed, 1), style);
        // An ASSERT in ExpectFinishedMaze returns from that function alone, so the loop has to ask
        // for failures itself. It stops at the first bad seed, which the scoped trace names,
        // instead of repeating similar reports for the seeds after it.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST_F(MazeGenerationTest, FiveHundredSeedsOfTheMinimalStyleKeepTheRulesOfAFinishedMaze)
{
    // The temporary unique_ptr lives until the end of the full statement, so the style outlasts
    // the mazes built inside the call.
    ExpectFiveHundredFinishedMazes(*Style(maze_styles::MinimalStyle()));
}

TEST_F(MazeGenerationTest, FiveHundredSeedsOfTheFullStyleKeepTheRulesOfAFinishedMaze)
{
    ExpectFiveHundredFinishedMazes(*Style(maze_styles::FullStyle()));
}

// The upper limit is exclusive: 6 to 7 can yield nothing but 6, and 6 to 6 is empty and falls back
// to its minimum. If the empty range skipped its draw, the later draws would shift and the two
// layouts would part. The size and parameter ranges behave otherwise, as the grid tests show:
// closed ones draw nothing.
TEST_F(MazeGenerationTest, AnEmptyRoomRangeGivesTheMinimumAndStillDraws)
{
    // A range of one value draws as a range of nothing would: both mazes come out the same.
    formats::StyleLines empty = maze_styles::FullRanges();
    empty.lines.insert(empty.lines.begin(), {{"MINIMUMROOMWIDTH", {"6"}}, {"MAXIMUMROOMWIDTH", {"6"}}});
    formats::StyleLines one = maze_styles::FullRanges();
    one.lines.insert(one.lines.begin(), {{"MINIMUMROOMWIDTH", {"6"}}, {"MAXIMUMROOMWIDTH", {"7"}}});
    auto a = Style(maze_styles::FullStyle(empty));
    auto b = Style(maze_styles::FullStyle(one));
    for (int32_t seed : {3, 4, 5})
    {
        SCOPED_TRACE(seed);
        // Only the kept limits differ.
        const auto withoutLimits = [](const Maze& maze)
        {
            // Cuts the text from "room sides" up to the line end, since the maximum room width is
            // 6 in one maze and 7 in the other. The ground tile and visited counts stand on the
            // same line and so drop out of the comparison too.
            std::string dump = Dump(maze);
            const size_t line = dump.find("room sides");
            return dump.erase(line, dump.find('\n', line) - line);
        };
        const Maze maze(*a, seed, 1);
        EXPECT_EQ(withoutLimits(maze), withoutLimits(Maze(*b, seed, 1)));
        for (const int32_t w : maze.roomWidths)
            EXPECT_EQ(w, 6);
    }
}

TEST_F(MazeGenerationTest, UnusableStylesStillEndWithAMaze)
{
    LevelStyleFile noStairs = maze_styles::FullStyle();
    // The expected count of no stairs relies on the full style listing its stairs props as its
    // first two entries. Reordering the props in that helper would make this case remove something
    // else.
    noStairs.props.erase(noStairs.props.begin(), noStairs.props.begin() + 2);
    LevelStyleFile oneWallEmptyRooms = maze_styles::MinimalStyle();
    oneWallEmptyRooms.walls.pop_back();
    // The minimum width of 9 lies above the maximum of 2, so the range is empty and not merely
    // narrow.
    oneWallEmptyRooms.keys.Set("MINIMUMROOMWIDTH", 9).Set("MAXIMUMROOMWIDTH", 2).Set("MINIMUMROOMHEIGHT", 40);
    LevelStyleFile bare;
    const struct
    {
        const char* name;
        LevelStyleFile file;
        bool stairs;
    } cases[] = {{"no stairs props", noStairs, false},
                 {"one wall set, empty room ranges", oneWallEmptyRooms, true},
                 {"a file of nothing", bare, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto style = Style(c.file);
        // Each style here must be reported by Validate and still give a maze below, so validation
        // does not stand in the way of construction.
        EXPECT_FALSE(style->Validate().empty());
        for (int32_t seed = 1; seed <= 2; ++seed)
        {
            const Maze maze(*style, seed, 2);
            for (int32_t x = 0; x < maze.width; ++x)
                EXPECT_GT(maze.GetLevel(x, 0), 0);
            // Recognises stairs by looking the template's pointer up in the style's lists for the
            // stairs locations. The loop relies on those locations being consecutive enumerators
            // from NorthStairsUp to WestStairsDown; an enumerator inserted between them would be
            // counted as stairs.
            const auto isStairs = [&style](const PropTemplate* prop)
            {
                for (int32_t k = static_cast<int32_t>(PropLocation::NorthStairsUp);
                     k <= static_cast<int32_t>(PropLocation::WestStairsDown); ++k)
                {
                    const auto& list = style->propsByLocation[static_cast<size_t>(k)];
                    if (std::count(list.begin(), list.end(), prop) > 0)
                        return true;
                }
                return false;
            };
            const auto stairs = std::count_if(maze.props.begin(), maze.props.end(),
                                              [&](const auto& p) { return isStairs(p->propTemplate); });
            // Two means one flight up and one down. A style without stairs props gets a maze with
            // none instead of failing.
            EXPECT_EQ(stairs, c.stairs ? 2 : 0);
        }
    }
}

TEST_F(MazeGenerationTest, TheCorridorWalkEndsAtItsStepLimit)
{
    auto style = Style(maze_styles::MinimalStyle());
    const struct
    {
        int64_t limit;
        // Limit 0 leaves just the starting cell, and limit 7 gives that cell plus one for each
        // step, 8 in all. The bounds below meet in both cases, so the count is exact. The large
        // limit allows anything from 8 halls to the 256 cells of the grid.
        int32_t most;
    } cases[] = {{0, 1}, {7, 8}, {1 << 20, 16 * 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.limit);
        auto maze = Maze::Blank(*style, 16, 16);
        // Seeding comes before InitGrids, which draws from the same generator, so the walk starts
        // from the same state in each case.
        GameSrand(11);
        maze->InitGrids(1);
        for (int32_t x = 0; x < 16; ++x)
            for (int32_t y = 0; y < 16; ++y)
                if (x == 0 || y == 0 || x == 15 || y == 15)
                {
                    // Marks the border ring as visited by hand, 60 cells in a grid of 16 by 16,
                    // and counts each one so that visitedCount agrees with the marks when the walk
                    // begins.
                    maze->visited[static_cast<size_t>(y * 16 + x)] = 1;
                    ++maze->visitedCount;
                }
        // The default limit is 100 steps per cell, 25600 here. It has to be read before the next
        // line replaces it.
        EXPECT_EQ(maze->corridorStepLimit, 100 * 16 * 16);
        maze->corridorStepLimit = c.limit;
        maze->CarveCorridors();
        const auto halls = std::count(maze->kinds.begin(), maze->kinds.end(), MazeCellKind::Hall);
        EXPECT_GE(halls, std::min(c.most, 8));
        EXPECT_LE(halls, c.most);
    }
}

TEST_F(MazeGenerationTest, PitsTakeTheFirstWallSetWhenThereIsOnlyOne)
{
    // Builds a minimal style whose wall sets are exactly the given tile levels, in that order. An
    // empty optional makes a wall set that has no tile level.
    const auto styleWith = [this](std::vector<std::optional<int>> levels)
    {
        LevelStyleFile file = maze_styles::MinimalStyle();
        file.walls.clear();
        for (const auto& level : levels)
        {
            LevelStyleFile::WallSet wall = maze_styles::Wall(0, "WALLS/stone.png");
            wall.tileLevel = level;
            file.walls.push_back(wall);
        }
        return Style(file);
    };
    // A pit takes the second wall set, index 1, when there is one, and otherwise index 0. The tile
    // follows the chosen set: levels 3 and 7 give tile 7, a lone 5 gives 5. Without a set, or when
    // the second set has no tile level, the tile is 0; the first set's level is not used in its
    // place.
    const struct
    {
        const char* name;
        std::vector<std::optional<int>> levels;
        int32_t tile;
        uint16_t set;
    } cases[] = {{"two sets", {3, 7}, 7, 1},
                 {"one set", {5}, 5, 0},
                 {"no set", {}, 0, 0},
                 {"second set without a tile level", {3, std::nullopt}, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto style = styleWith(c.levels);
        auto maze = Maze::Blank(*style, 16, 16);
        // 9 is a tile none of the cases expects, so a cell that AddPit left alone cannot be
        // mistaken for a painted one.
        maze->groundTiles.assign(maze->groundTiles.size(), 9);
        GameSrand(1);
        maze->AddPit(3, 3, 5, 5);
        EXPECT_EQ(maze->GetGroundTile(5, 5), c.tile);
        EXPECT_EQ(maze->GetWallSet(5, 5), c.set);
        EXPECT_EQ(maze->GetLevel(5, 5), -1);

        // The painted rim of a pit shows its wall set's tile.
        maze->groundTiles.assign(maze->groundTiles.size(), 9);
        maze->PaintWallSetGround();
        // With no wall sets there is nothing to paint, so the 9 from the refill stays. Otherwise
        // the rim shows the same tile the pit floor was given above.
        EXPECT_EQ(maze->GetGroundTile(4, 3), style->WallSetCount() == 0 ? 9 : c.tile);
    }
}

TEST_F(MazeGenerationTest, TheStairsDownOpenTheirBlockAndSinkIntoAHole)
{
    const struct
    {
        const char* name;
        std::vector<int> tileLevels;
        int32_t tile;
        uint16_t set;
    } cases[] = {{"two wall sets", {3, 7}, 7, 1}, {"one wall set", {5}, 5, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelStyleFile file = maze_styles::MinimalStyle();
        file.walls.clear();
        for (const int level : c.tileLevels)
            file.walls.push_back(maze_styles::Wall(level, "WALLS/stone.png"));
        auto style = Style(file);
        auto maze = Maze::Blank(*style, 16, 16);
        // Room walls along row 4 with room floor south of them: the stairs face north.
        for (int32_t x = 2; x <= 8; ++x)
            for (int32_t y = 5; y <= 8; ++y)
            {
                maze->SetLevel(x, y, 0);
                maze->SetCellKind(x, y, MazeCellKind::Room);
            }
        for (int32_t x = 1; x <= 9; ++x)
            maze->SetCellKind(x, 4, MazeCellKind::RoomWall);
        // Floods the grid and shifts its cells so that the clearing done around the hole becomes
        // visible. On a fresh grid the checks for dry ground and zero offsets would prove nothing.
        maze->waterCells.assign(maze->waterCells.size(), 1);
        maze->xOffsets.assign(maze->xOffsets.size(), 0.5f);
        GameSrand(3);
        maze->PlaceStairs();
        ASSERT_EQ(maze->props.size(), 2u);
        int32_t downX = -1, downY = -1;
        for (int32_t x = 0; x < 16; ++x)
            for (int32_t y = 0; y < 16; ++y)
                if (maze->GetCellKind(x, y) == MazeCellKind::StairDown)
                {
                    downX = x;
                    downY = y;
                }
        // downX stays -1 when no cell became StairDown. Stopping here keeps the checks below from
        // running around a position that does not exist.
        ASSERT_GE(downX, 0);
        EXPECT_EQ(maze->GetLevel(downX, downY), -1);
        // The hole itself keeps its water; the drying checked below applies to the cells around
        // it.
        EXPECT_EQ(maze->IsWater(downX, downY), 1);
        EXPECT_EQ(maze->GetGroundTile(downX, downY), c.tile);
        // Walks the block of 5 by 5 around the hole. Its cells must have become room floor, or
        // belong to the stairs up, even where rock or room wall stood before.
        for (int32_t i = downX - 2; i <= downX + 2; ++i)
            for (int32_t j = downY - 2; j <= downY + 2; ++j)
            {
                if (i == downX && j == downY)
                    continue;
                SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
                // The floor level is demanded just for coordinates 2 to 14, while the kind is
                // checked over the whole block.
                if (i >= 2 && i <= 14 && j >= 2 && j <= 14)
                {
                    EXPECT_EQ(maze->GetLevel(i, j), 0);
                }
                const MazeCellKind kind = maze->GetCellKind(i, j);
                EXPECT_TRUE(kind == MazeCellKind::Room || kind == MazeCellKind::StairUp);
                // Of the 24 cells around the hole, the 8 that touch it are dried, lose their
                // offset and take the hole's wall set. The 16 cells of the outer ring keep their
                // water.
                const bool near = std::abs(i - downX) <= 1 && std::abs(j - downY) <= 1;
                EXPECT_EQ(maze->IsWater(i, j), near ? 0 : 1);
                if (near)
                {
                    EXPECT_EQ(maze->GetWallSet(i, j), c.set);
                    EXPECT_EQ(maze->GetXOffset(i, j), 0.0f);
                }
            }
    }
}
} // namespace
