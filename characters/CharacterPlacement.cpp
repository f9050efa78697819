// Putting a character into a level: its position and box, the drop onto the floor, the block of tiles it
// holds in the occupancy grid with its minions, and its path finder over the level's grids.
#include "characters/Character.h"

#include "app/CacheList.h"
#include "characters/PathGrid.h"
#include "engine/static/StaticMesh.h"
#include "world/level/Level.h"

#include <cmath>

namespace
{
// Where the floor ray starts and ends above and below the character.
constexpr float kDropHeight = 50.0f;
// The second ray's nudge, for a first ray that went down a crack between two triangles.
constexpr float kNudgeX = 0.1f;
constexpr float kNudgeZ = 0.15f;
// The block reaches this many tiles to each side of the character's own.
constexpr int32_t kBlockReach = 2;

// The floor under (x, z): the geometry only, never a creature or an item.
bool FloorBelow(Level& level, const Vec3& at, Vec3& hit)
{
    Vec3 normal, colour;
    int32_t material = 0;
    Character* character = nullptr;
    return level.Raycast({at.x, kDropHeight, at.z}, {at.x, -kDropHeight, at.z}, hit, normal, material, colour,
                         character, false);
}

// The centres of the 25 tiles of the block around the tile under the point. Whole tiles are counted from
// the point's own, so the block is always 25 distinct tiles, even for a point on a tile's edge, where
// stepping by the tile size could land two samples in one tile.
template <class Visit> void ForEachBlockTile(const Level& level, const Vec3& at, Visit visit)
{
    const float size = level.grids.cellSize;
    const float originX = level.GridOriginX();
    const float originZ = level.GridOriginZ();
    const float tileX = std::floor((at.x - originX) / size);
    const float tileZ = std::floor((originZ - at.z) / size);
    for (int32_t i = -kBlockReach; i <= kBlockReach; ++i)
        for (int32_t j = -kBlockReach; j <= kBlockReach; ++j)
            visit(Vec3{originX + (tileX + static_cast<float>(i) + 0.5f) * size, 0.0f,
                       originZ - (tileZ + static_cast<float>(j) + 0.5f) * size});
}
} // namespace

void Character::RefreshGroundAndBox()
{
    Placement& p = placement;
    p.groundPoint = p.position - Vec3{0.0f, p.collisionRadius, 0.0f};
    p.boxMin = p.groundPoint;
    p.boxMax = p.groundPoint;
    if (const StaticMesh* mesh = FromId<StaticMesh>(visuals.collisionMeshId))
    {
        p.boxMin = p.groundPoint + mesh->boxMin * 2.0f;
        p.boxMax = p.groundPoint + mesh->boxMax * 2.0f;
    }
}

void Character::SetPosition(const Vec3& point)
{
    placement.position = point;
    placement.pathAnchor = point;
    RefreshGroundAndBox();
}

void Character::PlaceAt(Level& level)
{
    Placement& p = placement;
    p.position.y = kDropHeight;
    p.physicsFlag = false;
    Vec3 hit;
    bool found = FloorBelow(level, p.position, hit);
    if (!found)
    {
        p.position.x += kNudgeX;
        p.position.z += kNudgeZ;
        found = FloorBelow(level, p.position, hit);
    }
    if (found)
    {
        p.position = hit;
        p.position.y = hit.y + p.collisionRadius;
        p.physicsFlag = true;
    }
    else
    {
        p.position.y = level.FloorHeightAt(p.position.x, p.position.z) + p.collisionRadius;
    }
    RefreshGroundAndBox();
    UpdateAxes();
    UpdateAttachedEffects();
}

void Character::UnlinkFromLevel(Level& level)
{
    Placement& p = placement;
    if (!p.linked)
        return;
    // Out first, so a party that names itself twice ends instead of going round.
    p.linked = false;
    p.minionWasLinked.clear();
    if (!p.minionsCollide)
    {
        p.minionWasLinked.assign(party.minions.size(), false);
        for (size_t i = 0; i < party.minions.size(); ++i)
        {
            Character* minion = party.minions[i];
            if (!minion)
                continue;
            p.minionWasLinked[i] = minion->placement.linked;
            minion->UnlinkFromLevel(level);
        }
    }
    ForEachBlockTile(level, p.linkedAt, [&level](const Vec3& tile) { level.RemoveOccupant(tile); });
}

void Character::LinkToLevel(Level& level)
{
    Placement& p = placement;
    if (p.linked || !IsAlive())
        return;
    p.linked = true;
    if (!p.minionsCollide)
    {
        const size_t known = std::min(party.minions.size(), p.minionWasLinked.size());
        for (size_t i = 0; i < known; ++i)
            if (p.minionWasLinked[i] && party.minions[i])
                party.minions[i]->LinkToLevel(level);
    }
    p.linkedAt = p.position;
    ForEachBlockTile(level, p.linkedAt, [&level](const Vec3& tile) { level.AddOccupant(tile); });
}

void Character::CreatePathGrid(Level& level)
{
    Placement& p = placement;
    p.pathGrid.reset();
    p.blockedColumns.clear();
    p.occupancyColumns.clear();
    const size_t width = level.grids.gridWidth;
    const size_t height = level.grids.gridHeight;
    const bool whole = width > 0 && height > 0 && level.grids.blockedGrid.size() >= width * height &&
                       level.grids.occupancyGrid.size() >= width * height;
    if (whole)
    {
        for (size_t x = 0; x < width; ++x)
        {
            p.blockedColumns.push_back(level.grids.blockedGrid.data() + x * height);
            p.occupancyColumns.push_back(level.grids.occupancyGrid.data() + x * height);
        }
    }
    p.pathGrid = std::make_unique<PathGrid>(
        level.GridOriginX(), level.GridOriginZ(), whole ? level.grids.gridWidth : 0,
        whole ? level.grids.gridHeight : 0, whole ? p.blockedColumns.data() : nullptr,
        whole ? p.occupancyColumns.data() : nullptr, level.grids.cellSize);
    p.pathAnchor = p.position;
    p.moving = false;
}
