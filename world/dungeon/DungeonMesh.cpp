// The dungeon mesh and its patches: the patch grid and tree, the materials, the wall pieces with their vertex
// merge and height shading, the collision hand-off, the fog sheet, the map quads, the water and the teardown.
// The floor layers are in DungeonFloorLayers.cpp.
#include "world/dungeon/DungeonMesh.h"

#include "app/Geometry.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/scene/BoundingBox.h"
#include "platform/core/Log.h"
#include "world/dungeon/MeshBuilding.h"
#include "world/maze/Maze.h"
#include "world/style/LevelStyle.h"
#include "world/style/TileModel.h"

#include <algorithm>
#include <cmath>
#include <string>

using dungeon_mesh::FillIndexBuffer;
using dungeon_mesh::FillVertexBuffer;
using dungeon_mesh::FloorField;

namespace
{
// The colour handed to the loader as the key of the fog texture; the other materials made here are
// loaded without one.
constexpr Color kArtColourKey = 0xFFFF00FFu;
// Vertex colours of the fog sheet: the first for points strictly inside the maze, the second for
// points on its outer edge or beyond.
constexpr uint32_t kFogColour = 0xFF181822u;
constexpr uint32_t kFogBorder = 0xFF000000u;
// A wall normal steeper than this is a top and takes the floor's normal, so the tops meet the ground.
constexpr float kTopNormal = 0.8f;
// Keeps a map quad's texture coordinates inside its atlas tile, so that filtering at the quad's
// edge does not pick up the neighbouring tile.
constexpr float kAtlasInset = 1.0f / 64.0f;

// To hundredths, so two pieces that meet there meet exactly and are distorted alike.
float Snap(float c)
{
    // Adding a half before the floor rounds to the nearest hundredth, and a tie goes up for
    // negative values too: 1.234 becomes 123.9, then 123, then 1.23.
    return std::floor(c * 100.0f + 0.5f) * 0.01f;
}

// Every corner of the model names a position, a texture coordinate and a normal it has, and every triangle
// corners it has.
bool IsWellFormed(const TileModel& model, bool visible)
{
    const size_t corners = model.cornerVertices.size();
    for (const int32_t p : model.cornerVertices)
        if (p < 0 || static_cast<size_t>(p) >= model.positions.size())
            return false;
    for (const StaticTriangle& t : model.triangles)
        if (t.a >= corners || t.b >= corners || t.c >= corners)
            return false;
    // A collision model needs no more than positions and triangles, so its texture coordinates and
    // normals are not looked at.
    if (!visible)
        return true;
    // The three corner lists run in parallel: entry c of each describes the same corner, so they
    // must be equally long before the loop below may index them together.
    if (model.cornerUVs.size() != corners || model.cornerNormals.size() != corners)
        return false;
    for (size_t c = 0; c < corners; ++c)
    {
        const int32_t uv = model.cornerUVs[c];
        const int32_t n = model.cornerNormals[c];
        if (uv < 0 || static_cast<size_t>(uv) >= model.uvs.size() || n < 0 ||
            static_cast<size_t>(n) >= model.normals.size())
            return false;
    }
    return true;
}

// The vertices the merge adds to a piece beyond one per position: a corner whose position an earlier corner
// of the piece already set with another normal or texture coordinate. The same count the patch's merge
// gives, since it compares only within a piece.
size_t ExtraCornerVertices(const TileModel& model)
{
    // The texture coordinate and normal of the first corner that used a position. Later corners
    // are compared with that first one alone, not with the extras counted since.
    struct Seen
    {
        bool set = false;
        int32_t uv = 0;
        int32_t normal = 0;
    };
    // The indices are used unchecked from here on, so the model must have passed IsWellFormed as a
    // visible one.
    std::vector<Seen> seen(model.positions.size());
    size_t extra = 0;
    for (size_t c = 0; c < model.cornerVertices.size(); ++c)
    {
        Seen& s = seen[static_cast<size_t>(model.cornerVertices[c])];
        const Vec3& n = model.normals[static_cast<size_t>(model.cornerNormals[c])];
        const Vec3& t = model.uvs[static_cast<size_t>(model.cornerUVs[c])];
        if (!s.set)
        {
            s = {true, model.cornerUVs[c], model.cornerNormals[c]};
            continue;
        }
        const Vec3& firstNormal = model.normals[static_cast<size_t>(s.normal)];
        const Vec3& firstUv = model.uvs[static_cast<size_t>(s.uv)];
        // Compares the values, not the indices, so two equal normals stored twice in the model
        // still share a vertex. If a position's corners carry normals A, B and B, both Bs count,
        // which makes two extras. Any change to this test must be made in MergeWallCorners as
        // well, or the vertex limit no longer matches what is built.
        if (!(firstNormal == n && firstUv.x == t.x && firstUv.y == t.y))
            ++extra;
    }
    return extra;
}
} // namespace

// Points the map quad of cell (i, j) of a patch at one tile of the 4 x 4 map atlas. The array must
// hold the whole patch's quads as BuildMapQuads lays them out; a cell outside the patch or a
// negative tile leaves it untouched. Positions are not changed.
void SetMapQuadTile(MapVertex* vertices, int32_t i, int32_t j, int32_t tile)
{
    if (i < 0 || i >= MeshPatch::kCells || j < 0 || j >= MeshPatch::kCells || tile < 0)
        return;
    // Tiles count along the rows of the atlas: tile 6 is column 2, row 1, so its corner is at u
    // 0.5, v 0.25.
    const float u0 = static_cast<float>(tile % 4) * 0.25f;
    const float v0 = static_cast<float>(tile / 4) * 0.25f;
    // Four vertices to a quad and four quads to a row: cell (2, 1) is quad 6 and starts at vertex
    // 24. Its vertices go north-west, north-east, south-west, south-east.
    MapVertex* q = vertices + 4 * (4 * j + i);
    const float low = kAtlasInset;
    const float high = 0.25f - kAtlasInset;
    q[0].u = u0 + low;
    q[0].v = v0 + low;
    q[1].u = u0 + high;
    q[1].v = v0 + low;
    q[2].u = u0 + low;
    q[2].v = v0 + high;
    q[3].u = u0 + high;
    q[3].v = v0 + high;
}

// Opaque grey for a vertex at height y: white from 0 up to one tile height, fading to black with
// depth below 0. With darkness from 7 to 20, y = -13.5 gives (13.5 - 7) / 13 = 0.5, a grey of
// 127.5, cut to 127, and so 0xFF7F7F7F.
uint32_t HeightShade(float y, float darkStart, float darkEnd, float tileHeight)
{
    float grey = 255.0f;
    if (y < 0.0f)
    {
        const float depth = std::fabs(y);
        // A style whose darkness ends where it starts turns black at once instead of dividing by 0.
        const float span = darkEnd - darkStart;
        const float f = span > 0.0f ? std::clamp((depth - darkStart) / span, 0.0f, 1.0f)
                                    : (depth > darkStart ? 1.0f : 0.0f);
        grey = 255.0f - 255.0f * f;
    }
    else if (y > tileHeight)
    {
        // Above one tile height the shade jumps instead of fading: with a tile height of 10, y =
        // 12 is still white and y = 15 is 0xFF404040.
        grey = std::fabs(y) > tileHeight + 4.0f ? 64.0f : 255.0f;
    }
    // The clamp keeps the grey within one byte, so the multiplication copies it into red, green
    // and blue without a carry from one channel into the next.
    const auto g = static_cast<uint32_t>(std::clamp(grey, 0.0f, 255.0f));
    return 0xFF000000u + g * 0x010101u;
}

// Both boxes start as the single point of the patch's origin, so they contain that point whatever
// is added later. The per-tile and per-set counts start at 0 and stay there for a buffer that is
// not made.
MeshPatch::MeshPatch(RefManager* resourcesIn, Settings* settingsIn, const Vec3& originIn, int32_t cellX,
                     int32_t cellY, uint32_t groundTiles, uint32_t wallSets, float width, float height)
    : resources(resourcesIn), settings(settingsIn), origin(originIn), tileWidth(width), tileHeight(height),
      groundTileCount(groundTiles), wallSetCount(wallSets), groundVertexCounts(groundTiles, 0),
      groundIndexCounts(groundTiles, 0), wallIndexCounts(wallSets, 0), firstCellX(cellX), firstCellY(cellY),
      groundIndices(groundTiles), groundVertices(groundTiles), wallIndices(wallSets), boxMax(originIn),
      boxMin(originIn), drawnMin(originIn), drawnMax(originIn)
{
    for (auto& column : fogAlpha)
        column.fill(255);
    for (auto& column : fogLevel)
        column.fill(255.0f);
    ComputeBoxCorners();
}

MeshPatch::~MeshPatch() = default;

// Places one wall piece in the patch's lists, from which AddCollisionTo and BuildWallBuffers later
// read. False means that nothing was added: the model is malformed or the patch is full. Once a
// piece did not fit, later ones are refused too, even small ones that would, and the log line is
// written once.
bool MeshPatch::AddWallPiece(const DungeonMeshInput& input, int32_t wallSet, const Vec3& position,
                             const TileModel& model, const TileModel* collisionModel)
{
    if (wallsFull_ || !IsWellFormed(model, true))
        return false;
    // Exactly what MergeWallCorners will make of the piece. A box with 8 positions and 24 corners,
    // where three different normals meet at each position, adds 8 + 16 = 24 vertices.
    const size_t adds = model.positions.size() + ExtraCornerVertices(model);
    if (wallVertexTotal_ + adds > kMaxVertices)
    {
        // An index past 65,535 would wrap onto another vertex and tear the walls apart.
        wallsFull_ = true;
        LogLine(
            "The dungeon patch at cell (" + std::to_string(firstCellX) + ", " + std::to_string(firstCellY) +
            ") has more wall vertices than its 16-bit indices reach; its further wall pieces are left out");
        return false;
    }
    wallVertexTotal_ += adds;

    const FloorField floor(input);
    const auto place = [&](const Vec3& v)
    {
        Vec3 q = position + v;
        q.x = Snap(q.x);
        q.z = Snap(q.z);
        q.y = Snap(q.y);
        return floor.Distort(q);
    };
    // Triangles name corners and corners name points, so both kinds of index are moved past what
    // earlier pieces left. With 8 points and 24 corners already in the lists, the new piece's
    // corner 0 becomes 24 and its point 0 becomes 8. Collision geometry does not widen the patch's
    // box.
    const auto append = [&](const TileModel& m, std::vector<Vec3>& points,
                            std::vector<uint32_t>& pointIndices, std::vector<PieceTriangle>& pieceTriangles,
                            bool visible)
    {
        const auto base = static_cast<uint32_t>(points.size());
        const auto cornerBase = static_cast<uint32_t>(pointIndices.size());
        for (const Vec3& v : m.positions)
        {
            const Vec3 q = place(v);
            points.push_back(q);
            if (visible)
                GrowBox(boxMin, boxMax, q);
        }
        for (const int32_t k : m.cornerVertices)
            pointIndices.push_back(static_cast<uint32_t>(k) + base);
        for (const StaticTriangle& t : m.triangles)
            pieceTriangles.push_back({{t.a + cornerBase, t.b + cornerBase, t.c + cornerBase}, wallSet});
    };

    // A malformed collision model is passed over and the visible piece is still added.
    if (collisionModel && IsWellFormed(*collisionModel, false))
        append(*collisionModel, collisionPositions, collisionPositionIndices, collisionTriangles, false);
    // Texture coordinates and normals have their own offsets because a model may hold a different
    // number of them than of positions. The three index lists still gain one entry per corner
    // each, which lets MergeWallCorners read them with one counter.
    const auto uvBase = static_cast<uint32_t>(uvs.size());
    const auto normalBase = static_cast<uint32_t>(normals.size());
    append(model, positions, positionIndices, triangles, true);
    uvs.insert(uvs.end(), model.uvs.begin(), model.uvs.end());
    for (const int32_t k : model.cornerUVs)
        uvIndices.push_back(static_cast<uint32_t>(k) + uvBase);
    normals.insert(normals.end(), model.normals.begin(), model.normals.end());
    for (const int32_t k : model.cornerNormals)
        normalIndices.push_back(static_cast<uint32_t>(k) + normalBase);
    return true;
}

// Hands the patch's walls to the collision mesh. It has to run before Build, which empties the
// lists read here.
void MeshPatch::AddCollisionTo(CollisionMesh& mesh) const
{
    // The choice is made for the whole patch: if its pieces brought any collision points, the
    // collision lists go over, otherwise the visible ones do.
    const bool own = !collisionPositions.empty();
    const std::vector<Vec3>& points = own ? collisionPositions : positions;
    const std::vector<uint32_t>& pointIndices = own ? collisionPositionIndices : positionIndices;
    const std::vector<PieceTriangle>& pieceTriangles = own ? collisionTriangles : triangles;
    // Taken before the loop adds anything: the patches share one mesh, so this patch's point 0
    // lands behind the vertices already there. That relies on each SetVertex call below adding one
    // vertex at the end.
    const auto first = static_cast<uint32_t>(mesh.GetVertexCount());
    for (const Vec3& p : points)
        mesh.SetVertex(p, -1);
    // Reversed against the drawn order: the collision world faces the other way round.
    for (const PieceTriangle& t : pieceTriangles)
        mesh.AddTriangle(pointIndices[t.corners[2]] + first, pointIndices[t.corners[1]] + first,
                         pointIndices[t.corners[0]] + first, static_cast<uint32_t>(t.wallSet), -1);
}

// Makes the device buffers from the collected pieces and the maze. The pieces may be cleared only
// after the wall buffers are made from them, and the box corners are computed after the floor
// layers have widened the box. The drawn box takes in the plain box last; higher ground layers and
// water widen the drawn box alone.
void MeshPatch::Build(const DungeonMeshInput& input, GraphicsDevice* device)
{
    BuildFogGrid(input, device);
    BuildMapQuads(device);
    BuildTileLayers(input, device);
    BuildWallBuffers(input, device);
    BuildWater(input, device);
    ClearPieces();
    ComputeBoxCorners();
    GrowBox(drawnMin, drawnMax, boxMin);
    GrowBox(drawnMin, drawnMax, boxMax);
}

// Empties the piece lists once the buffers exist. The running vertex total and the full flag are
// not reset.
void MeshPatch::ClearPieces()
{
    positions.clear();
    positionIndices.clear();
    triangles.clear();
    uvIndices.clear();
    uvs.clear();
    normals.clear();
    normalIndices.clear();
    collisionPositions.clear();
    collisionPositionIndices.clear();
    collisionTriangles.clear();
}

// Turns separately indexed positions, normals and texture coordinates into whole vertices. The
// first vertices match the positions one to one, so an index into positions is also the index of
// that position's first vertex; vertices for differing corners follow behind. cornerVertices
// receives the final vertex of each corner.
std::vector<Vertex36> MeshPatch::MergeWallCorners(std::vector<uint32_t>& cornerVertices) const
{
    // The explicit flag keeps an unset record from passing for a set one at the origin.
    std::vector<Vertex36> vertices(positions.size());
    std::vector<bool> set(positions.size(), false);
    // Starts from the position indices, which already are right for each corner that shares its
    // position's first vertex; the loop redirects the others.
    cornerVertices = positionIndices;
    for (size_t c = 0; c < positionIndices.size(); ++c)
    {
        const uint32_t p = positionIndices[c];
        const Vec3& n = normals[normalIndices[c]];
        const Vec3& t = uvs[uvIndices[c]];
        if (!set[p])
        {
            Vertex36& v = vertices[p];
            v.position = positions[p];
            v.normal = n;
            v.u = t.x;
            v.v = t.y;
            set[p] = true;
            continue;
        }
        const Vertex36& v = vertices[p];
        if (v.normal == n && v.u == t.x && v.v == t.y)
            continue;
        Vertex36 extra;
        extra.position = positions[p];
        extra.normal = n;
        extra.u = t.x;
        extra.v = t.y;
        // The size before the push is the index the new vertex gets. The reference v points into
        // the same vector and must not be used after the push, which may move the storage.
        cornerVertices[c] = static_cast<uint32_t>(vertices.size());
        vertices.push_back(extra);
    }
    return vertices;
}

// One vertex buffer serves all wall sets, with one index buffer per set, so that each set can be
// drawn with its own material.
void MeshPatch::BuildWallBuffers(const DungeonMeshInput& input, GraphicsDevice* device)
{
    if (positions.empty())
        return;
    std::vector<uint32_t> cornerVertices;
    std::vector<Vertex36> vertices = MergeWallCorners(cornerVertices);
    const FloorField floor(input);
    const LevelStyle* style = input.style;
    const float darkStart = style ? style->darkStart : 7.0f;
    const float darkEnd = style ? style->darkEnd : 20.0f;
    for (Vertex36& v : vertices)
    {
        // Done after the merge, which must compare the model's own normals: AddWallPiece counted
        // the vertices by those, and replacing them earlier would change the count.
        if (v.normal.y > kTopNormal)
            v.normal = floor.Normal(v.position);
        v.diffuse = HeightShade(v.position.y, darkStart, darkEnd, tileHeight);
    }
    // Without vertices no index buffer is made. If a single set's index buffer fails below, that
    // set alone keeps a count of 0 and the others are still built.
    if (!FillVertexBuffer(device, vertices, kVertex36Format, wallVertices))
        return;
    wallVertexCount = static_cast<uint32_t>(vertices.size());

    std::vector<uint16_t> indices;
    for (uint32_t w = 0; w < wallSetCount; ++w)
    {
        indices.clear();
        // A triangle whose wall set lies outside the range reaches no index list and is not drawn.
        // The narrowing to 16 bits loses nothing because AddWallPiece held the vertex total within
        // its limit.
        for (const PieceTriangle& t : triangles)
            if (t.wallSet == static_cast<int32_t>(w))
                for (const uint32_t corner : t.corners)
                    indices.push_back(static_cast<uint16_t>(cornerVertices[corner]));
        if (indices.empty())
            continue;
        if (FillIndexBuffer(device, indices, wallIndices[w]))
            wallIndexCounts[w] = static_cast<uint32_t>(indices.size());
    }
}

// Lays the fog sheet over the patch, four squares to a cell side, one tile height above the
// distorted floor, and records the sheet's height range and its largest sideways shift.
void MeshPatch::BuildFogGrid(const DungeonMeshInput& input, GraphicsDevice* device)
{
    const int32_t mazeWidth = input.maze ? input.maze->width : 0;
    const int32_t mazeHeight = input.maze ? input.maze->height : 0;
    // The patches at the far edges get one more column or row, a quarter tile past the maze. In a
    // maze 32 cells wide, the patch from cell 28 reaches 112 + 16 = 128 and gets 17 columns; the
    // one from cell 24 reaches 112 and gets 16.
    fogColumns = 4 * firstCellX + 16 >= 4 * mazeWidth ? 17 : 16;
    fogRows = 4 * firstCellY + 16 >= 4 * mazeHeight ? 17 : 16;

    const FloorField floor(input);
    const float spacing = tileWidth * 0.25f;
    std::vector<Vertex36> vertices((fogColumns + 1) * (fogRows + 1));
    for (uint32_t j = 0; j <= fogRows; ++j)
        for (uint32_t i = 0; i <= fogColumns; ++i)
        {
            Vertex36& v = vertices[j * (fogColumns + 1) + i];
            const float x0 = origin.x + static_cast<float>(i) * spacing;
            const float z0 = origin.z - static_cast<float>(j) * spacing;
            const FloorSample f = floor.Sample(x0, z0);
            v.position = {x0 + f.offsetX, origin.y + f.height + tileHeight, z0 + f.offsetZ};
            // The first vertex sets both limits, so the range does not depend on what the fields
            // held before.
            if (i == 0 && j == 0)
                fogLow = fogHigh = v.position.y;
            fogLow = std::min(fogLow, v.position.y);
            fogHigh = std::max(fogHigh, v.position.y);
            fogShift = std::max({fogShift, std::fabs(f.offsetX), std::fabs(f.offsetZ)});
            // The texture lies at 45 degrees to the grid: a step east adds 0.15 to u and takes
            // 0.15 from v, a step south adds 0.15 to both.
            v.u = 0.15f * static_cast<float>(j + i);
            v.v = 0.15f * (static_cast<float>(j) - static_cast<float>(i));
            // Positions counted in fog squares over the whole maze, so neighbouring patches agree
            // on the colour at their seam: i = 16 in the patch from cell 4 and i = 0 in the patch
            // from cell 8 both give 32.
            const int32_t gx = 4 * firstCellX + static_cast<int32_t>(i);
            const int32_t gy = 4 * firstCellY + static_cast<int32_t>(j);
            const bool inside = gx > 0 && gx < 4 * mazeWidth && gy > 0 && gy < 4 * mazeHeight;
            v.diffuse = inside ? kFogColour : kFogBorder;
        }
    if (!FillVertexBuffer(device, vertices, kVertex36Format, fogVertices))
        return;

    std::vector<uint16_t> indices;
    indices.reserve(fogColumns * fogRows * 6);
    for (uint32_t y = 0; y < fogRows; ++y)
        for (uint32_t x = 0; x < fogColumns; ++x)
        {
            // Two triangles per square, both from its north-west vertex. At most 18 x 18 = 324
            // vertices are numbered, well within 16 bits.
            const auto a = static_cast<uint16_t>((fogColumns + 1) * y + x);
            const auto across = static_cast<uint16_t>(fogColumns + 1);
            for (const uint16_t k :
                 {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + across + 1), a,
                  static_cast<uint16_t>(a + across + 1), static_cast<uint16_t>(a + across)})
                indices.push_back(k);
        }
    // The sheet is kept with both buffers or not at all, and the counts are set only after both
    // succeeded. The map quads and the water follow the same rule.
    if (!FillIndexBuffer(device, indices, fogIndices))
    {
        fogVertices.Drop();
        return;
    }
    fogVertexCount = static_cast<uint32_t>(vertices.size());
    fogIndexCount = static_cast<uint32_t>(indices.size());
}

// Builds one flat quad per cell for the map, all showing atlas tile 0 until SetMapQuadTile changes
// them. Neighbouring quads share no vertices, since each needs texture coordinates of its own.
void MeshPatch::BuildMapQuads(GraphicsDevice* device)
{
    std::vector<MapVertex> vertices(kMapVertexCount);
    std::vector<uint16_t> indices;
    indices.reserve(kMapIndexCount);
    const float t = tileWidth;
    for (int32_t j = 0; j < kCells; ++j)
        for (int32_t i = 0; i < kCells; ++i)
        {
            // The same numbering as in SetMapQuadTile; the two must change together.
            const int32_t k = 4 * j + i;
            MapVertex* q = &vertices[static_cast<size_t>(4 * k)];
            // The quads are centred on the grid points, so the first one reaches half a tile west
            // and north of the patch's origin.
            const float west = origin.x + (static_cast<float>(i) - 0.5f) * t;
            const float east = origin.x + (static_cast<float>(i) + 0.5f) * t;
            const float north = origin.z - (static_cast<float>(j) - 0.5f) * t;
            const float south = origin.z - (static_cast<float>(j) + 0.5f) * t;
            q[0].position = {west, origin.y, north};
            q[1].position = {east, origin.y, north};
            q[2].position = {west, origin.y, south};
            q[3].position = {east, origin.y, south};
            SetMapQuadTile(vertices.data(), i, j, 0);
            const auto b = static_cast<uint16_t>(4 * k);
            for (const int d : {0, 1, 2, 1, 3, 2})
                indices.push_back(static_cast<uint16_t>(b + d));
        }
    if (!FillVertexBuffer(device, vertices, kMapVertexFormat, mapVertices))
        return;
    if (!FillIndexBuffer(device, indices, mapIndices))
    {
        mapVertices.Drop();
        return;
    }
    mapVertexCount = kMapVertexCount;
    mapIndexCount = kMapIndexCount;
}

// Makes water for the patch's own cells, without the neighbouring ones the floor layers visit, so
// that a cell's surface is built by one patch. A patch with no water gets no buffers.
void MeshPatch::BuildWater(const DungeonMeshInput& input, GraphicsDevice* device)
{
    const Maze* maze = input.maze;
    const LevelStyle* style = input.style;
    if (!maze || !style)
        return;
    std::vector<Vertex36> vertices;
    std::vector<uint16_t> indices;
    for (int32_t a = 0; a < kCells; ++a)
        for (int32_t b = 0; b < kCells; ++b)
            if (maze->IsWater(firstCellX + a, firstCellY + b))
                AddWaterCell(input,
                             {origin.x + static_cast<float>(a) * tileWidth, origin.y + style->waterDepth,
                              origin.z - static_cast<float>(b) * tileWidth},
                             vertices, indices);
    if (vertices.empty())
        return;
    if (!FillVertexBuffer(device, vertices, kVertex36Format, waterVertices))
        return;
    if (!FillIndexBuffer(device, indices, waterIndices))
    {
        waterVertices.Drop();
        return;
    }
    waterVertexCount = static_cast<uint32_t>(vertices.size());
    waterIndexCount = static_cast<uint32_t>(indices.size());
    // The waves lift and sink each point by at most two.
    for (const Vertex36& v : vertices)
    {
        // The points at rest, in the order of the vertex buffer, so that an index means the same
        // vertex in both.
        waterBase.push_back(v.position);
        GrowBox(drawnMin, drawnMax, v.position + Vec3{0.0f, 2.0f, 0.0f});
        GrowBox(drawnMin, drawnMax, v.position - Vec3{0.0f, 2.0f, 0.0f});
    }
}

void MeshPatch::AddWaterCell(const DungeonMeshInput& input, const Vec3& corner,
                             std::vector<Vertex36>& vertices, std::vector<uint16_t>& indices) const
{
    // Never in the maze's first column or row, whose border ring stays rock.
    if (!(corner.x > 0.0f && corner.z < 0.0f))
        return;
    const FloorField floor(input);
    const uint32_t colour = input.style ? input.style->waterColor : 0xFF404080u;
    const auto b = static_cast<uint16_t>(vertices.size());
    // The cell's corners in tiles from its north-west one, with their texture coordinates: the
    // whole texture covers one cell, and south is towards negative z.
    const struct
    {
        float dx, dz, u, v;
    } points[4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, -1, 0, 1}, {1, -1, 1, 1}};
    for (const auto& p : points)
    {
        Vertex36 v;
        v.position = floor.Distort({corner.x + p.dx * tileWidth, corner.y, corner.z + p.dz * tileWidth});
        v.normal = floor.Normal(v.position);
        v.diffuse = colour;
        v.u = p.u;
        v.v = p.v;
        vertices.push_back(v);
    }
    for (const int d : {0, 1, 2, 1, 3, 2})
        indices.push_back(static_cast<uint16_t>(b + d));
}

void MeshPatch::ComputeBoxCorners()
{
    ::ComputeBoxCorners(boxMin, boxMax, boxCorners);
}

// Without a resource manager the patches are still created, but no materials are loaded. The
// manager is kept as a plain pointer and used again by the destructor, so it has to outlive the
// mesh.
DungeonMesh::DungeonMesh(GraphicsDevice* device, RefManager* resourcesIn, Settings* settingsIn,
                         const LevelStyle& styleIn, int32_t widthIn, int32_t heightIn, float tileWidthIn,
                         float tileHeightIn)
    : resources(resourcesIn), settings(settingsIn), style(styleIn), width(widthIn), height(heightIn),
      tileWidth(tileWidthIn), tileHeight(tileHeightIn)
{
    CreatePatches();
    if (resources)
    {
        if (style.hasWater)
        {
            waterMaterial = resources->AddMaterial(device, style.waterTextures[0], style.waterTextures[1],
                                                   style.waterTextures[2], "", "", false, true);
            if (Material* water = FromId<Material>(waterMaterial))
            {
                // The two texture stages drift in opposite directions, the second at about half
                // the speed of the first, so the surface does not appear to slide as one sheet.
                water->SetStageScroll(0, -0.05f, -0.075f);
                water->SetStageScroll(1, 0.025f, 0.035f);
            }
        }
        // Read once here: a later change of the setting does not reach the material of a mesh that
        // already exists. Without settings the still picture is used.
        const bool animatedFog = settings && settings->GetInt(IntSetting::AnimatedFog) != 0;
        fogMaterial = resources->AddColorKeyedTexture(
            device, animatedFog ? "WATER/dark.avi" : "IMAGES/black.png", true, kArtColourKey, false, true);
        mapMaterial = resources->AddTexture(device, "IMAGES/minimap.png", "IMAGES/minimapa.png", false, true);
    }
    lightMaterial.diffuse = ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
    lightMaterial.ambient = ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
    lightMaterial.specular = ColorValue{0.0f, 0.0f, 0.0f, 0.0f};
    lightMaterial.emissive = ColorValue{0.0f, 0.0f, 0.0f, 0.0f};
    lightMaterial.power = 0.0f;
    // Maps clip space to texture space: x from -1..1 to 0..1, and y likewise but flipped, as v
    // grows downwards. The offset is 0.5 + 1/512, so x = -1 lands on 0.001953125 rather than 0. It
    // stands in row 3, for points multiplied as row vectors.
    clipToTexture = Matrix{};
    clipToTexture.m[0][0] = 0.5f;
    clipToTexture.m[1][1] = -0.5f;
    clipToTexture.m[2][2] = 1.0f;
    clipToTexture.m[3][0] = 0.501953125f;
    clipToTexture.m[3][1] = 0.501953125f;
    clipToTexture.m[3][3] = 1.0f;
}

DungeonMesh::~DungeonMesh()
{
    if (resources)
        for (const ResourceId id : {fogMaterial, mapMaterial, waterMaterial})
            resources->ReleaseTexture(id);
    patches.clear();
    visiblePatches.clear();
    patchTree.reset();
}

// Makes the empty patches, column by column, with the sizes and counts they take from the style.
// The tree is made here too but stays empty until BuildPatchGrid has the patches' final boxes.
void DungeonMesh::CreatePatches()
{
    const float t = tileWidth;
    patchTree =
        std::make_unique<Quadtree>(Vec3{-4.0f * t, 0.0f, -static_cast<float>(height + 1) * 4.0f * t},
                                   Vec3{static_cast<float>(width + 1) * 4.0f * t, 100.0f, 4.0f * t}, t);
    // The division rounds down, so cells beyond the last whole patch get none; a negative size
    // counts as 0 and gives no patches.
    const int32_t columns = std::max(width, 0) / MeshPatch::kCells;
    const int32_t rows = std::max(height, 0) / MeshPatch::kCells;
    patches.clear();
    patches.resize(static_cast<size_t>(columns));
    // With a tile width of 10, patch (2, 1) starts at cell (8, 4) with its origin at x = 80, z =
    // -40.
    for (int32_t i = 0; i < columns; ++i)
        for (int32_t j = 0; j < rows; ++j)
            patches[static_cast<size_t>(i)].push_back(std::make_unique<MeshPatch>(
                resources, settings,
                Vec3{4.0f * t * static_cast<float>(i), 0.0f, -4.0f * t * static_cast<float>(j)}, 4 * i, 4 * j,
                static_cast<uint32_t>(style.GroundTileCount()), static_cast<uint32_t>(style.WallSetCount()),
                t, tileHeight));
}

// Null outside the grid. The mesh keeps ownership, so the pointer is good only while the patch
// list stands.
MeshPatch* DungeonMesh::Patch(int32_t i, int32_t j) const
{
    if (i < 0 || j < 0 || i >= PatchColumns() || j >= PatchRows())
        return nullptr;
    return patches[static_cast<size_t>(i)][static_cast<size_t>(j)].get();
}

// Gives a wall piece to the patch its position falls in; the piece is not split, even where it
// reaches over a seam. A piece the patch refuses is left out without a word to the caller. All
// pieces must be in before BuildPatchGrid.
void DungeonMesh::AddCellPiece(const DungeonMeshInput& input, int32_t wallSet, const Vec3& position,
                               const TileModel& model, const TileModel* collisionModel)
{
    const double side = 4.0 * static_cast<double>(tileWidth);
    // With a tile width of 10 a patch side is 40, so x = 95, z = -41 gives column 2, row 1. A
    // position exactly on a seam belongs to the patch east or south of it.
    const double px = std::floor(static_cast<double>(position.x) / side);
    const double pz = std::floor(-static_cast<double>(position.z) / side);
    // West, north, east and south of the patch grid alike (NaN too): there is no patch to take it.
    if (!(px >= 0.0 && pz >= 0.0 && px < PatchColumns() && pz < PatchRows()))
        return;
    // The conversion to int32_t comes after the range test because it is undefined for a value
    // that does not fit.
    Patch(static_cast<int32_t>(px), static_cast<int32_t>(pz))
        ->AddWallPiece(input, wallSet, position, model, collisionModel);
}

// Call it between the last AddCellPiece and BuildPatchGrid, since building a patch throws its
// pieces away.
void DungeonMesh::AddCollisionGeometry(CollisionMesh& mesh) const
{
    for (const auto& column : patches)
        for (const auto& patch : column)
            patch->AddCollisionTo(mesh);
}

void DungeonMesh::BuildPatchGrid(const DungeonMeshInput& input, GraphicsDevice* device)
{
    // Neighbouring patches' layers visit the cells along their seams both: the floor points of every cell
    // are made once for the whole maze.
    const Maze* maze = input.maze;
    MeshPatch::LayerFloor floor(0, 0, maze ? maze->width : 0, maze ? maze->height : 0);
    const int32_t rows = PatchRows();
    for (int32_t i = 0; i < PatchColumns(); ++i)
        for (int32_t j = 0; j < rows; ++j)
        {
            MeshPatch& patch = *Patch(i, j);
            // The shared floor lives in this function, so the pointer is taken back right after
            // the build and no patch is left pointing at it.
            patch.layerFloor = &floor;
            patch.Build(input, device);
            patch.layerFloor = nullptr;
            if (i == 0 && j == 0)
            {
                fogLowest = patch.fogLow;
                fogHighest = patch.fogHigh;
            }
            fogLowest = std::min(fogLowest, patch.fogLow);
            fogHighest = std::max(fogHighest, patch.fogHigh);
            fogShift = std::max(fogShift, patch.fogShift);
            // Inserted after Build, when the box has its final size. The number packs column and
            // row: with 8 rows, patch (2, 3) is 2 * 8 + 3 = 19, and 19 / 8 and 19 % 8 give them
            // back. Whoever reads the numbers from the tree has to use the same row count.
            if (patchTree && patchTree->Root())
                patchTree->Root()->Insert(static_cast<uint32_t>(i * rows + j), patch.boxMin, patch.boxMax,
                                          patchTree->MinimumSize());
        }
}
