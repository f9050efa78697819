// The two dressing steps of generation: the staircases cut into room walls, and the props
// of every open cell with the cells they block and the fishing spots.
#include "world/maze/Maze.h"

#include "app/RandomUtils.h"
#include "world/style/LevelStyle.h"

#include <cmath>

namespace
{
using Location = PropLocation;

} // namespace

// Draws up to two random numbers when a placement is made: a turn of up to 360 degrees on top of
// the template's base rotation, only for rotateable props, and a scale that starts at 1 and only
// grows. With a scaleVariation of 0.25 the scale falls between 1 and 1.25. propTemplate is read at
// once, so it must not be null.
PropPlacement::PropPlacement(const PropTemplate* propTemplate, int32_t cellX, int32_t cellY,
                             const Vec3& offset)
    : propTemplate(propTemplate), offset(offset), cellX(cellX), cellY(cellY)
{
    rotation = propTemplate->baseRotation;
    if (propTemplate->rotateable)
        rotation += RandomFloat(0.0f, 360.0f);
    scale = 1.0f + RandomFloat(0.0f, propTemplate->scaleVariation);
}

// Tries to make (x, y) the arrival staircase. The strict form wants exactly one of the four edge
// neighbours to be plain floor, and that neighbour picks the facing: floor at y + 1 gives
// NorthStairsUp, floor at x - 1 gives EastStairsUp. The relaxed form falls back to EastStairsUp
// when no other case fits, so it never gives up over the surroundings.
bool Maze::TryStairsUp(int32_t x, int32_t y, bool relaxed)
{
    const auto p = [this](int32_t i, int32_t j) { return IsPlainFloorKind(i, j); };
    Location facing;
    if (p(x, y + 1) && !p(x - 1, y) && !p(x + 1, y) && !p(x, y - 1))
        facing = Location::NorthStairsUp;
    else if (p(x, y - 1) && !p(x - 1, y) && !p(x + 1, y) && !p(x, y + 1))
        facing = Location::SouthStairsUp;
    else if (p(x + 1, y) && !p(x - 1, y) && !p(x, y - 1) && !p(x, y + 1))
        facing = Location::WestStairsUp;
    else if (relaxed || (p(x - 1, y) && !p(x + 1, y) && !p(x, y - 1) && !p(x, y + 1)))
        facing = Location::EastStairsUp;
    else
        return false;

    SetLevel(x, y, 0);
    SetCellKind(x, y, MazeCellKind::StairUp);
    // Zeroes the height offsets at the grid points of the cell and its four edge neighbours. The
    // strict form zeroes the sideways offsets there too; the relaxed one leaves them as they are.
    const int32_t cells[5][2] = {{x, y}, {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& cell : cells)
        if (Inside(cell[0], cell[1]))
        {
            const size_t i = Index(cell[0], cell[1]);
            heightOffsets[i] = 0.0f;
            if (!relaxed)
                xOffsets[i] = zOffsets[i] = 0.0f;
        }
    // With no prop for this facing the result is false, so the caller's flag stays unset and the
    // scan goes on trying other cells. The cell has already become a StairUp at level 0 by then.
    const PropTemplate* prop = style->RandomProp(facing);
    if (!prop)
        return false;
    props.push_back(std::make_unique<PropPlacement>(prop, x, y, Vec3{}));
    return true;
}

// Tries to sink the exit staircase at (x, y). Unlike the way up it reshapes the ground around it:
// the 5 by 5 block becomes Room, the cell itself drops to level -1, and water next to it is
// removed. The caller must keep x and y at least 3 and below width - 2 and height - 2, because the
// block is written without a bounds test.
bool Maze::TryStairsDown(int32_t x, int32_t y, bool relaxed)
{
    // A way up in any of the eight surrounding cells rules this cell out, before anything is
    // changed; the Room block written further down would otherwise overwrite that staircase.
    for (int32_t i = x - 1; i <= x + 1; ++i)
        for (int32_t j = y - 1; j <= y + 1; ++j)
            if ((i != x || j != y) && GetCellKind(i, j) == MazeCellKind::StairUp)
                return false;
    const auto p = [this](int32_t i, int32_t j) { return IsPlainFloorKind(i, j); };
    Location facing;
    if (p(x, y + 1) && !p(x, y - 1))
        facing = Location::NorthStairsDown;
    else if (p(x, y - 1) && !p(x, y + 1))
        facing = Location::SouthStairsDown;
    else if (relaxed ? p(x + 1, y) && !p(x, y + 1) : p(x + 1, y) && !p(x - 1, y))
        facing = Location::WestStairsDown;
    else if (relaxed || (p(x - 1, y) && !p(x + 1, y)))
        facing = Location::EastStairsDown;
    else
        return false;

    const auto zero = [this](std::vector<float>& grid, int32_t i, int32_t j)
    {
        if (Inside(i, j))
            grid[Index(i, j)] = 0.0f;
    };
    if (relaxed)
    {
        for (int32_t i = x - 1; i <= x + 1; ++i)
            for (int32_t j = y - 1; j <= y + 1; ++j)
                zero(heightOffsets, i, j);
    }
    else
    {
        // The hole takes the pit's wall set and ground; one wall set serves both.
        const uint16_t set = style->WallSetCount() > 1 ? 1 : 0;
        if (Inside(x, y))
            groundTiles[Index(x, y)] = style->WallTileLevel(set);
        // Grid points sit on the north-west corners of cells, so flattening a block three cells
        // wide takes four points a side. For x = 10 the cells 9 to 11 are bounded by the points 9
        // to 12, hence the + 2 here.
        for (int32_t i = x - 1; i <= x + 2; ++i)
            for (int32_t j = y - 1; j <= y + 2; ++j)
                zero(heightOffsets, i, j);
        for (int32_t i = x - 1; i <= x + 1; ++i)
            for (int32_t j = y - 1; j <= y + 1; ++j)
            {
                if (Inside(i, j))
                    wallSets[Index(i, j)] = set;
                zero(xOffsets, i, j);
                zero(zOffsets, i, j);
            }
    }
    // For x from 3 to width - 3 this block spans columns 1 to width - 1, all within the grid.
    // Cells in row or column 1, and in the last one, become Room but keep their level, as the
    // inner test admits only 2 to the side less 2.
    for (int32_t i = x - 2; i <= x + 2; ++i)
        for (int32_t j = y - 2; j <= y + 2; ++j)
        {
            if (i >= 2 && i <= width - 2 && j >= 2 && j <= height - 2)
                SetLevel(i, j, 0);
            SetCellKind(i, j, MazeCellKind::Room);
        }
    // Has to follow the block loop, which also visits the centre and would turn the staircase back
    // into a Room at level 0.
    SetCellKind(x, y, MazeCellKind::StairDown);
    SetLevel(x, y, -1);
    for (int32_t i = x - 1; i <= x + 1; ++i)
        for (int32_t j = y - 1; j <= y + 1; ++j)
            if ((i != x || j != y) && Inside(i, j))
                waterCells[Index(i, j)] = 0;

    const PropTemplate* prop = style->RandomProp(facing);
    if (!prop)
        return false;
    props.push_back(std::make_unique<PropPlacement>(prop, x, y, Vec3{}));
    return true;
}

// Runs one sweep over the maze, giving each candidate cell about one chance in a hundred of trying
// the way up and the same for the way down. Returns how many candidates it met, whether or not
// they were tried, which is how PlaceStairs learns that suitable walls have run out. Unless
// anyKind is set only RoomWall cells count.
int32_t Maze::StairsScan(bool relaxed, bool anyKind, bool& placedUp, bool& placedDown)
{
    int32_t candidates = 0;
    for (int32_t x = 1; x < width - 1; ++x)
        for (int32_t y = 1; y < height - 1; ++y)
        {
            if (!anyKind && GetCellKind(x, y) != MazeCellKind::RoomWall)
                continue;
            // The number is drawn before the border test, so cells next to the border use one up
            // as well. Moving the draw below the test would shift the random sequence for
            // everything generated afterwards.
            const int32_t r = RandomInt(0, 1000);
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
                continue;
            ++candidates;
            // The two ranges do not overlap, so one cell never tries both staircases in a sweep. A
            // flag that is already set blocks further tries, so at most one of each is placed. The
            // way down also needs x and y of at least 3 for its 5 by 5 block.
            if (r < 10 && !placedUp)
                placedUp = TryStairsUp(x, y, relaxed);
            else if (r >= 10 && r < 20 && !placedDown && x >= 3 && y >= 3)
                placedDown = TryStairsDown(x, y, relaxed);
        }
    return candidates;
}

// Places one staircase up and one down in two stages. Strict sweeps repeat until both stand, no
// room wall was ever seen, or the sweep limit passes; then the relaxed search looks for whichever
// is still missing. A staircase found by the strict stage keeps its flag, so the relaxed stage
// does not place it again.
void Maze::PlaceStairs()
{
    bool placedUp = false, placedDown = false;
    bool seen = false;
    int32_t sweeps = 0;
    while (!(placedUp && placedDown))
    {
        // The scan stands left of the || on purpose: with seen first, short-circuiting would skip
        // every sweep after the first success and the loop would make no progress.
        seen = StairsScan(false, false, placedUp, placedDown) > 0 || seen;
        ++sweeps;
        if (!seen)
            break;
        if (sweeps > 10000)
        {
            // Clearing seen sends control past the early return below and into the relaxed search,
            // just as if there had been no walls at all.
            seen = false;
            break;
        }
    }
    if (seen)
        return;

    // The relaxed search looks at any cell once the walls run out. A style without props for
    // the stairs would keep it going for ever: after the scan limit a staircase stays
    // missing, and the level's arrival falls back as it does for any missing stairs.
    bool anyKind = false;
    // Starts with room walls only. The first sweep that finds at most one candidate switches
    // anyKind on for good, and later sweeps then consider every cell inside the border.
    for (int32_t scan = 0; scan < kStairsScanLimit && !(placedUp && placedDown); ++scan)
        if (StairsScan(true, anyKind, placedUp, placedDown) <= 1)
            anyKind = true;
}

// Adds a random number of copies of one prop to a cell. Each copy gets its own offset inside the
// template's box, and its constructor rolls a separate rotation and scale. The placements are
// given the template's address, so prop must be one the style keeps and not a temporary.
void Maze::PlaceBunch(const PropTemplate& prop, int32_t x, int32_t y)
{
    // Rounds the drawn number to the nearest whole one. For a bunch of 1 to 3, draws from 1 to 1.5
    // give 1, from 1.5 to 2.5 give 2, and the rest give 3, so the end values come from spans half
    // as wide as the middle one.
    const auto count = static_cast<int32_t>(
        std::floor(RandomFloat(static_cast<float>(prop.minBunch), static_cast<float>(prop.maxBunch)) + 0.5f));
    for (int32_t i = 0; i < count; ++i)
    {
        Vec3 offset;
        offset.x = RandomFloat(prop.minOffset.x, prop.maxOffset.x);
        offset.y = RandomFloat(prop.minOffset.y, prop.maxOffset.y);
        offset.z = RandomFloat(prop.minOffset.z, prop.maxOffset.z);
        props.push_back(std::make_unique<PropPlacement>(&prop, x, y, offset));
    }
}

// A spot needs at least one edge neighbour inside the maze, at level 0 and free of props, to stand
// on, and no other spot among its eight neighbours. It does not test that the cell itself is
// water; both callers do that first.
bool Maze::FishingSpotAllowed(int32_t x, int32_t y) const
{
    const int32_t edges[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    bool shore = false;
    for (const auto& cell : edges)
        if (Inside(cell[0], cell[1]) && GetLevel(cell[0], cell[1]) == 0 && !HasProp(cell[0], cell[1]))
            shore = true;
    if (!shore)
        return false;
    for (int32_t i = x - 1; i <= x + 1; ++i)
        for (int32_t j = y - 1; j <= y + 1; ++j)
            if ((i != x || j != y) && IsFishingSpot(i, j))
                return false;
    return true;
}

// Visits the inner cells once and gives each at most one main prop or one torch, then sweeps again
// for extra fishing spots. For each cell the kind and surroundings choose a primary location, an
// optional torch location, and a Next state that says which of the steps below still run. Props
// already placed restrict later cells, so the visiting order shapes the result.
void Maze::PlaceProps()
{
    const auto kind = [this](int32_t i, int32_t j) { return GetCellKind(i, j); };
    const auto p = [this](int32_t i, int32_t j) { return IsPlainFloorKind(i, j); };
    // An EwDoor counts only to the left or right and an NsDoor only above or below. A door of the
    // other kind on the same side does not block anything.
    const auto doorBeside = [&](int32_t x, int32_t y)
    {
        return kind(x - 1, y) == MazeCellKind::EwDoor || kind(x + 1, y) == MazeCellKind::EwDoor ||
               kind(x, y - 1) == MazeCellKind::NsDoor || kind(x, y + 1) == MazeCellKind::NsDoor;
    };
    struct Side
    {
        int32_t dx, dy;
        Location wall, hallWall, torch;
    };
    const Side south{0, 1, Location::SouthWall, Location::SouthHallWall, Location::SouthTorch};
    const Side east{1, 0, Location::EastWall, Location::EastHallWall, Location::EastTorch};
    const Side west{-1, 0, Location::WestWall, Location::WestHallWall, Location::WestTorch};
    const Side north{0, -1, Location::NorthWall, Location::NorthHallWall, Location::NorthTorch};
    // The order decides corners, since the last matching side wins. With walls at both y - 1 and x
    // - 1, a room cell takes its NorthWall props and a hall cell its WestHallWall props.
    const Side roomSides[4] = {south, east, west, north};
    const Side hallSides[4] = {south, east, north, west};
    const auto nextTo = [&](int32_t x, int32_t y, MazeCellKind wanted)
    {
        return kind(x - 1, y) == wanted || kind(x + 1, y) == wanted || kind(x, y - 1) == wanted ||
               kind(x, y + 1) == wanted;
    };
    // Later sides override earlier ones; every side found rolls for its torch.
    const auto findWalls = [&](const Side(&sides)[4], MazeCellKind wall, Location Side::*place, int32_t x,
                               int32_t y, Location& primary, Location& secondary)
    {
        for (const Side& side : sides)
            if (kind(x + side.dx, y + side.dy) == wall)
            {
                primary = side.*place;
                if (RandomInt(0, 100) < 50)
                    secondary = side.torch;
            }
    };

    for (int32_t x = 1; x < width - 1; ++x)
        for (int32_t y = 1; y < height - 1; ++y)
        {
            const MazeCellKind k = kind(x, y);
            const bool wet = IsWater(x, y) == 1;
            if (!IsPassableKind(x, y) && !wet && k != MazeCellKind::Pit)
                continue;
            // Room and Place are what a passable cell keeps when no branch below matches it.
            // Anywhere in secondary stands for no torch.
            Location primary = Location::Room, secondary = Location::Anywhere;
            enum class Next
            {
                // Roll tosses a coin before placing, Place goes straight to the primary prop, and
                // Secondary skips that prop but may still hang a torch.
                Roll,
                Place,
                Secondary
            } next = Next::Place;

            if (wet && GetLevel(x, y) < 0)
            {
                if (HasEdgeCorner(x, y))
                    continue;
                primary = Location::Water;
                next = Next::Roll;
            }
            else if (k == MazeCellKind::Room)
            {
                findWalls(roomSides, MazeCellKind::RoomWall, &Side::wall, x, y, primary, secondary);
                bool allowed = RandomFloat(0.0f, 100.0f) > 70.0f;
                if (doorBeside(x, y) || nextTo(x, y, MazeCellKind::StairUp) ||
                    nextTo(x, y, MazeCellKind::StairDown))
                    allowed = false;
                // An edge corner only rules out free-standing props; a cell beside a wall may
                // still use it. A refused cell goes on to Secondary, so it can still get a torch.
                next = (HasEdgeCorner(x, y) && primary == Location::Room) || !allowed ? Next::Secondary
                                                                                      : Next::Place;
            }
            else if (k == MazeCellKind::Hall)
            {
                primary = Location::Hall;
                findWalls(hallSides, MazeCellKind::Solid, &Side::hallWall, x, y, primary, secondary);
                bool allowed = RandomFloat(0.0f, 100.0f) > 50.0f;
                if (doorBeside(x, y) || nextTo(x, y, MazeCellKind::StairUp))
                    allowed = false;
                next = nextTo(x, y, MazeCellKind::StairDown) || !allowed ? Next::Secondary : Next::Place;
            }
            else if (k == MazeCellKind::Pit)
            {
                if (HasEdgeCorner(x, y) || GetLevel(x, y) >= 0)
                    continue;
                primary = Location::Pit;
                next = Next::Roll;
            }
            else if (k == MazeCellKind::NsDoor)
                primary = Location::NsDoor;
            else if (k == MazeCellKind::EwDoor)
                primary = Location::EwDoor;

            if (next == Next::Roll)
            {
                if (RandomFloat(0.0f, 10.0f) > 5.0f)
                    continue;
                next = Next::Place;
            }
            if (next == Next::Place)
            {
                const PropTemplate* prop = style->RandomProp(primary);
                if (!prop)
                    continue;
                bool allowed = true;
                // A wall prop that requires flatness looks at the wall cell it leans on, not at
                // its own cell. Locations that are not walls pass unchecked.
                if (prop->requiresFlat)
                {
                    if (primary == Location::SouthWall || primary == Location::SouthHallWall)
                        allowed = HasNoCornerPiece(x, y + 1);
                    else if (primary == Location::NorthWall || primary == Location::NorthHallWall)
                        allowed = HasNoCornerPiece(x, y - 1);
                    else if (primary == Location::WestWall || primary == Location::WestHallWall)
                        allowed = HasNoCornerPiece(x - 1, y);
                    else if (primary == Location::EastWall || primary == Location::EastHallWall)
                        allowed = HasNoCornerPiece(x + 1, y);
                }
                // Pairs each buffer flag with its neighbour cell, y - 1 being north. The table
                // serves twice: a flagged cell must be free of props before placing, and is marked
                // as taken afterwards.
                const struct
                {
                    bool set;
                    int32_t x, y;
                } buffers[8] = {{prop->bufferN, x, y - 1},      {prop->bufferS, x, y + 1},
                                {prop->bufferE, x + 1, y},      {prop->bufferW, x - 1, y},
                                {prop->bufferNW, x - 1, y - 1}, {prop->bufferNE, x + 1, y - 1},
                                {prop->bufferSW, x - 1, y + 1}, {prop->bufferSE, x + 1, y + 1}};
                for (const auto& buffer : buffers)
                    if (buffer.set && HasProp(buffer.x, buffer.y))
                        allowed = false;
                if (prop->collideable)
                {
                    // Props that block movement also keep clear of corner joins in their own cell
                    // and its four edge neighbours, of props on the diagonals, and of doors.
                    if (HasCornerJoin(x, y) || HasCornerJoin(x - 1, y) || HasCornerJoin(x + 1, y) ||
                        HasCornerJoin(x, y - 1) || HasCornerJoin(x, y + 1))
                        allowed = false;
                    if (HasProp(x - 1, y - 1) || HasProp(x + 1, y - 1) || HasProp(x - 1, y + 1) ||
                        HasProp(x + 1, y + 1))
                        allowed = false;
                    if (doorBeside(x, y))
                        allowed = false;
                    // A room prop needs a way past it on every axis.
                    if (primary == Location::Room &&
                        (!(p(x - 1, y) || p(x + 1, y)) || !(p(x, y - 1) || p(x, y + 1)) ||
                         !(p(x - 1, y - 1) || p(x + 1, y + 1)) || !(p(x + 1, y - 1) || p(x - 1, y + 1))))
                        allowed = false;
                }
                if (allowed)
                {
                    if (primary == Location::Water && FishingSpotAllowed(x, y) && RandomInt(0, 1000) < 200)
                        SetFishingSpot(x, y, 1);
                    // Only a collideable prop takes its own cell, but the buffer cells are marked
                    // for any prop that asks for them.
                    if (prop->collideable)
                        propCells[Index(x, y)] = 1;
                    for (const auto& buffer : buffers)
                        if (buffer.set && Inside(buffer.x, buffer.y))
                            propCells[Index(buffer.x, buffer.y)] = 1;
                    PlaceBunch(*prop, x, y);
                    continue;
                }
            }
            // Reached when the main prop was skipped or refused. A cell with one wall has about
            // one chance in four here: half the time findWalls picks the torch, and half of those
            // are hung.
            if (secondary != Location::Anywhere && RandomInt(0, 100) < 50)
                if (const PropTemplate* torch = style->RandomProp(secondary))
                    PlaceBunch(*torch, x, y);
        }

    // Runs after all props stand, so the shore test sees the finished layout. The odds are lower
    // than in the first pass, 75 against 200 in 1000, and water needs neither a prop nor a level
    // below 0 here.
    for (int32_t x = 1; x < width - 1; ++x)
        for (int32_t y = 1; y < height - 1; ++y)
            if (IsWater(x, y) == 1 && !HasEdgeCorner(x, y) && FishingSpotAllowed(x, y) &&
                RandomInt(0, 1000) < 75)
                SetFishingSpot(x, y, 1);
}
