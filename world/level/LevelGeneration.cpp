// Generation of a level: the town from its scene and collision file, or a dungeon depth from the maze that
// the seed, the depth and the style give, with its collision world, grids, explored map, dungeon mesh and
// wall pieces; then the set-up from markers, the props' collision and the blocked grid. Also where the hero
// arrives from below.
#include "world/level/Level.h"

#include "app/ProgressScreen.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/StringUtils.h"
#include "data/Item.h"
#include "engine/scene/CollisionModel.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/dungeon/DungeonProp.h"
#include "world/dungeon/LevelCollision.h"
#include "world/style/LevelStyle.h"
#include "world/style/TileModel.h"

#include <cmath>

namespace
{
// A town box this many movement cells a side is far larger than any town; a damaged collision file cannot
// ask for grids beyond it.
constexpr float kMaxTownCells = 4096.0f;

// The number of 1.2-unit cells across an extent; a negative or non-finite extent (a damaged or missing
// collision file) has none.
uint32_t TownCells(float extent)
{
    const float cells = extent * 0.8333333f;
    if (!(cells > 0.0f))
        return 0;
    return static_cast<uint32_t>(std::min(cells, kMaxTownCells));
}
} // namespace

void DungeonMeshDeleter::operator()(DungeonMesh* mesh) const
{
    delete mesh;
}

float Level::WaterPhase() const
{
    return geometry.dungeonMesh ? geometry.dungeonMesh->wavePhase : 0.0f;
}

void Level::ShowProgress(ProgressScreen* loading, float percent) const
{
    if (!loading)
        return;
    loading->progress = percent;
    loading->Render(services.device, true);
}

void Level::Generate(ProgressScreen* loading, int32_t seed, int32_t newDepth)
{
    geometry.dungeonMesh.reset();
    geometry.collision.reset();
    geometry.propTree.reset();
    geometry.maze.reset();
    depth = newDepth;
    travel.targetDepth = newDepth;
    if (depth == 0)
        GenerateTown(loading);
    else
        GenerateDungeon(loading, seed);
    RebuildBlockedGrid();
}

void Level::GenerateTown(ProgressScreen* loading)
{
    RefManager* cache = services.cache;
    GraphicsDevice* device = services.device;
    if (cache)
    {
        cache->ReleaseTexture(render.shadowFadeTexture);
        render.shadowFadeTexture =
            cache->AddTexture(device, "IMAGES//dayshadowfade.png", "IMAGES//dayshadowfadea.png", false, true);
    }
    render.torchLit = false;
    // The town's grids count one cell per 1.2 units, whatever the style the town was constructed with.
    grids.cellSize = kNoStyleCellSize;
    grids.mapCellSize = 16.0f;

    geometry.collision = std::make_unique<LevelCollision>();
    geometry.collision->CreateMesh();
    AllocateExploredMap(0, 0);
    if (cache)
        town.townScene = cache->AddScene(device, "TOWN/town.scn", "", true, false, 1, false);
    ShowProgress(loading, 25.0f);
    if (cache)
        town.townCollision = FromId<CollisionModel>(cache->AddCollisionModel("TOWN/town.col", 1, false));
    ShowProgress(loading, 30.0f);

    Vec3 low;
    Vec3 high;
    if (town.townCollision)
    {
        if (town.townCollision->mesh)
            geometry.collision->AddMesh(*town.townCollision->mesh, MatrixIdentity(), -1);
        low = town.townCollision->boundsMinimum;
        high = town.townCollision->boundsMaximum;
    }
    geometry.collision->BuildTree();
    AllocateTileGrids(TownCells(high.x - low.x), TownCells(high.z - low.z));
    geometry.props.clear();
    geometry.propTree = std::make_unique<Quadtree>(low, high, 1.0f);
    ShowProgress(loading, 32.0f);

    ApplyMarkers();
    ShowProgress(loading, 35.0f);
    BuildLights();
    ShowProgress(loading, 37.0f);
    geometry.collision->BuildTree();
    ShowProgress(loading, 40.0f);
    AddAmbientSounds();
    AddMarkerEffects();
    ShowProgress(loading, 45.0f);
}

void Level::GenerateDungeon(ProgressScreen* loading, int32_t seed)
{
    // A level made without a style still gets a maze: a style read from nothing has every default.
    if (!geometry.style)
        geometry.style = std::make_unique<LevelStyle>(services.device, services.cache, "");
    geometry.maze = std::make_unique<Maze>(*geometry.style, seed, depth);
    ShowProgress(loading, 25.0f);

    geometry.collision = std::make_unique<LevelCollision>();
    geometry.collision->Build(*geometry.maze, geometry.tileWidth, geometry.tileHeight);
    const auto width = static_cast<uint32_t>(geometry.maze->width);
    const auto height = static_cast<uint32_t>(geometry.maze->height);
    AllocateTileGrids(width * grids.cellsPerTile, height * grids.cellsPerTile);
    AllocateExploredMap(width * 4, height * 4);
    geometry.props.clear();
    const float t = geometry.tileWidth;
    geometry.propTree =
        std::make_unique<Quadtree>(Vec3{-t, 0.0f, -(static_cast<float>(height) + 2.0f) * t},
                                   Vec3{(static_cast<float>(width) + 2.0f) * t, 100.0f, t}, 1.0f);
    ShowProgress(loading, 30.0f);

    geometry.dungeonMesh.reset(new DungeonMesh(services.device, services.cache, services.settings,
                                               *geometry.style, geometry.maze->width, geometry.maze->height,
                                               geometry.tileWidth, geometry.tileHeight));
    ShowProgress(loading, 35.0f);
    PlaceWallPieces();
    ShowProgress(loading, 37.0f);
    geometry.dungeonMesh->AddCollisionGeometry(*geometry.collision->mesh);
    ShowProgress(loading, 40.0f);
    geometry.dungeonMesh->BuildPatchGrid(MeshInput(), services.device);
    ShowProgress(loading, 42.0f);
    geometry.collision->BuildTree();
    ShowProgress(loading, 44.0f);
    ApplyMarkers();
    ShowProgress(loading, 46.0f);
    BuildLights();
    ShowProgress(loading, 48.0f);
    AddAmbientSounds();
    // Only the props' triangles came in since the tree was built.
    geometry.collision->ExtendTree();
}

void Level::PlaceWallPieces()
{
    const Maze& m = *geometry.maze;
    const float t = geometry.tileWidth;
    const float h = geometry.tileHeight;
    const struct
    {
        WallPieceKind (Maze::*shape)(int32_t, int32_t) const;
        WallPieceKind solid;
    } corners[4] = {{&Maze::CornerShapeNW, WallPieceKind::NwSolid},
                    {&Maze::CornerShapeNE, WallPieceKind::NeSolid},
                    {&Maze::CornerShapeSW, WallPieceKind::SwSolid},
                    {&Maze::CornerShapeSE, WallPieceKind::SeSolid}};
    for (int32_t y = 0; y < m.height; ++y)
        for (int32_t x = 0; x < m.width; ++x)
        {
            if (!m.HasEdgeCorner(x, y))
                continue;
            const auto set = static_cast<int32_t>(m.GetWallSet(x, y));
            const int32_t level = m.GetLevel(x, y);
            const float anchorHeight = level <= 1 ? static_cast<float>(level - 1) * h : h;
            const Vec3 anchor{(static_cast<float>(x) + 0.5f) * t, anchorHeight,
                              -(static_cast<float>(y) + 0.5f) * t};
            int32_t variant = 0;
            if (m.HasNoCornerPiece(x, y))
                variant = RandomInt(
                    0, geometry.style->CountWallModels(set, static_cast<int32_t>(m.CornerShapeNW(x, y))) - 1);
            for (const auto& corner : corners)
            {
                const WallPieceKind kind = (m.*corner.shape)(x, y);
                if (kind == WallPieceKind::Open || kind == corner.solid)
                    continue;
                const auto k = static_cast<int32_t>(kind);
                const int32_t v = variant < geometry.style->CountWallModels(set, k) ? variant : 0;
                // A kind the style has no model for leaves its corner open.
                const TileModel* visible = geometry.style->GetWallModel(set, k, v);
                if (!visible)
                    continue;
                geometry.dungeonMesh->AddCellPiece(MeshInput(), set, anchor, *visible,
                                                   geometry.style->GetWallCollisionModel(set, k, v));
            }
        }
}

void Level::BuildLights()
{
    if (!geometry.collision)
        return;
    for (const auto& prop : geometry.props)
    {
        if (prop->inCollisionWorld)
            continue;
        if (const CollisionMesh* mesh = prop->GetCollisionMesh())
        {
            geometry.collision->AddMesh(*mesh, prop->world,
                                        static_cast<int32_t>(LevelCollision::kGroundSurface));
            prop->inCollisionWorld = true;
        }
    }
}

Vec3 Level::ArrivalPosition()
{
    if (IsTown())
    {
        for (auto* node = contents.items.Head(); node; node = node->next)
            if (StringToUpper(node->element->fullName) == "DESCEND INTO DUNGEON")
                return FindFreePositionNear(node->element->position, 10.0f);
        // The centre of the town's box.
        return EntryPosition();
    }
    if (geometry.maze)
        for (int32_t x = 0; x < geometry.maze->width; ++x)
            for (int32_t y = 0; y < geometry.maze->height; ++y)
            {
                if (geometry.maze->GetCellKind(x, y) != MazeCellKind::StairDown)
                    continue;
                const int32_t neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& n : neighbours)
                    if (n[0] >= 0 && n[1] >= 0 && n[0] < geometry.maze->width &&
                        n[1] < geometry.maze->height && geometry.maze->IsPassableKind(n[0], n[1]))
                        return CellCentre(n[0], n[1]);
            }
    return FindRandomFreePosition();
}
