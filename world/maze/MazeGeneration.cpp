// Generation from the rock grid to the marked doors. The order of every draw below is the
// maze's identity: a change moves every later draw and every seed's layout with it.
#include "world/maze/Maze.h"

#include "app/RandomUtils.h"
#include "app/WeightedTable.h"
#include "platform/core/Random.h"
#include "world/style/LevelStyle.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace
{
// Directions of the corridor walk and the tunnels: 0 north, 1 south, 2 east, 3 west.
constexpr int32_t kStepX[4] = {0, 0, 1, -1};
// y grows to the south, so direction 0 lowers y. Each index pairs with the same index of kStepX;
// reordering one table alone would bend every walk below.
constexpr int32_t kStepY[4] = {-1, 1, 0, 0};

// Keeps the last three digits of the draw and maps 0..999 to -0.5..0.499 of the distortion. A draw
// of 12750 with distortion 0.4 gives (0.75 - 0.5) * 0.4 = 0.1.
float DistortionOf(int draw, float distortion)
{
    return (static_cast<float>(draw % 1000) * 0.001f - 0.5f) * distortion;
}

// Sums of a per-cell value over any rectangle of the grid, from one pass over it. The room
// and pit scores are such sums, so a search of every position costs one pass per room, not
// one pass per position.
class RectSums
{
  public:
    // The table has one extra row and column of zeros at the top and left, so entry (x + 1, y + 1)
    // holds the sum of all cells from (0, 0) to (x, y) and the first row and column need no
    // special case. The overlap of the two neighbouring sums is counted twice, hence the
    // subtraction.
    template <typename Value>
    RectSums(int32_t width, int32_t height, Value value)
        : stride(static_cast<size_t>(width) + 1), sums(stride * (static_cast<size_t>(height) + 1), 0)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                sums[At(x + 1, y + 1)] =
                    value(x, y) + sums[At(x, y + 1)] + sums[At(x + 1, y)] - sums[At(x, y)];
    }
    // The rectangle lies inside the grid.
    int64_t Sum(int32_t x, int32_t y, int32_t w, int32_t h) const
    {
        // Takes the whole sum up to the far corner, removes the strip to the left and the strip
        // above, and adds back the corner removed twice. In a 3 by 3 grid of ones, Sum(1, 1, 2, 2)
        // is 9 - 3 - 3 + 1 = 4.
        return sums[At(x + w, y + h)] - sums[At(x, y + h)] - sums[At(x + w, y)] + sums[At(x, y)];
    }

  private:
    size_t At(int32_t x, int32_t y) const { return static_cast<size_t>(y) * stride + static_cast<size_t>(x); }
    // Must stay declared before sums: members are initialised in declaration order and the size of
    // sums is computed from stride.
    size_t stride;
    std::vector<int64_t> sums;
};

// The first position, x outer and y inner, of the lowest score among those the search may
// take; (1, 1) when there is none.
template <typename Score>
void BestPosition(int32_t xEnd, int32_t yEnd, Score score, int32_t& bestX, int32_t& bestY)
{
    int32_t best = 9999999;
    bestX = bestY = 1;
    // Row and column 0 are left out and the end values are exclusive. For a grid 40 wide and a
    // room 6 wide the caller passes 33, so x reaches 32 at most and column x + w + 1, the far side
    // of the wall ring, is 39, the last one. The strict comparison keeps the first of equal
    // scores.
    for (int32_t x = 1; x < xEnd; ++x)
        for (int32_t y = 1; y < yEnd; ++y)
            if (const std::optional<int32_t> value = score(x, y); value && *value < best)
            {
                best = *value;
                bestX = x;
                bestY = y;
            }
}

enum class RoomShape
{
    Rectangle,
    Oval,
    Ring
};

// The oval's measure of a cell: below 50 inside, below 10 the core of a ring.
struct Oval
{
    // The centre lies halfway between the first and last cell, so an even side puts it between two
    // cells. A 7 by 7 oval has a = 25 and b = 20.25: three cells east of the centre scores 36 and
    // is inside, while the corner scores 36 + 44.4 and is outside. The core of such a ring is the
    // middle 3 by 3, whose corners score 4 + 4.9.
    Oval(int32_t x, int32_t y, int32_t w, int32_t h)
        : a((static_cast<float>(w) - 2.0f) * (static_cast<float>(w) - 2.0f)),
          b((static_cast<float>(h) - 2.5f) * (static_cast<float>(h) - 2.5f)),
          fx(static_cast<float>(w - 1 + 2 * x) * 0.5f), fy(static_cast<float>(h - 1 + 2 * y) * 0.5f)
    {
    }
    float At(int32_t i, int32_t j) const
    {
        const float dx = static_cast<float>(i) - fx, dy = static_cast<float>(j) - fy;
        return dx * dx * 100.0f / a + dy * dy * 100.0f / b;
    }
    float a, b, fx, fy;
};
} // namespace

// Each step reads the levels and kinds left by the one before, so the calls cannot be reordered
// even where they draw nothing. Rooms are placed by how they meet the corridors, the linking steps
// need the rooms, pits look for room floor, and the clean-up and marking steps need the final
// floor.
void Maze::Generate()
{
    // Starts from solid rock at level 1 and clears the visited count, so the border can be marked
    // only after it.
    InitGrids(1);
    for (int32_t x = 0; x < width; ++x)
    {
        // The border counts as visited from the start because the walk does not dig there, and its
        // stopping test compares the count with the whole grid. Corners are passed twice but
        // counted once.
        MarkVisited(x, 0);
        MarkVisited(x, height - 1);
    }
    for (int32_t y = 0; y < height; ++y)
    {
        MarkVisited(0, y);
        MarkVisited(width - 1, y);
    }
    CarveCorridors();
    RemoveDeadEnds();
    PlaceRooms(roomCount);
    // PrepareRoomBlock judged isolation when each room was placed. This count, taken with all
    // rooms in place, adds the rooms that have no open side left; it sets flags but clears none.
    CountRoomExits();
    for (size_t r = 0; r < roomExits.size(); ++r)
        if (roomExits[r] == 0)
            roomIsolated[r] = true;
    ConnectIsolatedRooms();
    ConnectDeadEnds();
    PlacePits(pitCount);
    // Runs after the last step that opens rock, so that no floor cell goes into the following
    // steps with the kind of a wall.
    FixFloorWalls();
    FillStrayFloor();
    PlaceStairs();
    RaiseInnerLevels();
    PaintWallSetGround();
    // Tunnels, pits and filled floor have changed the openings since the first count. It has to
    // come before MarkDoors: a room cell turned into a door is no longer of kind Room and would be
    // counted as an exit of its own room.
    CountRoomExits();
    MarkDoors();
    PlaceProps();
}

// Counts a cell only the first time it is marked, so visitedCount equals the number of marked
// cells however much the marked blocks overlap. Positions off the grid are ignored, which lets
// callers mark neighbours without checking.
void Maze::MarkVisited(int32_t x, int32_t y)
{
    if (!Inside(x, y))
        return;
    uint8_t& mark = visited[Index(x, y)];
    if (mark == 0)
    {
        mark = 1;
        ++visitedCount;
    }
}

void Maze::InitGrids(int16_t level)
{
    visitedCount = 0;
    // The draws run x outer, y inner, and within a cell height, then z, then x, then the ground
    // tile. Swapping the loops or the lines would hand the same draws to other cells or fields.
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
        {
            const size_t i = Index(x, y);
            heightOffsets[i] = DistortionOf(GameRand(), heightDistortion);
            const float z = DistortionOf(GameRand(), xyDistortion);
            zOffsets[i] = z;
            xOffsets[i] = DistortionOf(GameRand(), xyDistortion);
            levels[i] = level;
            const int tile = style->groundPicker.Pick();
            // A pick beyond the loaded tiles falls back to tile 0.
            groundTiles[i] = tile >= groundTileCount ? 0 : tile;
            wallSets[i] = 0;
            visited[i] = 0;
            kinds[i] = MazeCellKind::Solid;
            waterCells[i] = fishingSpots[i] = propCells[i] = 0;
            // -1 means no room; room indices start at 0.
            roomIds[i] = -1;
        }
}

// Digs one cell per step from a start cell. A new cell may touch no floor but the cell it was dug
// from, so the corridors form a tree without loops and parallel ones keep rock between them. Loops
// come later, from ConnectDeadEnds.
void Maze::CarveCorridors()
{
    int32_t cx = 0, cy = 0;
    // Without a start cell nothing is carved and the first direction is not drawn either.
    if (!PickStartCell(cx, cy))
        return;
    MarkVisited(cx, cy);
    SetLevel(cx, cy, 0);
    SetCellKind(cx, cy, MazeCellKind::Hall);
    for (int32_t d = 0; d < 4; ++d)
        MarkVisited(cx + kStepX[d], cy + kStepY[d]);

    const int32_t cells = width * height;
    // Drawn before the size test, so a grid too small to walk still uses this draw.
    int32_t dir = GameRand() % 4;
    if (visitedCount >= cells - 4)
        return;
    const auto floor = [this](int32_t x, int32_t y) { return Inside(x, y) && GetLevel(x, y) == 0; };
    // Cells the walk cannot reach under its rules would keep it going for ever; after its
    // step limit carving stops with the maze as it is.
    int64_t steps = 0;
    // Counts steps only once fewer than 20 cells are unmarked. The last few may be out of reach,
    // and after 10000 such steps the walk gives up on them.
    int32_t stall = 0;
    do
    {
        if (stall >= 10000 || ++steps > corridorStepLimit)
            return;
        if (visitedCount > cells - 20)
            ++stall;
        // twistiness is in thousandths. At 400 the direction is redrawn in about 40 percent of
        // steps, and one redraw in four gives the old direction again, so about 30 percent of them
        // really change it.
        if (GameRand() % 1000 < twistiness)
            dir = GameRand() % 4;
        bool tried[4] = {false, false, false, false};
        int32_t nx = 0, ny = 0;
        for (;;)
        {
            // All four directions from here are blocked, so the walk jumps to a random floor cell
            // and branches from there. That cell then passes through the code below as if newly
            // dug, which leaves its level at 0 and uses up a step.
            if (tried[0] && tried[1] && tried[2] && tried[3])
            {
                RandomCellWithLevel(nx, ny, 0);
                break;
            }
            // Redraws until an untried direction comes up, so the number of draws in a step varies
            // with the surroundings.
            if (tried[dir])
            {
                dir = GameRand() % 4;
                continue;
            }
            tried[dir] = true;
            nx = cx + kStepX[dir];
            ny = cy + kStepY[dir];
            // Leaves the outermost ring of cells as rock and refuses cells that are already floor.
            if (nx < 1 || ny < 1 || nx > width - 2 || ny > height - 2 || GetLevel(nx, ny) == 0)
                continue;
            // The cell being left is the one floor neighbour allowed. Only the four sides are
            // tested, so two corridors may still meet at a corner.
            bool touches = false;
            for (int32_t d = 0; d < 4; ++d)
            {
                const int32_t ax = nx + kStepX[d], ay = ny + kStepY[d];
                if ((ax != cx || ay != cy) && floor(ax, ay))
                    touches = true;
            }
            if (!touches)
                break;
        }
        SetLevel(nx, ny, 0);
        SetCellKind(nx, ny, MazeCellKind::Hall);
        // Marks the rock around the new cell as well, since digging there would mostly touch this
        // corridor. The count can therefore approach the whole grid while much of it is still
        // rock.
        for (int32_t ax = nx - 1; ax <= nx + 1; ++ax)
            for (int32_t ay = ny - 1; ay <= ny + 1; ++ay)
                MarkVisited(ax, ay);
        cx = nx;
        cy = ny;
    } while (visitedCount < cells - 4);
}

// Shortens corridors from their ends, one sweep per unit of sparseness, and stops as soon as 100
// floor cells remain. Because the grid changes during the sweep, the end facing low x goes faster:
// on a straight corridor from x = 5 to 9 with its open end at 5, removing 5 leaves 6 with one
// neighbour just before 6 is visited. An open end at 9 loses one cell per sweep.
void Maze::RemoveDeadEnds()
{
    int32_t floorCount = static_cast<int32_t>(std::count(levels.begin(), levels.end(), int16_t{0}));
    for (int32_t pass = 0; pass < sparseness && floorCount > 100; ++pass)
    {
        // A pass that removes nothing leaves the grid as the next pass would find it, and the
        // step draws nothing, so stopping there changes no maze.
        bool removed = false;
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y)
                if (floorCount > 100 && FloorNeighbourCount(x, y) == 1 &&
                    GetCellKind(x, y) != MazeCellKind::Room)
                {
                    --floorCount;
                    SetLevel(x, y, 1);
                    SetCellKind(x, y, MazeCellKind::Solid);
                    removed = true;
                }
        if (!removed)
            break;
    }
}

int32_t Maze::RandomSide(int32_t lo, int32_t hi) const
{
    // The draw is made even when the range is empty, so the sequence keeps its length.
    const int draw = GameRand();
    // hi itself is not reached: lo 4, hi 9 and a draw of 23 give 23 % 5 + 4 = 7. An empty or
    // reversed range gives lo, which also avoids a remainder by zero.
    return hi > lo ? draw % (hi - lo) + lo : lo;
}

void Maze::PlaceRooms(int32_t count)
{
    for (int32_t r = 0; r < count; ++r)
    {
        // Width, height and shape are drawn in this order for each room, ahead of the draws its
        // Add method makes.
        int32_t w = RandomSide(minRoomWidth, maxRoomWidth);
        int32_t h = RandomSide(minRoomHeight, maxRoomHeight);
        const int32_t s = RandomInt(0, 1000);
        const RoomShape shape = s < 500 ? RoomShape::Rectangle : s < 750 ? RoomShape::Oval : RoomShape::Ring;
        if (shape == RoomShape::Ring)
        {
            // A ring needs room for its core. In a 4 by 4 oval the four middle cells score 17.4,
            // above the limit of 10, so there would be no core; at 5 by 5 the middle cell scores 0
            // and the eight around it stay floor. This runs after the draws, so it does not shift
            // the sequence.
            w = std::max(w, 5);
            h = std::max(h, 5);
        }
        // ScoreRoomPlacement of every position, each rectangle read from the sums (every
        // position searched lies inside the grid).
        const auto floor = [this](int32_t cx, int32_t cy) { return Inside(cx, cy) && GetLevel(cx, cy) == 0; };
        // Lower is better. Rock away from any floor scores -500, while a cell of a straight
        // corridor scores 300 for itself and its two neighbours, so rooms settle where they
        // replace the most rock and the least floor. The table is rebuilt for each room because
        // the previous one changed the grid.
        const RectSums score(width, height,
                             [&](int32_t i, int32_t j)
                             {
                                 const MazeCellKind kind = GetCellKind(i, j);
                                 return 100 * (floor(i, j) + floor(i, j - 1) + floor(i, j + 1) +
                                               floor(i - 1, j) + floor(i + 1, j)) -
                                        (GetLevel(i, j) == 1 ? 500 : 0) +
                                        (kind == MazeCellKind::Room || kind == MazeCellKind::RoomWall ? 200
                                                                                                      : 0);
                             });
        // Counts corridor, room and room wall cells. A rectangle with none would lie in bare rock
        // away from everything, and the search skips it although it would have the lowest score.
        const RectSums marked(width, height,
                              [&](int32_t i, int32_t j)
                              {
                                  const MazeCellKind kind = GetCellKind(i, j);
                                  return kind == MazeCellKind::Hall || kind == MazeCellKind::Room ||
                                                 kind == MazeCellKind::RoomWall
                                             ? 1
                                             : 0;
                              });
        int32_t bestX = 1, bestY = 1;
        BestPosition(
            width - w - 1, height - h - 1,
            [&](int32_t x, int32_t y) -> std::optional<int32_t>
            {
                const auto value = static_cast<int32_t>(score.Sum(x, y, w, h));
                if (marked.Sum(x, y, w, h) == 0 || value == -999)
                    return std::nullopt;
                return value;
            },
            bestX, bestY);
        if (shape == RoomShape::Rectangle)
            AddRectRoom(bestX, bestY, w, h);
        else if (shape == RoomShape::Oval)
            AddOvalRoom(bestX, bestY, w, h);
        else
            AddRingRoom(bestX, bestY, w, h);
    }
}

// Cell by cell form of the score that PlaceRooms reads from its sums; a change to the weights has
// to be made in both. Here a position may reach off the grid, and such cells cost the same 500 as
// rock.
int32_t Maze::ScoreRoomPlacement(int32_t x, int32_t y, int32_t w, int32_t h) const
{
    if (w <= 0)
        return -999;
    const auto floor = [this](int32_t cx, int32_t cy) { return Inside(cx, cy) && GetLevel(cx, cy) == 0; };
    int32_t score = 0;
    bool holdsHall = false, touchesRoom = false;
    for (int32_t i = x; i < x + w; ++i)
        for (int32_t j = y; j < y + h; ++j)
        {
            score +=
                100 * (floor(i, j) + floor(i, j - 1) + floor(i, j + 1) + floor(i - 1, j) + floor(i + 1, j));
            if (!Inside(i, j) || GetLevel(i, j) == 1)
                score -= 500;
            const MazeCellKind kind = GetCellKind(i, j);
            if (kind == MazeCellKind::Room || kind == MazeCellKind::RoomWall)
            {
                score += 200;
                touchesRoom = true;
            }
            else if (kind == MazeCellKind::Hall)
                holdsHall = true;
        }
    // Each real score is a multiple of 100, so -999 cannot be mistaken for one.
    return holdsHall || touchesRoom ? score : -999;
}

// Readies the grid around a room and tells whether no corridor runs through it. It must be called
// before the room is carved, since carving turns the corridor cells it looks for into Room. The
// block runs from x - 1 to x + w + 1 inclusive, w + 3 columns, and the caller's tests choose the
// cells within it.
bool Maze::PrepareRoomBlock(int32_t x, int32_t y, int32_t w, int32_t h, const CellTest& inside,
                            const CellTest& takesSet, const CellTest& wall)
{
    bool isolated = true;
    uint16_t wallSet = 0;
    for (int32_t i = x - 1; i <= x + w + 1; ++i)
        for (int32_t j = y - 1; j <= y + h + 1; ++j)
        {
            if (inside(i, j) && GetCellKind(i, j) == MazeCellKind::Hall)
                isolated = false;
            if (GetCellKind(i, j) == MazeCellKind::Room)
            {
                wallSet = GetWallSet(i, j);
                // Ends the current column only. The scan goes on with the next one, so the last
                // column holding a room cell decides the wall set.
                break;
            }
        }
    // A room touching an older room takes that room's wall set.
    for (int32_t i = x - 1; i <= x + w + 1; ++i)
        for (int32_t j = y - 1; j <= y + h + 1; ++j)
            if (takesSet(i, j) && Inside(i, j) && GetCellKind(i, j) != MazeCellKind::Room)
                wallSets[Index(i, j)] = wallSet;
    // Only rock becomes wall. A corridor crossing the ring keeps its kind and stays open as the
    // way in.
    for (int32_t i = x - 1; i <= x + w + 1; ++i)
        for (int32_t j = y - 1; j <= y + h + 1; ++j)
            if (wall(i, j) && Inside(i, j) && GetCellKind(i, j) != MazeCellKind::Room && GetLevel(i, j) > 0)
                SetCellKind(i, j, MazeCellKind::RoomWall);
    return isolated;
}

// The room arrays run in parallel and are indexed by room id. The Add methods take the current
// size as the id before carving, so each must append exactly one record at its end. The exit count
// stays 0 until CountRoomExits fills it.
void Maze::AddRoomRecord(bool isolated, int32_t centreX, int32_t centreY, int32_t w, int32_t h)
{
    roomIsolated.push_back(isolated);
    roomCentreX.push_back(centreX);
    roomCentreY.push_back(centreY);
    roomWidths.push_back(w);
    roomHeights.push_back(h);
    roomExits.push_back(0);
}

void Maze::AddRectRoom(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const auto n = static_cast<int32_t>(roomWidths.size());
    // Drawn before the grid is touched, for every rectangular room. About seven in ten get a row
    // of pillars along their edges.
    const bool doors = RandomInt(0, 100) < 70;
    // Column x + w and row y + h belong to neither the room nor its wall ring.
    const bool isolated = PrepareRoomBlock(
        x, y, w, h, [&](int32_t i, int32_t j) { return i >= x && i < x + w && j >= y && j < y + h; },
        [](int32_t, int32_t) { return true; },
        [&](int32_t i, int32_t j) { return i == x - 1 || i == x + w + 1 || j == y - 1 || j == y + h + 1; });
    for (int32_t i = x; i < x + w; ++i)
        for (int32_t j = y; j < y + h; ++j)
        {
            if (!Inside(i, j))
                continue;
            SetLevel(i, j, 0);
            SetCellKind(i, j, MazeCellKind::Room);
            const bool edge = j == y || j == y + h - 1 || i == x || i == x + w - 1;
            const auto hall = [this](int32_t a, int32_t b)
            { return GetCellKind(a, b) == MazeCellKind::Hall; };
            // Read before the cell takes the new id below, so that the pillar test can tell
            // whether the cell belongs to an older room.
            const int32_t id = GetRoomId(i, j);
            // Every second edge cell turns into a pillar, except beside a corridor, where it would
            // block the entrance, and where an older room already owns the cell. For a 5 by 5 room
            // at (4, 4) the top row gets pillars at x = 5 and 7, whose coordinate sums 9 and 11
            // are odd.
            if (doors && edge && !hall(i, j - 1) && !hall(i, j + 1) && !hall(i - 1, j) && !hall(i + 1, j) &&
                (id < 0 || id == n) && (i + j) % 2 == 1)
            {
                SetLevel(i, j, 1);
                SetCellKind(i, j, MazeCellKind::RoomWall);
            }
            // Pillars carry the room's id too; CountRoomExits passes over them by their level.
            roomIds[Index(i, j)] = n;
        }
    if (doors)
    {
        // Pillars at both sides of a corner would close it in; the cell beside it opens.
        const auto floor = [this](int32_t a, int32_t b) { return Inside(a, b) && GetLevel(a, b) == 0; };
        const auto open = [this](int32_t a, int32_t b)
        {
            SetLevel(a, b, 0);
            SetCellKind(a, b, MazeCellKind::Room);
        };
        const int32_t x0 = x, x1 = x + w - 1, y0 = y, y1 = y + h - 1;
        // In that 5 by 5 room at (4, 4), corner (4, 8) is floor between pillars at (4, 7) and (5,
        // 8). Opening (4, 7) joins the corner to the inside through (5, 7).
        if (floor(x0, y1) && !floor(x0, y1 - 1) && !floor(x0 + 1, y1))
            open(x0, y1 - 1);
        if (floor(x1, y1) && !floor(x1, y1 - 1) && !floor(x1 - 1, y1))
            open(x1, y1 - 1);
        if (floor(x0, y0) && !floor(x0, y0 + 1) && !floor(x0 + 1, y0))
            open(x0, y0 + 1);
        if (floor(x1, y0) && !floor(x1, y0 + 1) && !floor(x1 - 1, y0))
            open(x1, y0 + 1);
    }
    AddRoomRecord(isolated, x + w / 2, y + h / 2, w, h);
}

void Maze::AddOvalRoom(int32_t x, int32_t y, int32_t w, int32_t h)
{
    AddRoundRoom(x, y, w, h, false);
}

void Maze::AddRingRoom(int32_t x, int32_t y, int32_t w, int32_t h)
{
    AddRoundRoom(x, y, w, h, true);
}

// Carves the cells the oval measure puts inside. The rest of the block, corners of the rectangle
// included, goes to PrepareRoomBlock as wall, so the rock around the curve becomes RoomWall.
void Maze::AddRoundRoom(int32_t x, int32_t y, int32_t w, int32_t h, bool ring)
{
    const auto n = static_cast<int32_t>(roomWidths.size());
    const Oval oval(x, y, w, h);
    const auto inside = [&oval](int32_t i, int32_t j) { return oval.At(i, j) < 50.0f; };
    int32_t centreX = x + w / 2, centreY = y + h / 2;
    const bool isolated = PrepareRoomBlock(x, y, w, h, inside, inside,
                                           [&inside](int32_t i, int32_t j) { return !inside(i, j); });
    for (int32_t i = x; i < x + w; ++i)
        for (int32_t j = y; j < y + h; ++j)
        {
            const float s = oval.At(i, j);
            if (s >= 50.0f || !Inside(i, j))
                continue;
            // The core turns back into rock even where a corridor crossed it, and it is not given
            // this room's id.
            if (ring && s < 10.0f)
            {
                SetLevel(i, j, 1);
                SetCellKind(i, j, MazeCellKind::Solid);
                continue;
            }
            roomIds[Index(i, j)] = n;
            SetLevel(i, j, 0);
            SetCellKind(i, j, MazeCellKind::Room);
            // A ring's middle is rock; its centre is the last floor cell of the ring.
            if (ring)
            {
                // ConnectIsolatedRooms digs from and towards the centre, so it has to be a floor
                // cell. A 7 by 7 ring at (10, 10) ends with (16, 14): in the last column row 14
                // scores 40.9 and row 15 already 55.8.
                centreX = i;
                centreY = j;
            }
        }
    AddRoomRecord(isolated, centreX, centreY, w, h);
}

// Counts open sides rather than doors: each floor cell of a room adds one for every side leading
// to floor that is not the same room's, so an opening two cells wide counts 2. The counts are
// cleared first, so it can be run again after the grid changes.
void Maze::CountRoomExits()
{
    std::fill(roomExits.begin(), roomExits.end(), 0);
    const auto rooms = static_cast<int32_t>(roomExits.size());
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
        {
            const int32_t r = GetRoomId(x, y);
            // Pillars and cells later sunk into a pit keep their room id, so the level test is
            // what leaves them out.
            if (r < 0 || r >= rooms || GetLevel(x, y) != 0)
                continue;
            for (int32_t d = 0; d < 4; ++d)
            {
                const int32_t nx = x + kStepX[d], ny = y + kStepY[d];
                if (Inside(nx, ny) && GetLevel(nx, ny) == 0 &&
                    (GetCellKind(nx, ny) != MazeCellKind::Room || GetRoomId(nx, ny) != r))
                    ++roomExits[static_cast<size_t>(r)];
            }
        }
}

// Digs from each isolated room towards a connected room or, failing that, a corridor cell. A room
// is marked connected as soon as its tunnel arrives, which makes it a possible target for the
// rooms after it.
void Maze::ConnectIsolatedRooms()
{
    GameRand(); // drawn and never used, as the sequence always had it
    const auto rooms = static_cast<int32_t>(roomIsolated.size());
    for (int32_t r = 0; r < rooms; ++r)
    {
        if (!roomIsolated[static_cast<size_t>(r)])
            continue;
        int32_t target = -1;
        // Each connected room gets its own draw with a chance of about one in ten, and the last to
        // pass wins. No draw is made for the room itself or for isolated ones, so the number of
        // draws depends on the flags.
        for (int32_t k = 0; k < rooms; ++k)
            if (k != r && !roomIsolated[static_cast<size_t>(k)] && RandomInt(0, 1000) < 100)
                target = k;
        int32_t goalX = 0, goalY = 0;
        if (target >= 0)
        {
            goalX = roomCentreX[static_cast<size_t>(target)];
            goalY = roomCentreY[static_cast<size_t>(target)];
        }
        else
            RandomCellWithKind(goalX, goalY, MazeCellKind::Hall);

        int32_t px = roomCentreX[static_cast<size_t>(r)], py = roomCentreY[static_cast<size_t>(r)];
        bool done = false;
        while (!done)
        {
            // Goes the whole way in x first and then in y, one cell at a time: from (5, 5) to (9,
            // 2) is four steps east and three north.
            if (px != goalX)
                px += px < goalX ? 1 : -1;
            else if (py != goalY)
                py += py < goalY ? 1 : -1;
            if (Inside(px, py) && GetLevel(px, py) == 0)
            {
                const int32_t id = GetRoomId(px, py);
                // Stops early on meeting a corridor or another room that is connected. The room's
                // own cells do not count, and another isolated room is crossed without stopping,
                // since joining it alone would leave both cut off.
                if (id != r && (GetCellKind(px, py) == MazeCellKind::Hall || id >= 0))
                    done = id < 0 || id >= rooms || !roomIsolated[static_cast<size_t>(id)];
            }
            if (px == goalX && py == goalY)
                done = true;
            if (done)
                roomIsolated[static_cast<size_t>(r)] = false;
            const MazeCellKind kind = GetCellKind(px, py);
            // Only dug rock becomes Hall; room floor on the way keeps its kind.
            if (GetLevel(px, py) != 0 && (kind == MazeCellKind::Solid || kind == MazeCellKind::RoomWall))
                SetCellKind(px, py, MazeCellKind::Hall);
            SetLevel(px, py, 0);
        }
    }
}

// Extends some dead ends until they meet floor, which adds the loops the corridor walk avoids. The
// direction carries over from one tunnel to the next, so each tunnel influences those after it.
void Maze::ConnectDeadEnds()
{
    int32_t dir = GameRand() % 4;
    const auto inner = [this](int32_t x, int32_t y)
    { return x >= 1 && y >= 1 && x <= width - 2 && y <= height - 2; };
    for (int32_t x = 1; x < width - 1; ++x)
        for (int32_t y = 1; y < height - 1; ++y)
        {
            if (FloorNeighbourCount(x, y) != 1 || GetCellKind(x, y) != MazeCellKind::Hall)
                continue;
            // connectedness is in thousandths: 0 leaves every dead end, 1000 extends each one
            // found.
            if (GameRand() % 1000 >= connectedness)
                continue;
            // Every step opens a cell that was not floor, so the tunnel ends within the grid.
            int32_t cx = x, cy = y;
            for (;;)
            {
                if (GameRand() % 1000 < twistiness)
                    dir = GameRand() % 4;
                int32_t nx = cx + kStepX[dir], ny = cy + kStepY[dir];
                // Redraws until the next cell is clear of the outermost ring, which stays rock.
                while (!inner(nx, ny))
                {
                    dir = GameRand() % 4;
                    nx = cx + kStepX[dir];
                    ny = cy + kStepY[dir];
                }
                // On the first step this may be the corridor the dead end belongs to; the tunnel
                // then ends without opening anything.
                if (GetLevel(nx, ny) == 0)
                    break;
                SetLevel(nx, ny, 0);
                SetCellKind(nx, ny, MazeCellKind::Hall);
                cx = nx;
                cy = ny;
            }
        }
}

void Maze::PlacePits(int32_t count)
{
    for (int32_t p = 0; p < count; ++p)
    {
        // The upper limits are exclusive, 4 and 7 giving 4 to 6, and each has to be greater than
        // its lower limit, because the remainder divides by their difference.
        const int32_t w = GameRand() % (maxPitWidth - minPitWidth) + minPitWidth;
        const int32_t h = GameRand() % (maxPitHeight - minPitHeight) + minPitHeight;
        // ScorePitPlacement of every position, read from the sums.
        const RectSums scores(width, height,
                              [this](int32_t i, int32_t j) { return ScorePitPlacement(i, j, 1, 1); });
        int32_t bestX = 1, bestY = 1;
        BestPosition(
            width - w - 1, height - h - 1,
            [&](int32_t x, int32_t y)
            { return std::optional<int32_t>(static_cast<int32_t>(scores.Sum(x, y, w, h))); },
            bestX, bestY);
        AddPit(bestX, bestY, w, h);
    }
}

// Lower is better, which draws pits into open rooms. A room cell with floor on all sides scores -3
// - 4 - 200 = -207, a straight corridor cell -5 and plain rock away from floor 100. An existing
// pit cell adds 300, which keeps pits apart where there is space.
int32_t Maze::ScorePitPlacement(int32_t x, int32_t y, int32_t w, int32_t h) const
{
    const auto floor = [this](int32_t cx, int32_t cy) { return Inside(cx, cy) && GetLevel(cx, cy) == 0; };
    int32_t score = 0;
    for (int32_t i = x; i < x + w; ++i)
        for (int32_t j = y; j < y + h; ++j)
        {
            if (floor(i, j))
                score -= 3;
            score -= floor(i, j - 1) + floor(i, j + 1) + floor(i - 1, j) + floor(i + 1, j);
            const int16_t level = GetLevel(i, j);
            if (level >= 1)
                score += 100;
            if (level < 0)
                score += 300;
            const MazeCellKind kind = GetCellKind(i, j);
            if (kind == MazeCellKind::Room)
                score -= 200;
            else if (kind == MazeCellKind::RoomWall)
                score += 100;
        }
    return score;
}

// Sinks the rectangle except for a rim one cell wide, then levels the rim and sets wall set,
// water, ground tiles and heights around it. The water test reads the finished levels, so it has
// to follow both carving loops.
void Maze::AddPit(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const bool stones = RandomInt(0, 100) < 50;
    // A style of one wall set has no second set for its pits: they take the first.
    const uint16_t pitSet = style->WallSetCount() > 1 ? 1 : 0;
    const int32_t pitTile = style->WallTileLevel(pitSet);
    for (int32_t i = x + 1; i <= x + w - 2; ++i)
        for (int32_t j = y + 1; j <= y + h - 2; ++j)
        {
            if (GetCellKind(i, j) == MazeCellKind::RoomWall)
                continue;
            SetLevel(i, j, -1);
            SetCellKind(i, j, MazeCellKind::Pit);
            // Stepping stones along the rim.
            const bool rim = i == x + 1 || i == x + w - 2 || j == y + 1 || j == y + h - 2;
            // The coordinate that runs along the side in question, so stones alternate on all four
            // sides. With x = 10 and w = 6 the top row spans 11 to 14 and gets stones at 12 and
            // 14.
            const int32_t c = j == y + 1 || j == y + h - 2 ? i : j;
            if (stones && rim && c % 2 == 0)
            {
                SetLevel(i, j, 0);
                SetCellKind(i, j, MazeCellKind::Room);
            }
        }
    for (int32_t i = x; i < x + w; ++i)
        for (int32_t j = y; j < y + h; ++j)
        {
            if (!Inside(i, j))
                continue;
            // Rock left in the rectangle, the room walls passed over above included, becomes
            // floor, so the rim can be walked.
            if (GetLevel(i, j) > 0)
            {
                SetLevel(i, j, 0);
                SetCellKind(i, j, MazeCellKind::Room);
            }
            wallSets[Index(i, j)] = pitSet;
        }
    for (int32_t i = x - 1; i < x + w; ++i)
        for (int32_t j = y - 1; j < y + h; ++j)
            if (Inside(i, j) && (GetLevel(i, j) < 0 || (GetLevel(i, j) < 1 && HasEdgeCorner(i, j))))
                waterCells[Index(i, j)] = style->hasWater ? 1 : 0;
    for (int32_t i = x + 1; i < x + w; ++i)
        for (int32_t j = y + 1; j < y + h; ++j)
            if (Inside(i, j))
                groundTiles[Index(i, j)] = pitTile;
    // Flattens one column and one row more than the rectangle holds, on its far sides.
    for (int32_t i = x; i <= x + w; ++i)
        for (int32_t j = y; j <= y + h; ++j)
            if (Inside(i, j))
                heightOffsets[Index(i, j)] = 0.0f;
    if (style->hasWater && !style->waterSound.empty())
    {
        // The three sound arrays run in parallel, so each sound appends to all of them. z is drawn
        // before x; the order is part of the sequence.
        soundNames.push_back(style->waterSound);
        soundRadii.push_back(style->waterSoundRadius);
        const float z = RandomFloat(static_cast<float>(y), static_cast<float>(y + h));
        const float soundX = RandomFloat(static_cast<float>(x), static_cast<float>(x + w));
        soundPositions.push_back(Vec3{soundX, 0.0f, z});
    }
}

// Gives floor cells that still carry the wall kind the kind Room. MarkDoors looks for Room
// neighbours and would miss a doorway beside such a cell.
void Maze::FixFloorWalls()
{
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
            if (GetLevel(x, y) == 0 && GetCellKind(x, y) == MazeCellKind::RoomWall)
                SetCellKind(x, y, MazeCellKind::Room);
}

void Maze::FillStrayFloor()
{
    const auto sunk = [this](int32_t x, int32_t y) { return Inside(x, y) && GetLevel(x, y) < 0; };
    // Off the grid counts as rock here but not as pit above, so a floor cell on the border can be
    // filled but not sunk.
    const auto raised = [this](int32_t x, int32_t y) { return !Inside(x, y) || GetLevel(x, y) > 0; };
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
        {
            const int32_t n = FloorNeighbourCount(x, y);
            // A floor cell with pit on all four sides cannot be walked to, so it sinks and the
            // water around it is set to match. Stepping stones beside the rim have floor on one
            // side and stay.
            if (GetLevel(x, y) == 0 && sunk(x, y - 1) && sunk(x, y + 1) && sunk(x - 1, y) && sunk(x + 1, y))
            {
                SetLevel(x, y, -1);
                SetCellKind(x, y, MazeCellKind::Pit);
                for (int32_t i = x - 1; i <= x + 1; ++i)
                    for (int32_t j = y - 1; j <= y + 1; ++j)
                        if (Inside(i, j))
                            waterCells[Index(i, j)] = style->hasWater ? 1 : 0;
            }
            if (GetLevel(x, y) != 0)
                continue;
            // The one floor neighbour is at none of the four sides, so it touches only at a corner
            // and cannot be stepped to.
            const bool cornerOnly =
                n == 1 && raised(x, y - 1) && raised(x, y + 1) && raised(x - 1, y) && raised(x + 1, y);
            if (n == 0 || cornerOnly)
            {
                SetLevel(x, y, 1);
                SetCellKind(x, y, MazeCellKind::Solid);
            }
        }
}

// Raises rock surrounded by rock to 2 and lowers pit surrounded by pit to -2, so only the inner
// cells change: a 5 by 5 block of rock amid floor gets a raised 3 by 3 middle. Changing levels in
// place is harmless, as 2 still counts as rock and -2 as pit for the cells visited later.
void Maze::RaiseInnerLevels()
{
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
        {
            const int16_t level = GetLevel(x, y);
            bool allRock = true, allPit = true;
            for (int32_t i = x - 1; i <= x + 1; ++i)
                for (int32_t j = y - 1; j <= y + 1; ++j)
                {
                    if (i == x && j == y)
                        continue;
                    // Off the grid counts as rock, so border rock can rise, but it stops a pit
                    // from deepening.
                    if (Inside(i, j) && GetLevel(i, j) < 1)
                        allRock = false;
                    if (!Inside(i, j) || GetLevel(i, j) > -1)
                        allPit = false;
                }
            if (level == 1 && allRock)
                SetLevel(x, y, 2);
            else if (level == -1 && allPit)
                SetLevel(x, y, -2);
        }
}

void Maze::PaintWallSetGround()
{
    // Sets are painted in rising order, so where the crosses of two sets overlap the higher one
    // stays.
    for (int32_t set = 0; set < style->WallSetCount(); ++set)
    {
        // A wall set without TILELEVEL paints tile 0.
        const auto tile = static_cast<uint16_t>(style->WallTileLevel(set));
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y)
                if (GetWallSet(x, y) == set && GetLevel(x, y) < 1 && HasEdgeCorner(x, y))
                    SetGroundTileCross(x, y, tile);
    }
}

// A door is a floor cell with floor on two opposite sides, rock on the other two and a room on at
// least one open side. It takes a new kind but stays floor at level 0.
void Maze::MarkDoors()
{
    const auto floor = [this](int32_t x, int32_t y) { return Inside(x, y) && GetLevel(x, y) == 0; };
    const auto raised = [this](int32_t x, int32_t y) { return !Inside(x, y) || GetLevel(x, y) > 0; };
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
        {
            if (GetLevel(x, y) != 0)
                continue;
            if (floor(x - 1, y) && floor(x + 1, y) && raised(x, y - 1) && raised(x, y + 1))
            {
                // The sweep runs west to east, so the west cell is already decided. In a corridor
                // two cells long between two rooms the western cell becomes the door, and the
                // eastern one, seeing it, does not. With three cells both ends become doors.
                const MazeCellKind west = GetCellKind(x - 1, y), east = GetCellKind(x + 1, y);
                if ((west == MazeCellKind::Room || east == MazeCellKind::Room) &&
                    west != MazeCellKind::EwDoor && east != MazeCellKind::EwDoor)
                    SetCellKind(x, y, MazeCellKind::EwDoor);
            }
            else if (floor(x, y - 1) && floor(x, y + 1) && raised(x - 1, y) && raised(x + 1, y))
            {
                // Within a column y rises, so here the northern cell is decided first and gets the
                // door.
                const MazeCellKind north = GetCellKind(x, y - 1), south = GetCellKind(x, y + 1);
                if ((north == MazeCellKind::Room || south == MazeCellKind::Room) &&
                    north != MazeCellKind::NsDoor && south != MazeCellKind::NsDoor)
                    SetCellKind(x, y, MazeCellKind::NsDoor);
            }
        }
}
