// The level's grids: coordinates, tile queries, occupancy, the rebuild of the blocked grid, the explored map
// with its reveal and fog, the water height, the entry position and the map's corner masks.
#include "world/level/Level.h"

#include "app/Geometry.h"
#include "characters/Character.h"
#include "engine/scene/CollisionModel.h"
#include "world/dungeon/LevelCollision.h"
#include "world/level/VisitedLevel.h"
#include "world/maze/MazeSampling.h"
#include "world/style/LevelStyle.h"

#include <cmath>

namespace
{
constexpr float kTownWaterHeight = -5.5f;
constexpr int32_t kRevealRays = 36;
constexpr float kRevealTurn = 0.17453292f;
constexpr float kRevealReach = 9.0f;

// The index of the grid cell holding coordinate v of cells `size` wide from the origin; false outside
// 0 .. count - 1 (also for a size of 0 and for NaN).
bool CellIndex(float v, float size, uint32_t count, uint32_t& index)
{
    const double cell = std::floor(static_cast<double>(v) / static_cast<double>(size));
    if (!(cell >= 0.0 && cell < static_cast<double>(count)))
        return false;
    index = static_cast<uint32_t>(cell);
    return true;
}

enum class HitVerdict
{
    Open,
    Blocked,
    Either,
};

// A crossing lies in its triangle's box up to the point test's sliver of slack and rounding; this much
// more keeps a wall's height band test certain from the box alone.
constexpr float kBandMargin = 0.05f;

// What a probe that hits this triangle nearest gives: walkable floor is open, other ground closed, any other
// surface open inside the height band; a triangle across an edge of the band could give either.
HitVerdict VerdictOf(uint32_t surface, float lowY, float highY, float bandLow, float bandHigh)
{
    if (surface == LevelCollision::kFloorSurface)
        return HitVerdict::Open;
    if (surface == LevelCollision::kGroundSurface)
        return HitVerdict::Blocked;
    if (lowY >= bandLow + kBandMargin && highY <= bandHigh - kBandMargin)
        return HitVerdict::Open;
    if (highY < bandLow - kBandMargin || lowY > bandHigh + kBandMargin)
        return HitVerdict::Blocked;
    return HitVerdict::Either;
}

// floor(v) as a cell number, or a number outside every grid for values an int cannot hold.
int32_t FloorCell(float v)
{
    const double cell = std::floor(static_cast<double>(v));
    if (!(cell >= -1.0e9 && cell <= 1.0e9))
        return INT32_MIN;
    return static_cast<int32_t>(cell);
}
} // namespace

float Level::GridOriginX() const
{
    return IsTown() ? town.townCollision->boundsMinimum.x : 0.0f;
}

float Level::GridOriginZ() const
{
    return IsTown() ? town.townCollision->boundsMaximum.z : 0.0f;
}

void Level::GetGridBounds(Vec3& minimum, Vec3& maximum) const
{
    const float ox = GridOriginX();
    const float oz = GridOriginZ();
    minimum = {ox, 0.0f, oz - static_cast<float>(grids.gridHeight) * grids.cellSize};
    maximum = {ox + static_cast<float>(grids.gridWidth) * grids.cellSize, 0.0f, oz};
}

Vec3 Level::CellCentre(int32_t cx, int32_t cz) const
{
    return {(static_cast<float>(cx) + 0.5f) * geometry.tileWidth, 0.0f,
            -(static_cast<float>(cz) * geometry.tileWidth) - 0.5f * geometry.tileWidth};
}

MazeCellKind Level::CellKindAt(const Vec3& position) const
{
    if (!geometry.maze)
        return MazeCellKind::Solid;
    const int32_t cx = FloorCell(position.x / geometry.tileWidth);
    const int32_t cz = FloorCell(-(position.z / geometry.tileWidth));
    if (cx < 0 || cz < 0 || cx >= geometry.maze->width || cz >= geometry.maze->height)
        return MazeCellKind::Solid;
    return geometry.maze->GetCellKind(cx, cz);
}

bool Level::TileOf(const Vec3& position, uint32_t& tx, uint32_t& tz) const
{
    return CellIndex(position.x - GridOriginX(), grids.cellSize, grids.gridWidth, tx) &&
           CellIndex(-(position.z - GridOriginZ()), grids.cellSize, grids.gridHeight, tz);
}

bool Level::IsTileFree(const Vec3& position) const
{
    uint32_t tx = 0, tz = 0;
    if (!TileOf(position, tx, tz))
        return false;
    const size_t i = TileIndex(tx, tz);
    return grids.blockedGrid[i] == 0 && grids.occupancyGrid[i] <= 0;
}

bool Level::IsTileOpen(const Vec3& position) const
{
    uint32_t tx = 0, tz = 0;
    return TileOf(position, tx, tz) && grids.blockedGrid[TileIndex(tx, tz)] == 0;
}

void Level::AddOccupant(const Vec3& position)
{
    uint32_t tx = 0, tz = 0;
    if (TileOf(position, tx, tz))
        ++grids.occupancyGrid[TileIndex(tx, tz)];
}

void Level::RemoveOccupant(const Vec3& position)
{
    uint32_t tx = 0, tz = 0;
    if (TileOf(position, tx, tz))
        --grids.occupancyGrid[TileIndex(tx, tz)];
}

void Level::ClearOccupancy()
{
    std::fill(grids.blockedGrid.begin(), grids.blockedGrid.end(), uint16_t{0});
    std::fill(grids.occupancyGrid.begin(), grids.occupancyGrid.end(), int16_t{0});
}

void Level::RebuildBlockedGrid()
{
    ClearOccupancy();
    const float size = grids.cellSize;
    const float half = size * 0.5f;
    const bool inTown = IsTown();
    const float ox = inTown ? town.townCollision->boundsMinimum.x + half : 0.0f;
    const float oz = inTown ? town.townCollision->boundsMaximum.z - half : 0.0f;
    const float bandLow = inTown ? -12.0f : -5.0f;
    const float bandHigh = inTown ? 5.0f : 4.0f;
    const float columnDepth = static_cast<float>(grids.gridHeight) * size;

    // A probe meets only the triangles whose boxes hold its x and z, in the order the tree gives them (the
    // first of equally near hits wins). One gather over the whole grid, each triangle filed under the probes
    // its box holds, gives every probe its own few in that order.
    const auto probeX = [&](uint32_t tx) { return ox + static_cast<float>(tx) * size + half; };
    const auto probeZ = [&](uint32_t tz) { return oz - static_cast<float>(tz) * size - half; };
    const CollisionMesh* mesh = geometry.collision ? geometry.collision->mesh.get() : nullptr;
    // The probes each triangle reaches: a block of columns and rows.
    struct Reach
    {
        uint32_t triangle, x0, xEnd, z0, zEnd;
    };
    std::vector<Reach> reaches;
    // Each triangle's verdict, read once rather than once for every probe it reaches.
    std::vector<HitVerdict> verdicts;
    if (mesh && grids.gridWidth > 0 && grids.gridHeight > 0)
    {
        GatherCollisionCandidates(
            {ox - size - 1.0f, -100.0f, oz - size - columnDepth - 1.0f},
            {ox + static_cast<float>(grids.gridWidth) * size + 1.0f, 100.0f, oz + half + 1.0f});
        const auto span = [](double first, double last, uint32_t count, uint32_t& from, uint32_t& to)
        {
            if (!(last >= 0.0 && first < static_cast<double>(count)))
                return false;
            from = static_cast<uint32_t>(std::max(first, 0.0));
            to = static_cast<uint32_t>(std::min(last, static_cast<double>(count) - 1.0));
            return true;
        };
        verdicts.resize(mesh->GetTriangleCount(), HitVerdict::Either);
        reaches.reserve(geometry.collision->candidates.size());
        for (const uint32_t triangle : geometry.collision->candidates)
        {
            if (triangle >= mesh->GetTriangleCount())
                continue;
            const Vec3& low = mesh->GetTriangleBoxMin(triangle);
            const Vec3& high = mesh->GetTriangleBoxMax(triangle);
            verdicts[triangle] = VerdictOf(mesh->GetSurfaceId(triangle), low.y, high.y, bandLow, bandHigh);
            // The probe's box test, an axis at a time: the probes stand in x and z only, and along
            // either axis in order, so the columns and rows a step either side of the box's reach are
            // walked to where the test starts and stops passing.
            if (!(high.y >= -50.0f && low.y <= 50.0f))
                continue;
            uint32_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
            if (!span(std::floor((static_cast<double>(low.x) - ox - half) / size) - 1.0,
                      std::ceil((static_cast<double>(high.x) - ox - half) / size) + 1.0, grids.gridWidth, x0,
                      x1) ||
                !span(std::floor((static_cast<double>(oz) - half - high.z) / size) - 1.0,
                      std::ceil((static_cast<double>(oz) - half - low.z) / size) + 1.0, grids.gridHeight, z0,
                      z1))
                continue;
            while (z0 <= z1 && !(probeZ(z0) <= high.z))
                ++z0;
            uint32_t zEnd = z0;
            while (zEnd <= z1 && probeZ(zEnd) >= low.z)
                ++zEnd;
            while (x0 <= x1 && !(probeX(x0) >= low.x))
                ++x0;
            uint32_t xEnd = x0;
            while (xEnd <= x1 && probeX(xEnd) <= high.x)
                ++xEnd;
            if (x0 < xEnd && z0 < zEnd)
                reaches.push_back({triangle, x0, xEnd, z0, zEnd});
        }
    }
    const auto eachProbe = [&](const auto& visit)
    {
        for (const Reach& r : reaches)
            for (uint32_t tx = r.x0; tx < r.xEnd; ++tx)
                for (uint32_t tz = r.z0; tz < r.zEnd; ++tz)
                    visit(TileIndex(tx, tz), r.triangle);
    };
    // Sorted by probe, keeping the gather order within each.
    std::vector<uint32_t> firsts(grids.blockedGrid.size() + 1, 0);
    eachProbe([&](size_t tile, uint32_t) { ++firsts[tile + 1]; });
    for (size_t i = 1; i < firsts.size(); ++i)
        firsts[i] += firsts[i - 1];
    std::vector<uint32_t> reaching(firsts.back());
    {
        std::vector<uint32_t> next(firsts.begin(), firsts.end() - 1);
        eachProbe([&](size_t tile, uint32_t triangle) { reaching[next[tile]++] = triangle; });
    }

    std::vector<uint32_t> reached;
    for (uint32_t tx = 0; tx < grids.gridWidth; ++tx)
    {
        const float px = probeX(tx);
        for (uint32_t tz = 0; tz < grids.gridHeight; ++tz)
        {
            const float pz = probeZ(tz);
            const size_t tile = TileIndex(tx, tz);
            // What a probe that hits nothing gives: the town and a level without a maze are closed there, a
            // dungeon falls back on its maze cell.
            bool missBlocked = true;
            if (!inTown && geometry.maze)
            {
                const int32_t cx = FloorCell(px / geometry.tileWidth);
                const int32_t cz = FloorCell(-(pz / geometry.tileWidth));
                missBlocked =
                    !(cx >= 0 && cz >= 0 && cx < geometry.maze->width && cz < geometry.maze->height) ||
                    geometry.maze->GetLevel(cx, cz) != 0;
            }
            // Where every triangle the probe reaches gives the same answer as a miss, the ray need not be
            // cast.
            const auto first = reaching.begin() + firsts[tile];
            const auto last = reaching.begin() + firsts[tile + 1];
            bool decided = true;
            for (auto triangle = first; triangle != last; ++triangle)
            {
                const HitVerdict verdict = verdicts[*triangle];
                if (verdict == HitVerdict::Either || (verdict == HitVerdict::Blocked) != missBlocked)
                {
                    decided = false;
                    break;
                }
            }
            bool blocked = missBlocked;
            Vec3 point, normal, colour;
            uint32_t surface = 0;
            if (!decided)
                reached.assign(first, last);
            if (!decided && geometry.collision->SegmentTestTriangles(
                                reached, {px, 50.0f, pz}, {px, -50.0f, pz}, point, normal, surface, colour))
            {
                const auto material = static_cast<int32_t>(surface);
                const bool floor = material == static_cast<int32_t>(LevelCollision::kFloorSurface);
                const bool inBand = point.y >= bandLow && point.y <= bandHigh &&
                                    material != static_cast<int32_t>(LevelCollision::kGroundSurface);
                blocked = !floor && !inBand;
            }
            if (blocked)
                grids.blockedGrid[tile] = 1;
        }
    }
}

bool Level::IsExplored(int32_t ex, int32_t ez) const
{
    if (!grids.exploredMap || grids.exploredMap->cells.empty())
        return true;
    return grids.exploredMap->Get(ex, ez) != 0;
}

void Level::MarkExplored(const Vec3& position, uint8_t value)
{
    if (!grids.exploredMap || grids.exploredMap->cells.empty())
        return;
    const auto mark = [&](int32_t ex, int32_t ez)
    {
        if (ex < 0 || ez < 0 || static_cast<uint32_t>(ex) >= grids.mapWidth ||
            static_cast<uint32_t>(ez) >= grids.mapHeight)
            return;
        grids.exploredMap->Set(ex, ez, value);
        SetVisibility(ex, ez, value);
    };
    const float gx = position.x / grids.mapCellSize;
    const float gz = -(position.z / grids.mapCellSize);
    mark(FloorCell(gx), FloorCell(gz));
    mark(FloorCell(gx + 0.5f), FloorCell(0.5f - position.z / grids.mapCellSize));
}

void Level::SetVisibility(int32_t ex, int32_t ez, uint8_t value)
{
    if (ex < 0 || ez < 0 || static_cast<int64_t>(ex) >= int64_t{grids.mapWidth} - 1 ||
        static_cast<int64_t>(ez) >= int64_t{grids.mapHeight} - 1)
        return;
    grids.visibleCells[MapIndex(static_cast<uint32_t>(ex), static_cast<uint32_t>(ez))] = value;
}

void Level::ClearVisibility()
{
    std::fill(grids.visibleCells.begin(), grids.visibleCells.end(), uint8_t{0});
}

float Level::FogAt(int32_t ex, int32_t ez) const
{
    if (!grids.exploredMap || grids.exploredMap->cells.empty())
        return 0.0f;
    int32_t seen = 0;
    for (int64_t x = int64_t{ex} - 1; x <= int64_t{ex} + 1; ++x)
        for (int64_t z = int64_t{ez} - 1; z <= int64_t{ez} + 1; ++z)
            if (x >= 0 && z >= 0 && x < grids.mapWidth && z < grids.mapHeight &&
                grids.visibleCells[MapIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(z))] != 0)
                ++seen;
    return 1.0f - static_cast<float>(seen) * 0.11111111f;
}

void Level::RevealAround(const Vec3& heroPosition)
{
    // The maze marks a dungeon here as the mesh does: generation makes both, and a level built by hand
    // without a mesh still reveals.
    if (!geometry.maze || !geometry.collision)
        return;
    const Vec3 cell{std::floor(heroPosition.x / grids.mapCellSize), 0.0f,
                    std::floor(-(heroPosition.z / grids.mapCellSize))};
    if (cell == grids.lastRevealPosition)
    {
        grids.revealChanged = 0;
        return;
    }
    ClearVisibility();
    grids.lastRevealPosition = cell;
    grids.revealChanged = 1;

    const Vec3 start{heroPosition.x, geometry.tileHeight * 0.5f, heroPosition.z};
    Vec3 reach{0.0f, 0.0f, kRevealReach * grids.mapCellSize};
    const Matrix turn = MatrixRotationY(kRevealTurn);
    for (int32_t ray = 0; ray < kRevealRays; ++ray)
    {
        Vec3 end = start + reach;
        Vec3 point, normal, colour;
        uint32_t surface = 0;
        if (geometry.collision->Raycast(start, end, point, normal, surface, colour))
            end = point;
        const Vec3 along = end - start;
        const float length = Vec3Length(along);
        const int32_t steps = FloorCell(length / grids.mapCellSize + 0.5f);
        const Vec3 step = Vec3Normalize(along) * grids.mapCellSize;
        Vec3 p = start;
        for (int32_t i = 0; i < steps; ++i)
        {
            MarkExplored(p, 1);
            p += step;
        }
        reach = Vec3TransformNormal(reach, turn);
    }
}

void Level::RevealAll()
{
    if (grids.exploredMap)
        grids.exploredMap->Fill();
    if (geometry.maze)
        RefreshDungeonMesh();
}

void Level::RefreshExploredDisplay()
{
    if (geometry.maze)
        RefreshDungeonMesh();
}

float Level::WaterHeightAt(const Vec3& position) const
{
    if (IsTown())
        return kTownWaterHeight;
    const float phase = WaterPhase();
    const float depthOfWater = geometry.style ? geometry.style->waterDepth : kDefaultWaterDepth;
    return depthOfWater + std::sin(position.x * 1.5f + phase) + std::cos(position.z * 1.5f + phase);
}

Vec3 Level::EntryPosition()
{
    if (IsTown())
    {
        const Vec3& low = town.townCollision->boundsMinimum;
        const Vec3& high = town.townCollision->boundsMaximum;
        return {(low.x + high.x) * 0.5f, 0.0f, (low.z + high.z) * 0.5f};
    }
    if (geometry.maze)
        for (int32_t x = 0; x < geometry.maze->width; ++x)
            for (int32_t y = 0; y < geometry.maze->height; ++y)
                if (geometry.maze->GetCellKind(x, y) == MazeCellKind::StairUp)
                    return CellCentre(x, y);
    return FindRandomFreePosition();
}

int32_t Level::CornerMask0(int32_t cx, int32_t cz) const
{
    return geometry.maze ? MazeCornerMask(*geometry.maze, cx, cz, -1, -1) : 0;
}

int32_t Level::CornerMask1(int32_t cx, int32_t cz) const
{
    return geometry.maze ? MazeCornerMask(*geometry.maze, cx, cz, 1, -1) : 0;
}

int32_t Level::CornerMask2(int32_t cx, int32_t cz) const
{
    return geometry.maze ? MazeCornerMask(*geometry.maze, cx, cz, -1, 1) : 0;
}

int32_t Level::CornerMask3(int32_t cx, int32_t cz) const
{
    return geometry.maze ? MazeCornerMask(*geometry.maze, cx, cz, 1, 1) : 0;
}
