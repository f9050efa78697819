// The maze record: construction, the bounded accessors, the corner classifiers, the ground
// blend masks, the cell tests and pickers, and the text dump.
#include "world/maze/Maze.h"

#include "app/RandomUtils.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "world/style/LevelStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// The order of the draws is part of the result: width, height, the four shape values, rooms, pits,
// then whatever Generate draws. Moving, adding or dropping one changes every maze built from the
// same seed.
Maze::Maze(LevelStyle& style, int32_t seed, int32_t depth) : style(&style)
{
    // The product wraps in 32 bits, as the game's seeds always have.
    const uint32_t mixed = static_cast<uint32_t>(seed) * static_cast<uint32_t>(depth) * 2u;
    // Keeps the mixed seed, not the one passed in: seed 3 at depth 5 gives 30. At depth 0 the
    // product is 0 for every seed.
    this->seed = static_cast<int32_t>(mixed);
    GameSrand(mixed);

    // Below 8 cells the room ranges are empty and the pickers divide by side - 2; above 256
    // nothing would bound the grids.
    const auto side = [](int32_t lo, int32_t hi)
    {
        const int32_t drawn =
            RandomInt(std::clamp(lo, kMazeSideMin, kMazeSideMax), std::clamp(hi, kMazeSideMin, kMazeSideMax));
        // Rounds down to a multiple of 4, so 47 becomes 44. The smallest side, 8, is itself a
        // multiple and cannot drop below the limit.
        return drawn / 4 * 4;
    };
    width = side(style.minWidth, style.maxWidth);
    height = side(style.minHeight, style.maxHeight);
    // A distortion that is no number would leave every corner nowhere.
    heightDistortion = std::isfinite(style.heightDistortion) ? style.heightDistortion : 0.0f;
    xyDistortion = std::isfinite(style.xyDistortion) ? style.xyDistortion : 0.0f;
    twistiness = RandomInt(style.minTwistiness, style.maxTwistiness);
    connectedness = RandomInt(style.minConnectedness, style.maxConnectedness);
    sparseness = RandomInt(style.minSparseness, style.maxSparseness);
    roundedness = RandomInt(style.minRoundedness, style.maxRoundedness);
    // Every placement scores the whole grid, so the counts stop at what the maze has room for: a room with
    // its walls takes 5 by 5 cells, a pit with its rim 4 by 4.
    roomCount = std::min(RandomInt(style.minRooms, style.maxRooms), width * height / 25);
    // A 40 by 40 maze has room for 1600 / 16 = 100 pits, and by the line above for 64 rooms. The
    // cap is applied after the draw, so it does not disturb the sequence.
    pitCount = std::min(RandomInt(style.minPits, style.maxPits), width * height / 16);

    // A minimum above what fits would give rooms wider than the maze.
    maxRoomWidth = std::min(style.maxRoomWidth, width - 4);
    // Raised to 3 first and capped second: in a maze 8 wide, a style minimum of 1 becomes 3 and
    // one of 12 becomes 4. Since no side is below 8, the cap cannot undo the raise.
    minRoomWidth = std::min(std::max(style.minRoomWidth, 3), width - 4);
    maxRoomHeight = std::min(style.maxRoomHeight, height - 4);
    minRoomHeight = std::min(std::max(style.minRoomHeight, 3), height - 4);
    // Capped before the cast, because 65536 tiles would otherwise wrap to 0.
    groundTileCount = static_cast<uint16_t>(
        std::min<int32_t>(style.GroundTileCount(), std::numeric_limits<uint16_t>::max()));
    // The sides must be final here and the grids must exist before Generate touches them.
    Allocate();
    Generate();
}

// Takes the sides as given apart from negative ones: no rounding to 4 and no limits. The generator
// is not seeded and the seed stays 0.
Maze::Maze(BlankTag, LevelStyle& style, int32_t width, int32_t height)
    : width(std::max(width, 0)), height(std::max(height, 0)), style(&style)
{
    groundTileCount = static_cast<uint16_t>(
        std::min<int32_t>(style.GroundTileCount(), std::numeric_limits<uint16_t>::max()));
    Allocate();
}

std::unique_ptr<Maze> Maze::Blank(LevelStyle& style, int32_t width, int32_t height)
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<Maze>(new Maze(BlankTag{}, style, width, height));
}

void Maze::Allocate()
{
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    levels.assign(cells, 1);
    wallSets.assign(cells, 0);
    groundTiles.assign(cells, 0);
    heightOffsets.assign(cells, 0.0f);
    xOffsets.assign(cells, 0.0f);
    zOffsets.assign(cells, 0.0f);
    waterCells.assign(cells, 0);
    fishingSpots.assign(cells, 0);
    propCells.assign(cells, 0);
    // Room indices start at 0, so -1 stands for no room.
    roomIds.assign(cells, -1);
    visited.assign(cells, 0);
    kinds.assign(cells, MazeCellKind::Solid);
    visitedCount = 0;
    // Computed in 64 bits; a 64 by 64 maze gets 4096 x 100 = 409600 steps.
    corridorStepLimit = int64_t{kCorridorStepsPerCell} * static_cast<int64_t>(cells);
}

int16_t Maze::GetLevel(int32_t x, int32_t y) const
{
    // Outside counts as rock, so the corner and neighbour tests can look past the border without a
    // check of their own.
    return Inside(x, y) ? levels[Index(x, y)] : int16_t{1};
}

uint16_t Maze::GetWallSet(int32_t x, int32_t y) const
{
    return Inside(x, y) ? wallSets[Index(x, y)] : uint16_t{1};
}

int32_t Maze::GetGroundTile(int32_t x, int32_t y) const
{
    return Inside(x, y) ? groundTiles[Index(x, y)] : 1;
}

float Maze::GetHeightOffset(int32_t x, int32_t y) const
{
    return Inside(x, y) ? heightOffsets[Index(x, y)] : 0.0f;
}

float Maze::GetXOffset(int32_t x, int32_t y) const
{
    return Inside(x, y) ? xOffsets[Index(x, y)] : 0.0f;
}

float Maze::GetZOffset(int32_t x, int32_t y) const
{
    return Inside(x, y) ? zOffsets[Index(x, y)] : 0.0f;
}

uint8_t Maze::IsWater(int32_t x, int32_t y) const
{
    return Inside(x, y) ? waterCells[Index(x, y)] : uint8_t{0};
}

uint8_t Maze::IsFishingSpot(int32_t x, int32_t y) const
{
    return Inside(x, y) ? fishingSpots[Index(x, y)] : uint8_t{0};
}

uint8_t Maze::HasProp(int32_t x, int32_t y) const
{
    return Inside(x, y) ? propCells[Index(x, y)] : uint8_t{0};
}

MazeCellKind Maze::GetCellKind(int32_t x, int32_t y) const
{
    // An empty grid has no nearest cell, and std::clamp must not get an upper bound below its
    // lower one.
    if (width <= 0 || height <= 0)
        return MazeCellKind::Solid;
    return kinds[Index(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1))];
}

int32_t Maze::GetRoomId(int32_t x, int32_t y) const
{
    // The index is not checked, so the caller has to make sure the cell is inside.
    return roomIds[Index(x, y)];
}

void Maze::SetLevel(int32_t x, int32_t y, int16_t level)
{
    // Changes the height alone; the cell kind has to be set separately to keep the two in step.
    if (Inside(x, y))
        levels[Index(x, y)] = level;
}

void Maze::SetFishingSpot(int32_t x, int32_t y, uint8_t flag)
{
    if (Inside(x, y))
        fishingSpots[Index(x, y)] = flag;
}

void Maze::SetCellKind(int32_t x, int32_t y, MazeCellKind kind)
{
    if (!Inside(x, y))
        return;
    MazeCellKind& cell = kinds[Index(x, y)];
    if (cell != MazeCellKind::StairUp && cell != MazeCellKind::StairDown)
        cell = kind;
}

WallPieceKind Maze::CornerShape(int32_t x, int32_t y, int32_t dx, int32_t dy) const
{
    // The cell itself, its vertical and horizontal neighbours on this corner's side, and the
    // diagonal one between them.
    const int16_t l = GetLevel(x, y);
    const int16_t v = GetLevel(x, y + dy);
    const int16_t h = GetLevel(x + dx, y);
    const int16_t d = GetLevel(x + dx, y + dy);
    // First kind of each group; the corner's place in NW, SW, NE, SE order follows.
    WallPieceKind group = WallPieceKind::Open;
    // The piece belongs to the higher cell. For rock at 1 with both neighbours at 0, a diagonal at
    // 0 gives a corner and one at 1 a join. With both neighbours at 1, a diagonal at 0 gives an
    // inner corner and one at 1 solid. When one neighbour is lower and the other level, the
    // diagonal does not matter. A higher neighbour on either side leaves the corner open.
    if (v < l && h < l && d <= l)
        group = d == l ? WallPieceKind::NwCornerJoin : WallPieceKind::NwCorner;
    else if (v == l && h == l && d <= l)
        group = d < l ? WallPieceKind::NwInnerCorner : WallPieceKind::NwSolid;
    else if (v < l && h == l)
        group = WallPieceKind::NwHorizontal;
    else if (v == l && h < l)
        group = WallPieceKind::NwVertical;
    // Open has no variant per corner, so adding the corner's place would turn it into another
    // piece.
    if (group == WallPieceKind::Open)
        return group;
    // South-east gives 2 + 1 = 3, the last of its group. This needs each group of four to stay
    // consecutive in WallPieceKind.
    const int32_t corner = (dx > 0 ? 2 : 0) + (dy > 0 ? 1 : 0);
    return static_cast<WallPieceKind>(static_cast<int32_t>(group) + corner);
}

WallPieceKind Maze::CornerShapeNW(int32_t x, int32_t y) const
{
    return CornerShape(x, y, -1, -1);
}

WallPieceKind Maze::CornerShapeSW(int32_t x, int32_t y) const
{
    return CornerShape(x, y, -1, 1);
}

WallPieceKind Maze::CornerShapeNE(int32_t x, int32_t y) const
{
    return CornerShape(x, y, 1, -1);
}

WallPieceKind Maze::CornerShapeSE(int32_t x, int32_t y) const
{
    return CornerShape(x, y, 1, 1);
}

int32_t Maze::GroundBlend(int32_t x, int32_t y, int32_t dx, int32_t dy) const
{
    // The cell always matches itself, so its own bit is always set and a mask of 0 can only mean
    // that no blend is needed. At the north-west corner the own bit is 1; if just the northern
    // cell shares the tile, its 4 is added and the mask is 5.
    const int32_t tile = GetGroundTile(x, y);
    const int32_t minX = std::min(x, x + dx), minY = std::min(y, y + dy);
    int32_t mask = 0;
    for (const int32_t cx : {x, x + dx})
        for (const int32_t cy : {y, y + dy})
            if (GetGroundTile(cx, cy) == tile)
                mask |= cx == minX ? (cy == minY ? 8 : 2) : (cy == minY ? 4 : 1);
    return mask == 15 ? 0 : mask;
}

int32_t Maze::GroundBlendNW(int32_t x, int32_t y) const
{
    return GroundBlend(x, y, -1, -1);
}

int32_t Maze::GroundBlendSW(int32_t x, int32_t y) const
{
    return GroundBlend(x, y, -1, 1);
}

int32_t Maze::GroundBlendNE(int32_t x, int32_t y) const
{
    return GroundBlend(x, y, 1, -1);
}

int32_t Maze::GroundBlendSE(int32_t x, int32_t y) const
{
    return GroundBlend(x, y, 1, 1);
}

int32_t Maze::FloorNeighbourCount(int32_t x, int32_t y) const
{
    // Only level 0 is floor, so pits below it count neither as the cell nor as neighbours.
    if (!Inside(x, y) || GetLevel(x, y) != 0)
        return 0;
    const auto floor = [this](int32_t cx, int32_t cy) { return Inside(cx, cy) && GetLevel(cx, cy) == 0; };
    const int32_t edges = floor(x, y - 1) + floor(x, y + 1) + floor(x - 1, y) + floor(x + 1, y);
    if (edges > 0)
        return edges;
    // Diagonal floor matters just when no side has any, and then counts as 1 however many corners
    // touch. A result of 0 for a floor cell thus means that none of its eight neighbours is floor.
    return floor(x - 1, y - 1) || floor(x + 1, y - 1) || floor(x - 1, y + 1) || floor(x + 1, y + 1) ? 1 : 0;
}

bool Maze::IsPlainFloorKind(int32_t x, int32_t y) const
{
    // GetCellKind clamps, so a position outside answers for the nearest border cell.
    const MazeCellKind kind = GetCellKind(x, y);
    return kind == MazeCellKind::Room || kind == MazeCellKind::Hall;
}

bool Maze::IsPassableKind(int32_t x, int32_t y) const
{
    const MazeCellKind kind = GetCellKind(x, y);
    return kind == MazeCellKind::Room || kind == MazeCellKind::Hall || kind == MazeCellKind::NsDoor ||
           kind == MazeCellKind::EwDoor;
}

bool Maze::HasEdgeCorner(int32_t x, int32_t y) const
{
    // Each corner has its own solid kind, which is why it is passed along instead of being one
    // constant.
    const auto edge = [](WallPieceKind kind, WallPieceKind solid)
    { return kind != WallPieceKind::Open && kind != solid; };
    return edge(CornerShapeNW(x, y), WallPieceKind::NwSolid) ||
           edge(CornerShapeNE(x, y), WallPieceKind::NeSolid) ||
           edge(CornerShapeSW(x, y), WallPieceKind::SwSolid) ||
           edge(CornerShapeSE(x, y), WallPieceKind::SeSolid);
}

bool Maze::HasNoCornerPiece(int32_t x, int32_t y) const
{
    // The range test rests on the order of the kinds in WallPieceKind; a kind inserted between
    // these two would count as a corner piece.
    for (const WallPieceKind kind :
         {CornerShapeNW(x, y), CornerShapeNE(x, y), CornerShapeSW(x, y), CornerShapeSE(x, y)})
        if (kind >= WallPieceKind::NwCorner && kind <= WallPieceKind::SeCornerJoin)
            return false;
    return true;
}

bool Maze::HasCornerJoin(int32_t x, int32_t y) const
{
    for (const WallPieceKind kind :
         {CornerShapeNW(x, y), CornerShapeNE(x, y), CornerShapeSW(x, y), CornerShapeSE(x, y)})
        if (kind >= WallPieceKind::NwCornerJoin && kind <= WallPieceKind::SeCornerJoin)
            return true;
    return false;
}

void Maze::SetGroundTileCross(int32_t x, int32_t y, int32_t tile)
{
    // The cell and its four side neighbours; at the border the part that falls outside is left
    // out.
    const int32_t cells[5][2] = {{x, y}, {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& cell : cells)
        if (Inside(cell[0], cell[1]))
            groundTiles[Index(cell[0], cell[1])] = tile;
}

bool Maze::PickStartCell(int32_t& x, int32_t& y) const
{
    if (visitedCount >= width * height)
        return false;
    const auto floor = [this](int32_t cx, int32_t cy) { return Inside(cx, cy) && GetLevel(cx, cy) == 0; };
    for (;;)
    {
        const int32_t cx = GameRand() % (width - 2) + 1;
        const int32_t cy = GameRand() % (height - 2) + 1;
        // A start must be unvisited and have no floor on its four sides, so it does not touch
        // floor that is already open.
        if (visited[Index(cx, cy)] == 0 && !floor(cx, cy - 1) && !floor(cx, cy + 1) && !floor(cx - 1, cy) &&
            !floor(cx + 1, cy))
        {
            x = cx;
            y = cy;
            return true;
        }
    }
}

bool Maze::RandomCellWithLevel(int32_t& x, int32_t& y, int16_t level) const
{
    // Looks over the same inner cells the draws can reach, so the loop below runs on only when a
    // match can be drawn. Without a match the first draw stands: the answer is still true, but the
    // cell has another level.
    bool exists = false;
    for (int32_t cx = 1; cx < width - 1 && !exists; ++cx)
        for (int32_t cy = 1; cy < height - 1 && !exists; ++cy)
            exists = GetLevel(cx, cy) == level;
    do
    {
        // For a width of 8 this gives 1 to 6, never the border. Both sides must be at least 3,
        // since a side of 2 would divide by zero.
        x = GameRand() % (width - 2) + 1;
        y = GameRand() % (height - 2) + 1;
    } while (exists && GetLevel(x, y) != level);
    return true;
}

bool Maze::RandomCellWithKind(int32_t& x, int32_t& y, MazeCellKind kind) const
{
    bool exists = false;
    // The search and the draws work as in RandomCellWithLevel, with the kind in place of the
    // level; a missing kind likewise costs one draw and yields an arbitrary inner cell.
    for (int32_t cx = 1; cx < width - 1 && !exists; ++cx)
        for (int32_t cy = 1; cy < height - 1 && !exists; ++cy)
            exists = GetCellKind(cx, cy) == kind;
    do
    {
        x = GameRand() % (width - 2) + 1;
        y = GameRand() % (height - 2) + 1;
    } while (exists && GetCellKind(x, y) != kind);
    return true;
}

void Maze::WriteDebugText(const std::string& path) const
{
    std::FILE* file = OpenGameFile(path, "w");
    if (!file)
        return;
    // The seed written is the mixed one the constructor stored.
    std::fprintf(file, "%d\n%d\n%d\n", seed, roomCount, pitCount);
    for (int32_t y = 0; y < height; ++y)
    {
        std::string row;
        for (int32_t x = 0; x < width; ++x)
        {
            const int16_t level = GetLevel(x, y);
            // Room floor can have no index, as at a pit's rim. An index of 10 or more takes
            // several characters, so the columns to its right shift in that row.
            if (level == 0 && GetCellKind(x, y) == MazeCellKind::Room)
                row += GetRoomId(x, y) >= 0 ? std::to_string(GetRoomId(x, y)) : "*";
            else if (level == 0)
                row += '.';
            else if (level < 0)
                row += 'O';
            else
                row += 'X';
        }
        std::fprintf(file, "%s\n", row.c_str());
    }
    for (size_t i = 0; i < roomExits.size(); ++i)
        std::fprintf(file, "Room %zu Exits = %d\n", i, roomExits[i]);
    std::fclose(file);
}
