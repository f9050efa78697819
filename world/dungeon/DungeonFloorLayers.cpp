// The floor of a dungeon patch, made from the maze's levels rather than modelled: one ground layer per ground
// tile (layer 0 over every cell, a higher layer blended in through its 4 x 4 atlas around the cells of its
// tile) and the raised layer of rock tops. Every layer is built from one cell piece: four quadrants, each at
// its own height, a quadrant dropping one level under every corner that carries a wall piece.
#include "app/Geometry.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/dungeon/MeshBuilding.h"
#include "world/maze/Maze.h"
#include "world/style/LevelStyle.h"

#include <array>

using dungeon_mesh::FillIndexBuffer;
using dungeon_mesh::FillVertexBuffer;
using dungeon_mesh::FloorField;

namespace
{
enum Quadrant
{
    kNw,
    kNe,
    kSw,
    kSe,
};

// The sixteen vertices of a cell piece: the quadrant whose height each takes, and its place across the cell
// and the atlas tile in half cells from the north-west corner (0 west or north, 1 the middle, 2 east or
// south).
struct PieceVertex
{
    Quadrant quadrant;
    int u, v;
};
constexpr PieceVertex kPieceVertices[16] = {
    {kNw, 0, 0}, {kNw, 1, 0}, {kNe, 1, 0}, {kNe, 2, 0}, {kNw, 0, 1}, {kNw, 1, 1}, {kNe, 1, 1}, {kNe, 2, 1},
    {kSw, 0, 1}, {kSw, 1, 1}, {kSe, 1, 1}, {kSe, 2, 1}, {kSw, 0, 2}, {kSw, 1, 2}, {kSe, 1, 2}, {kSe, 2, 2},
};
constexpr uint16_t kQuadrantTriangles[4][6] = {
    {0, 5, 4, 0, 1, 5},
    {2, 3, 6, 3, 7, 6},
    {8, 9, 12, 12, 9, 13},
    {10, 15, 14, 10, 11, 15},
};
// The vertex at the cell's centre of each quadrant, dark under a lowered quadrant.
constexpr int kCentreVertex[4] = {5, 6, 9, 10};
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kLoweredCentre = 0xFF202020u;
constexpr float kAtlasEdge = 1.0f / 1024.0f;

// The cell piece of cell (x, y): its sixteen vertices always, and the triangles of the quadrants the layer
// takes (belongs(height) says which).
template <class Belongs>
void AppendCellPiece(const MeshPatch& patch, const DungeonMeshInput& input, int32_t x, int32_t y, int32_t m,
                     const Vec3& p, const Belongs& belongs, std::vector<Vertex36>& vertices,
                     std::vector<uint16_t>& indices)
{
    const Maze* maze = input.maze;
    if (!maze || x < 0 || y < 0)
        return;
    const float h = patch.tileHeight;
    const float t = patch.tileWidth;
    const float base = static_cast<float>(maze->GetLevel(x, y)) * h;
    const float u0 = static_cast<float>(m % 4) * 0.25f;
    const float v0 = static_cast<float>(m / 4) * 0.25f;
    const float across[3] = {kAtlasEdge, 0.125f, 0.25f - kAtlasEdge};

    // The sixteen vertices stand on nine points of the floor; a quadrant's height only lifts its own, and
    // the floor's normal reads x and z alone, so each point is distorted and given its normal once, and
    // while the layers build, once for all of them; so are the corners' shapes.
    MeshPatch::LayerFloor::Cell own;
    MeshPatch::LayerFloor::Cell* cell = patch.layerFloor ? patch.layerFloor->At(x, y) : nullptr;
    if (!cell)
        cell = &own;
    if (!cell->made)
    {
        const auto drops = [](WallPieceKind shape, WallPieceKind ownSolid)
        { return shape != WallPieceKind::Open && shape != ownSolid; };
        cell->lowered[kNw] = drops(maze->CornerShapeNW(x, y), WallPieceKind::NwSolid);
        cell->lowered[kNe] = drops(maze->CornerShapeNE(x, y), WallPieceKind::NeSolid);
        cell->lowered[kSw] = drops(maze->CornerShapeSW(x, y), WallPieceKind::SwSolid);
        cell->lowered[kSe] = drops(maze->CornerShapeSE(x, y), WallPieceKind::SeSolid);
        const FloorField floor(input);
        for (int a = 0; a < 3; ++a)
            for (int c = 0; c < 3; ++c)
            {
                cell->points[a][c] = floor.Distort(
                    {p.x + 0.5f * static_cast<float>(a) * t, p.y, p.z - 0.5f * static_cast<float>(c) * t});
                cell->normals[a][c] = floor.Normal(cell->points[a][c]);
            }
        cell->made = true;
    }
    const bool(&lowered)[4] = cell->lowered;
    float heights[4];
    for (int q = 0; q < 4; ++q)
        heights[q] = lowered[q] ? base - h : base;
    const Vec3(&points)[3][3] = cell->points;
    const Vec3(&normals)[3][3] = cell->normals;
    const auto b = static_cast<uint16_t>(vertices.size());
    for (int k = 0; k < 16; ++k)
    {
        const PieceVertex& pv = kPieceVertices[k];
        Vertex36 v;
        v.position = points[pv.u][pv.v];
        v.position.y += heights[pv.quadrant];
        v.normal = normals[pv.u][pv.v];
        v.diffuse = lowered[pv.quadrant] && k == kCentreVertex[pv.quadrant] ? kLoweredCentre : kWhite;
        v.u = u0 + across[pv.u];
        v.v = v0 + across[pv.v];
        vertices.push_back(v);
    }
    for (int q = 0; q < 4; ++q)
        if (belongs(heights[q]))
            for (const uint16_t corner : kQuadrantTriangles[q])
                indices.push_back(static_cast<uint16_t>(b + corner));
}
} // namespace

void MeshPatch::AddGroundCell(const DungeonMeshInput& input, int32_t tile, int32_t x, int32_t y,
                              std::vector<Vertex36>& vertices, std::vector<uint16_t>& indices, int32_t m,
                              const Vec3& p) const
{
    const Maze* maze = input.maze;
    const LevelStyle* style = input.style;
    // Floor everywhere; pit bottoms in layer 0, and in the layer its wall set names as its tile level.
    const auto belongs = [&](float h)
    {
        if (h == 0.0f)
            return true;
        if (!(h < 0.0f))
            return false;
        return tile == 0 ||
               (maze && style && tile == style->WallTileLevel(static_cast<int32_t>(maze->GetWallSet(x, y))));
    };
    AppendCellPiece(*this, input, x, y, m, p, belongs, vertices, indices);
}

void MeshPatch::AddRaisedCell(const DungeonMeshInput& input, int32_t x, int32_t y,
                              std::vector<Vertex36>& vertices, std::vector<uint16_t>& indices, int32_t m,
                              const Vec3& p) const
{
    AppendCellPiece(
        *this, input, x, y, m, p, [](float h) { return h > 0.0f; }, vertices, indices);
}

void MeshPatch::CollectLayer(const DungeonMeshInput& input, int32_t tile, bool raised,
                             std::vector<Vertex36>& vertices, std::vector<uint16_t>& indices) const
{
    const Maze* maze = input.maze;
    if (!maze)
        return;
    // Layer 0 and the raised layer build every cell of the maze once over all patches: a patch's corner
    // points build the cells from one before it up to its third, the last column and row also the fourth.
    const bool everyCell = raised || tile == 0;
    const int32_t lastA = everyCell && firstCellX + 4 < maze->width ? 2 : 3;
    const int32_t lastB = everyCell && firstCellY + 4 < maze->height - 1 ? 2 : 3;
    bool done[kCells + 1][kCells + 1] = {};
    using Blend = int32_t (Maze::*)(int32_t, int32_t) const;
    for (int32_t a = 0; a <= lastA; ++a)
        for (int32_t b = 0; b <= lastB; ++b)
        {
            const int32_t cx = firstCellX + a;
            const int32_t cy = firstCellY + b;
            if (!everyCell && maze->GetGroundTile(cx, cy) != tile)
                continue;
            const struct
            {
                int32_t p, q;
                Blend blend;
            } points[4] = {{a, b, &Maze::GroundBlendNW},
                           {a + 1, b, &Maze::GroundBlendNE},
                           {a, b + 1, &Maze::GroundBlendSW},
                           {a + 1, b + 1, &Maze::GroundBlendSE}};
            for (const auto& point : points)
            {
                if (done[point.p][point.q])
                    continue;
                const int32_t m = everyCell ? 0 : (maze->*point.blend)(cx, cy);
                const int32_t x = firstCellX + point.p - 1;
                const int32_t y = firstCellY + point.q - 1;
                const Vec3 corner{static_cast<float>(x) * tileWidth, origin.y,
                                  -static_cast<float>(y) * tileWidth};
                if (raised)
                    AddRaisedCell(input, x, y, vertices, indices, m, corner);
                else
                    AddGroundCell(input, tile, x, y, vertices, indices, m, corner);
                done[point.p][point.q] = true;
            }
        }
}

void MeshPatch::BuildTileLayers(const DungeonMeshInput& input, GraphicsDevice* device)
{
    // A patch built on its own keeps the cells it visits: from one before its first column and row.
    LayerFloor* const shared = layerFloor;
    const int32_t side = shared ? 0 : kCells + 1;
    LayerFloor own(firstCellX - 1, firstCellY - 1, side, side);
    if (!shared)
        layerFloor = &own;
    for (uint32_t t = 0; t < groundTileCount; ++t)
        BuildGroundLayer(static_cast<int32_t>(t), input, device);
    BuildRaisedLayer(input, device);
    layerFloor = shared;
}

void MeshPatch::BuildGroundLayer(int32_t tile, const DungeonMeshInput& input, GraphicsDevice* device)
{
    if (tile < 0 || static_cast<uint32_t>(tile) >= groundTileCount)
        return;
    std::vector<Vertex36> vertices;
    std::vector<uint16_t> indices;
    CollectLayer(input, tile, false, vertices, indices);
    if (indices.empty())
        return;
    const LevelStyle* style = input.style;
    const float darkStart = style ? style->darkStart : 7.0f;
    const float darkEnd = style ? style->darkEnd : 20.0f;
    for (Vertex36& v : vertices)
    {
        if (v.position.y > tileHeight || v.position.y < darkStart)
            v.diffuse = HeightShade(v.position.y, darkStart, darkEnd, tileHeight);
        if (tile == 0)
            GrowBox(boxMin, boxMax, v.position);
        GrowBox(drawnMin, drawnMax, v.position);
    }
    const auto t = static_cast<size_t>(tile);
    if (!FillVertexBuffer(device, vertices, kVertex36Format, groundVertices[t]))
        return;
    if (!FillIndexBuffer(device, indices, groundIndices[t]))
    {
        groundVertices[t].Drop();
        return;
    }
    groundVertexCounts[t] = static_cast<uint32_t>(vertices.size());
    groundIndexCounts[t] = static_cast<uint32_t>(indices.size());
}

void MeshPatch::BuildRaisedLayer(const DungeonMeshInput& input, GraphicsDevice* device)
{
    std::vector<Vertex36> vertices;
    std::vector<uint16_t> indices;
    CollectLayer(input, 0, true, vertices, indices);
    const LevelStyle* style = input.style;
    const float darkStart = style ? style->darkStart : 7.0f;
    const float darkEnd = style ? style->darkEnd : 20.0f;
    for (Vertex36& v : vertices)
    {
        if (v.position.y > tileHeight || v.position.y < -tileHeight * 0.5f)
            v.diffuse = HeightShade(v.position.y, darkStart, darkEnd, tileHeight);
        GrowBox(boxMin, boxMax, v.position);
    }
    // Without a triangle the layer is never drawn, so its vertices are not kept either.
    if (indices.empty())
        return;
    if (!FillVertexBuffer(device, vertices, kVertex36Format, raisedVertices))
        return;
    if (!FillIndexBuffer(device, indices, raisedIndices))
    {
        raisedVertices.Drop();
        return;
    }
    raisedVertexCount = static_cast<uint32_t>(vertices.size());
    raisedIndexCount = static_cast<uint32_t>(indices.size());
}
