// Where something may be put: the free-position searches over the tile grids, the straight-path test and
// the hiding of a quest item. Every draw comes from the game's generator, z before x, so a level populated
// right after seeding is the same every time.
#include "world/level/Level.h"

#include "app/RandomUtils.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "engine/scene/CollisionModel.h"

#include <algorithm>
#include <cmath>

namespace
{
// The searches that would draw until they succeed stop here and scan the grid instead.
constexpr int32_t kUnboundedSearchDraws = 10000;
// In FindFreePositionNear this is the number of draws for one size of square; in FindClearSpotNear
// and RandomOpenPointNear it is the whole search.
constexpr int32_t kNearSearchDraws = 500;
constexpr int32_t kRoomInteriorDraws = 10000;
constexpr float kWidening = 10.0f;
constexpr float kDegreesToRadians = 0.017453292f;

bool IsCategory(const Item& item, ItemCategory category)
{
    return item.category == static_cast<int32_t>(category);
}

// HideItemInContainer uses this for its candidates, so a quest item does not end up in a container
// that has already been opened.
bool IsIntactContainer(const Item& item)
{
    return IsCategory(item, ItemCategory::Container) && item.unopened;
}
} // namespace

// Tests the tile under the point and its four side neighbours, one cellSize away, which leaves a
// tile of room on each side. With cellSize 2, the point (10, -10) also checks x 8 and 12 and z -8
// and -12.
bool Level::PassesFivePoint(const Vec3& point) const
{
    const float s = grids.cellSize;
    return IsTileFree(point) && IsTileFree(point + Vec3{0.0f, 0.0f, s}) &&
           IsTileFree(point + Vec3{0.0f, 0.0f, -s}) && IsTileFree(point + Vec3{s, 0.0f, 0.0f}) &&
           IsTileFree(point + Vec3{-s, 0.0f, 0.0f});
}

// A level without a maze has no door cells, so each point passes.
bool Level::IsDoorFree(const Vec3& point) const
{
    if (!geometry.maze)
        return true;
    const MazeCellKind kind = CellKindAt(point);
    return kind != MazeCellKind::NsDoor && kind != MazeCellKind::EwDoor;
}

// Adds the four diagonal tiles to the five-point test, making a free block of three by three, and
// refuses door cells so that nothing placed here blocks a doorway.
bool Level::IsSpotClear(const Vec3& point) const
{
    const float s = grids.cellSize;
    return PassesFivePoint(point) && IsTileFree(point + Vec3{s, 0.0f, s}) &&
           IsTileFree(point + Vec3{s, 0.0f, -s}) && IsTileFree(point + Vec3{-s, 0.0f, s}) &&
           IsTileFree(point + Vec3{-s, 0.0f, -s}) && IsDoorFree(point);
}

// The town's collision bounds come first, then the maze, then the tile grid. The point is not
// tested in any way; SearchArea and FindRoomInteriorSpot do that.
Vec3 Level::RandomAreaPoint() const
{
    if (IsTown())
    {
        const Vec3& low = town.townCollision->boundsMinimum;
        const Vec3& high = town.townCollision->boundsMaximum;
        // Held in a local because a braced list is evaluated from left to right: drawn inside it,
        // z would come after x and seeded levels would change.
        const float z = RandomFloat(low.z, high.z);
        return {RandomFloat(low.x, high.x), 0.0f, z};
    }
    if (geometry.maze)
    {
        // The maze extends from z 0 into negative z. With a height of 30 and a tileWidth of 6, z
        // lies between 0 and -180.
        const float z = RandomFloat(0.0f, -(static_cast<float>(geometry.maze->height) * geometry.tileWidth));
        return {RandomFloat(0.0f, static_cast<float>(geometry.maze->width) * geometry.tileWidth), 0.0f, z};
    }
    Vec3 low, high;
    GetGridBounds(low, high);
    const float z = RandomFloat(low.z, high.z);
    return {RandomFloat(low.x, high.x), 0.0f, z};
}

Vec3 Level::AreaCentre() const
{
    if (IsTown())
        return {(town.townCollision->boundsMinimum.x + town.townCollision->boundsMaximum.x) * 0.5f, 0.0f,
                (town.townCollision->boundsMinimum.z + town.townCollision->boundsMaximum.z) * 0.5f};
    if (geometry.maze)
        return {static_cast<float>(geometry.maze->width) * geometry.tileWidth * 0.5f, 0.0f,
                -static_cast<float>(geometry.maze->height) * geometry.tileWidth * 0.5f};
    Vec3 low, high;
    GetGridBounds(low, high);
    return {(low.x + high.x) * 0.5f, 0.0f, (low.z + high.z) * 0.5f};
}

// Tests tile centres in a fixed order and stops at the first that passes, without drawing from the
// generator. When nothing passes, found is left as it was.
bool Level::ScanTiles(SpotTest accepts, Vec3& found) const
{
    const float ox = GridOriginX();
    const float oz = GridOriginZ();
    for (uint32_t tx = 0; tx < grids.gridWidth; ++tx)
        for (uint32_t tz = 0; tz < grids.gridHeight; ++tz)
        {
            // The half tile moves from corner to centre, and z falls as tz grows. With the origin
            // at 0 and cellSize 2, tile (0, 0) gives (1, 0, -1).
            const Vec3 centre{ox + (static_cast<float>(tx) + 0.5f) * grids.cellSize, 0.0f,
                              oz - (static_cast<float>(tz) + 0.5f) * grids.cellSize};
            if ((this->*accepts)(centre))
            {
                found = centre;
                return true;
            }
        }
    return false;
}

// Random draws come first, then a full scan for the rare spots they missed, then the centre of the
// area. That last answer has not passed the test, so a result is no proof that the spot is free.
Vec3 Level::SearchArea(SpotTest accepts) const
{
    for (int32_t draw = 0; draw < kUnboundedSearchDraws; ++draw)
    {
        const Vec3 p = RandomAreaPoint();
        if ((this->*accepts)(p))
            return p;
    }
    Vec3 found;
    if (ScanTiles(accepts, found))
        return found;
    return AreaCentre();
}

Vec3 Level::FindRandomFreePosition()
{
    return SearchArea(&Level::IsSpotClear);
}

// The grid bounds are written first and stay only when the level is neither a town nor a maze. For
// a maze the low z is the negative end and the high z is 0.
void Level::GetExtent(Vec3& low, Vec3& high) const
{
    GetGridBounds(low, high);
    if (IsTown())
    {
        low = town.townCollision->boundsMinimum;
        high = town.townCollision->boundsMaximum;
    }
    else if (geometry.maze)
    {
        low = {0.0f, 0.0f, -static_cast<float>(geometry.maze->height) * geometry.tileWidth};
        high = {static_cast<float>(geometry.maze->width) * geometry.tileWidth, 0.0f, 0.0f};
    }
}

bool Level::Contains(const Vec3& point) const
{
    Vec3 low, high;
    GetExtent(low, high);
    return point.x >= low.x && point.x <= high.x && point.z >= low.z && point.z <= high.z;
}

// The radius is where the search starts and not a limit. A radius of 6 tries half-sizes of 6, 16,
// 26 and so on, with 500 draws each, before the whole level is searched.
Vec3 Level::FindFreePositionNear(const Vec3& given, float radius)
{
    Vec3 low, high;
    GetExtent(low, high);
    // From a centre outside the level (or none at all) the search starts at the nearest point inside it, or
    // the square would widen step by step over the whole distance before it reached the level.
    Vec3 centre = given;
    // std::clamp is undefined when its low bound exceeds the high one, so inverted bounds leave
    // the centre as given.
    if (low.x <= high.x && low.z <= high.z)
    {
        centre.x = std::isfinite(centre.x) ? std::clamp(centre.x, low.x, high.x) : low.x;
        centre.z = std::isfinite(centre.z) ? std::clamp(centre.z, low.z, high.z) : low.z;
    }
    for (float r = radius;; r += kWidening)
    {
        for (int32_t draw = 0; draw < kNearSearchDraws; ++draw)
        {
            const float z = RandomFloat(centre.z - r, centre.z + r);
            const Vec3 p{RandomFloat(centre.x - r, centre.x + r), 0.0f, z};
            if (IsSpotClear(p))
                return p;
        }
        // Once the square holds the whole level a wider one finds nothing new (nor does a size that is no
        // number at all).
        const bool coversLevel = centre.x - r <= low.x && centre.x + r >= high.x && centre.z - r <= low.z &&
                                 centre.z + r >= high.z;
        if (coversLevel || !std::isfinite(r))
            return FindRandomFreePosition();
    }
}

// Draws an angle and a distance, so the result lies in a ring around the centre. The ring never
// widens: when no draw is clear the centre itself comes back untested, and callers must be able to
// live with that.
Vec3 Level::FindClearSpotNear(const Vec3& centre, float minDistance, float maxDistance)
{
    for (int32_t draw = 0; draw < kNearSearchDraws; ++draw)
    {
        const float angle = RandomFloat(0.0f, 360.0f);
        const float distance = RandomFloat(minDistance, maxDistance);
        const Vec3 offset =
            Vec3TransformNormal({0.0f, 0.0f, distance}, MatrixRotationY(angle * kDegreesToRadians));
        const Vec3 p{centre.x + offset.x, 0.0f, centre.z + offset.z};
        if (IsSpotClear(p))
            return p;
    }
    return centre;
}

// Asks only that the one tile be open, a lighter demand than IsSpotClear, and like
// FindClearSpotNear falls back to the untested centre.
Vec3 Level::RandomOpenPointNear(const Vec3& centre, float halfSize)
{
    for (int32_t draw = 0; draw < kNearSearchDraws; ++draw)
    {
        const float z = RandomFloat(centre.z - halfSize, centre.z + halfSize);
        const Vec3 p{RandomFloat(centre.x - halfSize, centre.x + halfSize), 0.0f, z};
        if (IsTileOpen(p))
            return p;
    }
    return centre;
}

bool Level::IsWallSpot(const Vec3& point) const
{
    if (!geometry.maze)
        return PassesFivePoint(point);
    const float t = geometry.tileWidth;
    // Outside the maze the kind reads SOLID, so neither test below holds there.
    const MazeCellKind kind = CellKindAt(point);
    // A hall cell counts as beside a wall without a look at its neighbours; a room cell needs a
    // RoomWall on at least one of its four sides.
    bool beside = kind == MazeCellKind::Hall;
    if (kind == MazeCellKind::Room)
        for (const Vec3& step :
             {Vec3{t, 0.0f, 0.0f}, Vec3{-t, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, t}, Vec3{0.0f, 0.0f, -t}})
            beside = beside || CellKindAt(point + step) == MazeCellKind::RoomWall;
    return beside && PassesFivePoint(point) && IsDoorFree(point);
}

Vec3 Level::FindWallSpot()
{
    return SearchArea(&Level::IsWallSpot);
}

// The cell and its four side neighbours must all be Room, which keeps the spot at least one cell
// away from walls and doors on those sides.
bool Level::IsRoomInteriorSpot(const Vec3& point) const
{
    if (!geometry.maze)
        return PassesFivePoint(point);
    const float t = geometry.tileWidth;
    if (CellKindAt(point) != MazeCellKind::Room)
        return false;
    // Dividing by the tile width and rounding down gives the maze cell, with z negated as the maze
    // runs into negative z. For tileWidth 6, the point x 13, z -13 is cell (2, 2).
    const int32_t cx = static_cast<int32_t>(std::floor(point.x / t));
    const int32_t cz = static_cast<int32_t>(std::floor(-(point.z / t)));
    if (geometry.maze->HasProp(cx, cz))
        return false;
    for (const Vec3& step :
         {Vec3{t, 0.0f, 0.0f}, Vec3{-t, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, t}, Vec3{0.0f, 0.0f, -t}})
        if (CellKindAt(point + step) != MazeCellKind::Room)
            return false;
    return PassesFivePoint(point);
}

// A maze of narrow rooms may have no such interior at all. The search then settles for any clear
// position, which may lie in a hall.
Vec3 Level::FindRoomInteriorSpot()
{
    for (int32_t draw = 0; draw < kRoomInteriorDraws; ++draw)
    {
        const Vec3 p = RandomAreaPoint();
        if (IsRoomInteriorSpot(p))
            return p;
    }
    return FindRandomFreePosition();
}

bool Level::IsStraightPathFree(const Vec3& from, const Vec3& to) const
{
    if (!IsTileFree(from))
        return false;
    const Vec3 along = to - from;
    const float length = Vec3Length(along);
    // Half a tile per step, so that a walk along a row or column samples each tile it crosses.
    const float step = grids.cellSize * 0.5f;
    // From and to in one point: the start was the only sample (its direction would be no number).
    if (!(length > 0.0f) || !(step > 0.0f))
        return true;
    // No walk in the level is longer than twice the level across: a longer one, or one whose length is no
    // number, is never free, and is not walked tile by tile.
    const float across =
        std::hypot(static_cast<float>(grids.gridWidth), static_cast<float>(grids.gridHeight)) *
        grids.cellSize;
    // With 30 by 40 tiles of size 2 the level is 100 across, so a walk longer than 200 is refused.
    if (!(length <= 2.0f * across))
        return false;
    const Vec3 direction = along * (1.0f / length);
    // Each sample is worked out from its index and not by adding steps up, so rounding errors do
    // not build up along the walk. With cellSize 2 and a length of 5, the samples lie at 1, 2, 3,
    // 4 and 5.
    for (int64_t i = 1; static_cast<float>(i) * step <= length; ++i)
        if (!IsTileFree(from + direction * (static_cast<float>(i) * step)))
            return false;
    return true;
}

// Takes over the item and finds it a place: an intact container if there is one, else the ground.
// Only a null item leaves the level unchanged.
void Level::HideItemInContainer(std::unique_ptr<Item> item)
{
    if (!item)
        return;
    int32_t intact = 0;
    // The loop ends as soon as the item is handed over. With a chance of about one in ten per
    // container, it often comes through the whole list still unplaced.
    for (auto* node = contents.items.Head(); node && item; node = node->next)
    {
        if (!IsIntactContainer(*node->element))
            continue;
        ++intact;
        if (RandomInt(0, 100) < 10)
            node->element->AddContent(std::move(item));
    }
    if (!item)
        return;
    if (intact == 0)
    {
        const Vec3 spot = FindRandomFreePosition();
        AddItem(std::move(item), spot);
        return;
    }
    // Intact containers exist but none won its roll, so the first in the list takes the item. A
    // quest item is thus never lost to bad luck.
    for (auto* node = contents.items.Head(); node; node = node->next)
        if (IsIntactContainer(*node->element))
        {
            node->element->AddContent(std::move(item));
            return;
        }
}
