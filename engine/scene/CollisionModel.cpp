/*
 * Loads a collision file into one mesh, its placed records and a search tree over its triangles.
 * The bytes are first parsed into plain structures, and only a file that parses completely is
 * copied into the model, so a rejected one leaves it cleared with an empty mesh. Blocks are then
 * joined into the shared mesh, which must be complete before its triangles go into the quadtree or
 * octree.
 */
#include "engine/scene/CollisionModel.h"

#include "app/BinaryReader.h"
#include "app/Geometry.h"
#include "engine/scene/PlacedRecords.h"

#include <algorithm>
#include <array>

namespace
{
// The least one block takes in the file: 12 bytes of origin, then 4 each for the vertex, point and
// colour counts, the number that is skipped and the group count.
constexpr std::size_t kBlockBytes = 12 + 4 + 4 + 4 + 4 + 4;
constexpr std::size_t kPointBytes = 12;
constexpr std::size_t kColourBytes = 6;
constexpr std::size_t kGroupBytes = 2 + 4;
// Upper limit for the shortest edge, and the value it keeps when there are no triangles.
constexpr float kStartingEdge = 1000.0f;

// Corner indices count from the start of the block's own vertices; Load shifts them to the mesh's
// numbering.
struct GroupData
{
    std::uint32_t surface = 0;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

struct BlockData
{
    std::vector<Vec3> vertices; // the points the vertices name
    std::vector<Vec3> colours;  // one per vertex
    Vec3 boxMinimum;
    Vec3 boxMaximum;
    std::vector<GroupData> groups;
};

// surfaceCount is 1 when the file names no surfaces, so it can differ from the length of
// surfaceNames.
struct CollisionFileData
{
    Vec3 firstColour;
    Vec3 secondColour;
    std::int32_t surfaceCount = 1;
    std::vector<std::string> surfaceNames;
    std::vector<BlockData> blocks;
    PlacedRecordData records;
};

// Values are clamped before scaling: 300 gives 1, -5 gives 0 and 51 gives 0.2.
float UnitComponent(std::int16_t value)
{
    return static_cast<float>(std::clamp<int>(value, 0, 255)) / 255.0f;
}

// Vertices are stored as indices into a point list that follows them, so the indices are held back
// until the points are read. False means the whole file is rejected.
bool ReadBlock(ByteReader& reader, float scale, std::int32_t surfaceCount, BlockData& block)
{
    const Vec3 origin = ReadVec3(reader) * scale;
    const std::int32_t vertexCount = reader.ReadCount(4);
    std::vector<std::int32_t> pointIndices(static_cast<std::size_t>(vertexCount));
    for (std::int32_t& index : pointIndices)
        index = reader.ReadInt();
    const std::int32_t pointCount = reader.ReadCount(kPointBytes);
    std::vector<Vec3> points(static_cast<std::size_t>(pointCount));
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // The origin was scaled on its own above, so it is added after the point is scaled.
        points[i] = ReadVec3(reader) * scale + origin;
        if (i == 0)
            block.boxMinimum = block.boxMaximum = points[0];
        GrowBox(block.boxMinimum, block.boxMaximum, points[i]);
    }
    // Checked before the indices are followed, so that no vertex is taken from points that were
    // not fully read.
    if (!reader.Ok())
        return false;
    block.vertices.resize(pointIndices.size());
    for (std::size_t i = 0; i < pointIndices.size(); ++i)
    {
        if (pointIndices[i] < 0 || pointIndices[i] >= pointCount)
            return false;
        block.vertices[i] = points[static_cast<std::size_t>(pointIndices[i])];
    }

    const std::int32_t colourCount = reader.ReadInt();
    if (colourCount < 0)
        return false;
    const std::int32_t coloured = std::min(colourCount, vertexCount);
    if (!reader.CheckCount(coloured, kColourBytes))
        return false;
    // Vertices beyond the colours given stay white, and the list always matches the vertices in
    // length, which keeps both in step in the mesh.
    block.colours.assign(block.vertices.size(), Vec3{1.0f, 1.0f, 1.0f});
    for (std::int32_t i = 0; i < coloured; ++i)
    {
        const std::int16_t r = reader.ReadShort();
        const std::int16_t g = reader.ReadShort();
        const std::int16_t b = reader.ReadShort();
        block.colours[static_cast<std::size_t>(i)] = {UnitComponent(r), UnitComponent(g), UnitComponent(b)};
    }
    // Read and dropped to bring the reader to the group count.
    reader.ReadInt();
    const std::int32_t groupCount = reader.ReadCount(kGroupBytes);
    block.groups.resize(static_cast<std::size_t>(groupCount));
    for (GroupData& group : block.groups)
    {
        const std::int32_t surface = reader.ReadShort();
        // A surface number out of range falls to the last surface: with three surfaces, both -1
        // and 7 become 2.
        group.surface =
            static_cast<std::uint32_t>(surface < 0 || surface >= surfaceCount ? surfaceCount - 1 : surface);
        ReadTriangleList(reader, vertexCount, group.triangles);
        if (!reader.Ok())
            return false;
    }
    return reader.Ok();
}

bool ParseCollisionFile(const std::vector<std::uint8_t>& bytes, CollisionFileData& out)
{
    ByteReader reader(bytes);
    out.firstColour = ReadVec3(reader);
    out.secondColour = ReadVec3(reader);
    const float scale = reader.ReadFloat();
    const std::int32_t blockCount = reader.ReadInt();
    const std::int32_t lightCount = reader.ReadInt();
    const std::int32_t markerCount = reader.ReadInt();
    const std::int32_t pathCount = reader.ReadInt();
    const std::int32_t nameCount = reader.ReadInt();
    // Counts are tested before use because a negative one, cast to size_t, would ask for an
    // enormous list.
    if (!reader.Ok() || blockCount < 0 || lightCount < 0 || markerCount < 0 || pathCount < 0 || nameCount < 0)
        return false;
    // At least one surface, so that surfaceCount - 1 is a valid number for groups to fall back on.
    out.surfaceCount = nameCount == 0 ? 1 : nameCount;
    if (!reader.CheckCount(nameCount, 1))
        return false;
    out.surfaceNames.resize(static_cast<std::size_t>(nameCount));
    for (std::string& name : out.surfaceNames)
        name = reader.ReadCString();
    if (!reader.CheckCount(blockCount, kBlockBytes))
        return false;
    out.blocks.resize(static_cast<std::size_t>(blockCount));
    for (BlockData& block : out.blocks)
        if (!ReadBlock(reader, scale, out.surfaceCount, block))
            return false;
    return ReadPlacedRecords(reader, scale, lightCount, markerCount, pathCount, out.records);
}
} // namespace

void CollisionModel::Clear()
{
    octree.reset();
    quadtree.reset();
    mesh.reset();
    lights.clear();
    paths.clear();
    markers.clear();
    surfaceNames.clear();
    surfaceNameCount = 0;
    triangleCount = 0;
    groupCount = 0;
    boundsMinimum = boundsMaximum = Vec3{};
    loaded_ = false;
}

void CollisionModel::Load(const std::string& path, bool useQuadtree)
{
    Clear();
    // Missing or rejected, the model still hands out a mesh the level can add as it is.
    mesh = std::make_unique<CollisionMesh>();
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return;
    CollisionFileData file;
    if (!ParseCollisionFile(bytes, file))
        return;

    firstColourPacked = PackHeaderColour(file.firstColour);
    secondColour = file.secondColour;
    secondColourPacked = PackHeaderColour(file.secondColour);
    surfaceNameCount = static_cast<std::uint32_t>(file.surfaceCount);
    surfaceNames = std::move(file.surfaceNames);

    float shortestEdge = kStartingEdge;
    for (std::size_t b = 0; b < file.blocks.size(); ++b)
    {
        const BlockData& block = file.blocks[b];
        // Vertices already in the mesh from earlier blocks. With 100 of them, this block's
        // triangle (0, 1, 2) is added as (102, 101, 100).
        const auto base = static_cast<std::uint32_t>(mesh->GetVertexCount());
        for (const Vec3& vertex : block.vertices)
            mesh->SetVertex(vertex, -1);
        for (const Vec3& colour : block.colours)
            mesh->SetVertexColor(colour, -1);
        for (const GroupData& group : block.groups)
        {
            for (const auto& t : group.triangles)
            {
                // The corners go in reverse order, which turns the winding round and with it the
                // side the triangle faces.
                mesh->AddTriangle(t[2] + base, t[1] + base, t[0] + base, group.surface, -1);
                shortestEdge =
                    std::min(shortestEdge, Vec3Length(block.vertices[t[0]] - block.vertices[t[1]]));
            }
            triangleCount += static_cast<std::uint32_t>(group.triangles.size());
            ++groupCount;
        }
        // The bounds start from the first block's box; growing them from the cleared zero box
        // would always pull in the world origin.
        if (b == 0)
        {
            boundsMinimum = block.boxMinimum;
            boundsMaximum = block.boxMaximum;
        }
        GrowBox(boundsMinimum, boundsMaximum, block.boxMinimum);
        GrowBox(boundsMinimum, boundsMaximum, block.boxMaximum);
    }
    BuildPlacedRecords(file.records, lights, markers, paths);

    mesh->ComputeBounds();
    mesh->ComputeNormals();
    // The floor of a thousandth of the diagonal keeps a tiny or zero-length edge from setting the
    // trees' minimum size: an edge of 0.02 in bounds 500 across gives 0.5.
    const float minimumSize = std::max(shortestEdge, 0.001f * Vec3Length(boundsMaximum - boundsMinimum));
    // Generic so that either tree type can be filled; the trees receive triangle numbers with
    // their boxes, so the mesh must keep its triangle order afterwards.
    const auto insertAll = [this](auto& tree)
    {
        for (std::size_t i = 0; i < mesh->GetTriangleCount(); ++i)
            tree.Root()->Insert(static_cast<std::uint32_t>(i), mesh->GetTriangleBoxMin(i),
                                mesh->GetTriangleBoxMax(i), tree.MinimumSize());
    };
    // Just one tree is built, and the other pointer stays null from Clear.
    if (useQuadtree)
    {
        quadtree = std::make_unique<Quadtree>(boundsMinimum, boundsMaximum, minimumSize);
        insertAll(*quadtree);
    }
    else
    {
        octree = std::make_unique<Octree>(boundsMinimum, boundsMaximum, minimumSize);
        insertAll(*octree);
    }
    // Set last, so it is true only once mesh, records and tree are all in place.
    loaded_ = true;
}
