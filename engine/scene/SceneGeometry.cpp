// Scene geometry: corners welded into one of four vertex formats, triangle groups into
// parts over one index buffer, the collision triangles, reflection planes, the vertex-cache
// reordering and the tangent frames of normal-mapped meshes.
#include "engine/scene/Scene.h"

#include "app/Geometry.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneFileData.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>
#include <cstring>

namespace
{
struct WeldVertex
{
    Vec3 position;
    Vec3 normal;
    std::uint32_t colour = 0xFFFFFFFFu;
    Vec2 uv0;
    Vec2 uv1;
};

// Positions are left out because BuildVertices compares only corners of the same point. Floats
// must match exactly, so coordinates that differ in the last bit split the vertex.
bool SameAttributes(const WeldVertex& a, const WeldVertex& b, bool normals, bool twoChannel)
{
    if (a.colour != b.colour || a.uv0.x != b.uv0.x || a.uv0.y != b.uv0.y)
        return false;
    if (normals && !(a.normal == b.normal))
        return false;
    return !twoChannel || (a.uv1.x == b.uv1.x && a.uv1.y == b.uv1.y);
}

// A short taken as an unsigned 32-bit number over 255: a negative one counts as 2^32 plus it.
double ColourQuotient(std::int16_t component)
{
    return static_cast<double>(static_cast<std::uint32_t>(static_cast<std::int32_t>(component))) / 255.0;
}

// Rounds back to a byte with the ends held: 128 gives 128, 300 gives 255, and -1 also gives 255,
// since its quotient is 16843009.
std::uint32_t ColourByte(std::int16_t component)
{
    const double q = ColourQuotient(component);
    if (q >= 1.0)
        return 255;
    if (q <= 0.0)
        return 0;
    return static_cast<std::uint32_t>(q * 255.0 + 0.5);
}

std::uint32_t CornerColour(const std::array<std::int16_t, 3>& c)
{
    return 0xFF000000u | (ColourByte(c[0]) << 16) | (ColourByte(c[1]) << 8) | ColourByte(c[2]);
}

// The collision file's rule: each component limited to 0..255, then over 255.
Vec3 CollisionColour(const std::array<std::int16_t, 3>& c)
{
    // Negative components end at 0 here, where ColourByte turns them into 255.
    const auto unit = [](std::int16_t v) { return static_cast<float>(std::clamp<int>(v, 0, 255)) / 255.0f; };
    return {unit(c[0]), unit(c[1]), unit(c[2])};
}

void PutFloats(std::uint8_t* at, const float* values, std::size_t count)
{
    std::memcpy(at, values, count * sizeof(float));
}

Vec3 GetVec3(const std::uint8_t* at)
{
    Vec3 v;
    std::memcpy(&v.x, at, 4);
    std::memcpy(&v.y, at + 4, 4);
    std::memcpy(&v.z, at + 8, 4);
    return v;
}
} // namespace

// --- ScenePart ----------------------------------------------------------------------------

ScenePart::ScenePart(RefManager* cache, Settings* settings, SceneMesh* mesh)
    : cache(cache), settings(settings), mesh(mesh)
{
}

ScenePart::~ScenePart()
{
    ReleaseMaterials();
}

// Gives back the references taken by SetPartMaterial and SetPartSecondMaterial. The pointers are
// cleared afterwards, so a second call, such as the destructor's, releases nothing twice.
void ScenePart::ReleaseMaterials()
{
    if (cache)
    {
        if (material)
            cache->ReleaseTexture(IdOf(material));
        if (secondMaterial)
            cache->ReleaseTexture(IdOf(secondMaterial));
    }
    material = nullptr;
    secondMaterial = nullptr;
}

void ScenePart::ComputeCorners()
{
    ComputeBoxCorners(boxMinimum, boxMaximum, boxCorners);
}

// --- SceneMesh ----------------------------------------------------------------------------

SceneMesh::~SceneMesh()
{
    // Parts first: they give back their material references before the buffers go.
    parts.clear();
}

// Welds corners into vertices and reports through cornerVertices which vertex each corner became;
// AddPart needs that list. False means too many vertices. A missing device or a failed buffer
// still returns true, and without an index buffer the parts come out with no triangles.
bool SceneMesh::BuildVertices(GraphicsDevice* device, const SceneMeshData& record,
                              std::uint32_t indexCapacity, std::vector<std::uint32_t>& cornerVertices)
{
    const bool normalsOn = record.hasNormals;
    const bool twoChannel = record.twoChannel;
    if (twoChannel && normalsOn)
        vertexFormat = SceneVertexFormat::k44;
    else if (twoChannel)
        vertexFormat = SceneVertexFormat::k32;
    else if (normalsOn)
        vertexFormat = SceneVertexFormat::k36;
    else
        vertexFormat = SceneVertexFormat::k24;
    const VertexLayout layout = DescribeVertexFormat(vertexFormat);
    vertexStride = layout.stride;

    const std::size_t pointCount = record.points.size();
    // The first slots belong to the points, one each, and split vertices go behind them. A cube of
    // 8 points and 24 corners with a normal per face fills 8 slots and appends 16 more, 24
    // vertices. A point that no corner uses keeps a default vertex, so the numbering holds.
    std::vector<WeldVertex> vertices(pointCount);
    std::vector<bool> filled(pointCount, false);
    cornerVertices.resize(record.cornerPoints.size());
    for (std::size_t i = 0; i < record.cornerPoints.size(); ++i)
    {
        const std::uint32_t p = record.cornerPoints[i];
        WeldVertex corner;
        corner.position = record.points[p];
        if (normalsOn)
            corner.normal = record.normals[record.normalIndices[i]];
        corner.colour = i < record.colours.size() ? CornerColour(record.colours[i]) : 0xFFFFFFFFu;
        corner.uv0 = record.texCoords[record.channel0[i]];
        if (twoChannel)
            corner.uv1 = record.texCoords[record.channel1[i]];
        if (!filled[p])
        {
            vertices[p] = corner;
            filled[p] = true;
            cornerVertices[i] = p;
        }
        else if (SameAttributes(vertices[p], corner, normalsOn, twoChannel))
            cornerVertices[i] = p;
        else
        {
            // Only the point's first corner is compared against, so two later corners that equal
            // each other but not the first get a vertex each.
            vertices.push_back(corner);
            cornerVertices[i] = static_cast<std::uint32_t>(vertices.size() - 1);
        }
    }
    // AddPart narrows vertex numbers to 16 bits, so the count has to be limited before any index
    // is made.
    if (vertices.size() > Mesh::kMaxVertices)
        return false;

    vertexCount = static_cast<std::uint32_t>(vertices.size());
    vertexBytes_.assign(static_cast<std::size_t>(vertexCount) * vertexStride, 0);
    positions.resize(vertexCount);
    for (std::size_t v = 0; v < vertices.size(); ++v)
    {
        std::uint8_t* at = vertexBytes_.data() + v * vertexStride;
        const WeldVertex& vertex = vertices[v];
        PutFloats(at + layout.position, &vertex.position.x, 3);
        if (layout.normal >= 0)
            PutFloats(at + layout.normal, &vertex.normal.x, 3);
        std::memcpy(at + layout.diffuse, &vertex.colour, 4);
        PutFloats(at + layout.texCoord[0], &vertex.uv0.x, 2);
        if (layout.texCoordSets > 1)
            PutFloats(at + layout.texCoord[1], &vertex.uv1.x, 2);
        positions[v] = vertex.position;
    }

    indexCapacity_ = indexCapacity;
    indices_.clear();
    indices_.reserve(indexCapacity);
    if (!MakeVertexBuffer(device))
        return true;
    // Sized from what the groups will really write, not from the file's total, which
    // can be smaller.
    if (indexCapacity > 0)
        MakeIndexBuffer(device, indexCapacity, nullptr);
    return true;
}

bool SceneMesh::MakeVertexBuffer(GraphicsDevice* device)
{
    vertexBuffer.Drop();
    if (!device || vertexBytes_.empty())
        return false;
    const auto bytes = static_cast<std::uint32_t>(vertexBytes_.size());
    if (Failed(device->CreateVertexBuffer(bytes, Usage::kWriteOnly, vertexFormat, MemoryPool::Managed,
                                          vertexBuffer.Receive())))
    {
        vertexBuffer.Drop();
        return false;
    }
    std::uint8_t* data = nullptr;
    if (Failed(vertexBuffer->Lock(0, bytes, &data, 0)) || !data)
    {
        vertexBuffer.Drop();
        return false;
    }
    std::memcpy(data, vertexBytes_.data(), bytes);
    vertexBuffer->Unlock();
    return true;
}

// With a null source the buffer is only sized, and AddPart fills it range by range; otherwise the
// indices are copied in at once. The byte size has to fit in 32 bits, which LoadMesh checks.
bool SceneMesh::MakeIndexBuffer(GraphicsDevice* device, std::uint32_t indices, const std::uint16_t* source)
{
    indexBuffer.Drop();
    if (!device || indices == 0)
        return false;
    const std::uint32_t bytes = indices * 2;
    if (Failed(device->CreateIndexBuffer(bytes, Usage::kWriteOnly, PixelFormat::Index16, MemoryPool::Managed,
                                         indexBuffer.Receive())))
    {
        indexBuffer.Drop();
        return false;
    }
    if (!source)
        return true;
    std::uint8_t* data = nullptr;
    if (Failed(indexBuffer->Lock(0, bytes, &data, 0)) || !data)
    {
        indexBuffer.Drop();
        return false;
    }
    std::memcpy(data, source, bytes);
    indexBuffer->Unlock();
    return true;
}

// Appends one group as a part: its box, vertex range and white flag are gathered from its corners,
// then its indices are written behind those of the parts before it. If they can't be written, the
// part stays in the list with triangleCount 0, so the returned number is valid either way.
std::size_t SceneMesh::AddPart(RefManager* cache, Settings* settings,
                               const std::vector<std::uint32_t>& cornerVertices, const SceneGroupData& group,
                               std::int32_t renderClass, bool twoSided)
{
    auto part = std::make_unique<ScenePart>(cache, settings, this);
    ScenePart& p = *part;
    parts.push_back(std::move(part));

    std::uint32_t count = 0;
    std::uint32_t lowest = vertexCount;
    std::uint32_t highest = 0;
    const int diffuse = DescribeVertexFormat(vertexFormat).diffuse;
    // Holds until a corner with a colour other than white is met and then stays false, as the test
    // below no longer runs; alpha is masked out.
    p.whiteCorners = diffuse >= 0;
    for (const auto& triangle : group.triangles)
    {
        for (int k = 0; k < 3; ++k)
        {
            const std::uint32_t v = cornerVertices[triangle[static_cast<std::size_t>(k)]];
            if (p.whiteCorners)
            {
                std::uint32_t colour = 0;
                std::memcpy(&colour,
                            vertexBytes_.data() + static_cast<std::size_t>(v) * vertexStride + diffuse, 4);
                p.whiteCorners = (colour & 0x00FFFFFFu) == 0x00FFFFFFu;
            }
            if (count == 0 && k == 0)
                p.boxMinimum = p.boxMaximum = positions[v];
            GrowBox(p.boxMinimum, p.boxMaximum, positions[v]);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        ++count;
    }
    // The second side is stored as extra triangles with their corners reversed: 10 become 20, or
    // 60 indices, which matches the 6 per triangle that LoadMesh reserves.
    if (twoSided)
        count *= 2;
    p.startIndex = indexCount;
    p.minimumVertex = lowest;
    p.maximumVertex = highest;
    p.materialIndex = group.material;
    p.renderClass = renderClass;
    p.ComputeCorners();

    const std::uint32_t indices = count * 3;
    std::uint8_t* data = nullptr;
    if (!indexBuffer || indices == 0 || indexCount + indices > indexCapacity_ ||
        Failed(indexBuffer->Lock(indexCount * 2, indices * 2, &data, 0)) || !data)
    {
        p.triangleCount = 0;
        return parts.size() - 1;
    }
    // Equals indexCount, since the list and the counter grow together, and only after a successful
    // lock.
    const std::size_t first = indices_.size();
    for (const auto& triangle : group.triangles)
    {
        const std::uint32_t a = cornerVertices[triangle[0]];
        const std::uint32_t b = cornerVertices[triangle[1]];
        const std::uint32_t c = cornerVertices[triangle[2]];
        for (const std::uint32_t v : {a, b, c})
            indices_.push_back(static_cast<std::uint16_t>(v));
        if (twoSided)
            for (const std::uint32_t v : {c, b, a})
                indices_.push_back(static_cast<std::uint16_t>(v));
    }
    std::memcpy(data, indices_.data() + first, static_cast<std::size_t>(indices) * 2);
    indexBuffer->Unlock();
    indexCount += indices;
    p.triangleCount = count;
    triangleCount += count;
    return parts.size() - 1;
}

// Takes a cache reference for the part, matched by the release in ReleaseMaterials. A null
// material leaves the part as it was and takes none.
void SceneMesh::SetPartMaterial(Material* material, std::size_t part)
{
    ScenePart& p = *parts[part];
    if (!material)
        return;
    p.material = material;
    if (p.cache)
        p.cache->AddMaterialReference(material);
}

void SceneMesh::SetPartSecondMaterial(Material* material, std::size_t part)
{
    ScenePart& p = *parts[part];
    if (!material)
        return;
    p.secondMaterial = material;
    if (p.cache)
        p.cache->AddMaterialReference(material);
}

void SceneMesh::SetPartEnabled(std::size_t part, bool enabled)
{
    parts[part]->enabled = enabled;
}

bool SceneMesh::HasNormalMappedPart() const
{
    return std::any_of(parts.begin(), parts.end(),
                       [](const auto& part) { return part->material && part->material->hasNormalMap; });
}

// Reorders faces and vertices through a temporary Mesh, then rewrites the buffers, the part ranges
// and positions to suit. Vertex numbers held from before, such as cornerVertices, no longer apply
// once it succeeds.
void SceneMesh::Optimize(GraphicsDevice* device)
{
    if (!indexBuffer || indexCount == 0)
        return;
    // The capacity may be larger than what the parts wrote, so the buffer is made again at the
    // used size, already filled in case the reordering below is given up.
    if (!MakeIndexBuffer(device, indexCount, indices_.data()))
        return;
    Mesh mesh;
    if (!mesh.Create(indexCount / 3, vertexCount, vertexFormat))
        return;
    std::memcpy(mesh.GetVertices().data(), vertexBytes_.data(), vertexBytes_.size());
    std::copy(indices_.begin(), indices_.begin() + indexCount, mesh.GetIndices().begin());
    // Labels each face with its part so that its faces can be found again after sorting. AddPart
    // wrote the parts one behind another, so walking them in order is enough: parts of 2 and 3
    // triangles give 0, 0, 1, 1, 1.
    std::span<std::uint32_t> attributes = mesh.GetAttributes();
    std::size_t face = 0;
    for (std::size_t k = 0; k < parts.size(); ++k)
        for (std::uint32_t t = 0; t < parts[k]->triangleCount && face < attributes.size(); ++t)
            attributes[face++] = static_cast<std::uint32_t>(k);
    std::vector<std::uint32_t> remap;
    if (!mesh.Optimize(&remap))
        return;

    // MakeVertexBuffer reads vertexBytes_, so the new bytes go in first; the old ones are kept to
    // put back if it fails, because indices_ still holds the old numbering at that point.
    const std::vector<std::uint8_t> oldBytes = std::move(vertexBytes_);
    vertexBytes_.assign(mesh.GetVertices().begin(), mesh.GetVertices().end());
    const std::uint32_t oldCount = vertexCount;
    vertexCount = mesh.GetVertexCount();
    if (!MakeVertexBuffer(device))
    {
        vertexBytes_ = oldBytes;
        vertexCount = oldCount;
        return;
    }
    indices_.assign(mesh.GetIndices().begin(), mesh.GetIndices().end());
    indexCount = static_cast<std::uint32_t>(indices_.size());
    MakeIndexBuffer(device, indexCount, indices_.data());
    triangleCount = mesh.GetFaceCount();
    for (const Mesh::AttributeRange& range : mesh.GetAttributeTable())
    {
        if (range.attributeId >= parts.size())
            continue;
        ScenePart& part = *parts[range.attributeId];
        // Ranges count faces, parts count indices: faceStart 4 becomes startIndex 12. The last
        // vertex is inclusive, so start 10 with 4 vertices ends at 13.
        part.startIndex = range.faceStart * 3;
        part.triangleCount = range.faceCount;
        part.minimumVertex = range.vertexStart;
        part.maximumVertex = range.vertexStart + range.vertexCount - 1;
    }
    std::vector<Vec3> reordered(remap.size());
    // remap gives the old vertex for each new one, so new vertex 0 with remap[0] = 5 takes old
    // position 5. An entry out of range gives a zero position.
    for (std::size_t i = 0; i < remap.size(); ++i)
        reordered[i] = remap[i] < positions.size() ? positions[remap[i]] : Vec3{};
    positions = std::move(reordered);
}

// Fills tangents, binormals and normals, one entry per vertex in the current order, from a clone
// in a format with room for tangents. It needs the working lists, so it has to run before
// DropWorkingLists. On an early return the three lists are left as they were.
void SceneMesh::ComputeTangentFrames()
{
    Mesh mesh;
    if (!mesh.Create(indexCount / 3, vertexCount, vertexFormat) ||
        vertexBytes_.size() != mesh.GetVertices().size())
        return;
    std::memcpy(mesh.GetVertices().data(), vertexBytes_.data(), vertexBytes_.size());
    std::copy(indices_.begin(), indices_.begin() + indexCount, mesh.GetIndices().begin());
    Mesh clone;
    if (!mesh.CloneToFormat(SceneVertexFormat::kTangentClone, clone) || !clone.ComputeTangents(0, 1))
        return;
    const VertexLayout& layout = clone.GetLayout();
    tangents.resize(vertexCount);
    binormals.resize(vertexCount);
    normals.resize(vertexCount);
    const std::span<const std::uint8_t> bytes = clone.GetVertices();
    for (std::uint32_t i = 0; i < vertexCount; ++i)
    {
        const std::uint8_t* at = bytes.data() + static_cast<std::size_t>(i) * layout.stride;
        const Vec3 tangent = GetVec3(at + layout.texCoord[1]);
        const Vec3 normal = GetVec3(at + layout.normal);
        tangents[i] = Vec3Normalize(tangent);
        // Normal cross tangent: normal (0, 0, 1) with tangent (1, 0, 0) gives (0, 1, 0).
        binormals[i] = Vec3Normalize(Vec3Cross(normal, tangent));
        normals[i] = normal;
    }
}

// Call once no more parts, reordering or tangents are needed, as all three read these lists;
// positions and the part data stay.
void SceneMesh::DropWorkingLists()
{
    vertexBytes_ = {};
    indices_ = {};
}

// --- Scene --------------------------------------------------------------------------------

bool Scene::LoadMesh(GraphicsDevice* device, const SceneMeshData& record,
                     const std::vector<MaterialRow>& table, std::uint32_t collisionBase,
                     float& smallestDiagonal, float& shortestEdge)
{
    auto owned = std::make_unique<SceneMesh>();
    SceneMesh& mesh = *owned;
    meshes.push_back(std::move(owned));
    mesh.textureBlendStages = textureBlendStages_;

    for (std::size_t i = 0; i < record.points.size(); ++i)
    {
        if (i == 0)
            mesh.boxMinimum = mesh.boxMaximum = record.points[0];
        GrowBox(mesh.boxMinimum, mesh.boxMaximum, record.points[i]);
    }
    smallestDiagonal = std::min(smallestDiagonal, Vec3Length(mesh.boxMaximum - mesh.boxMinimum));
    if (collide)
    {
        // The collision mesh gets one vertex per file corner, unwelded and in corner order, so
        // triangles can address it as corner plus collisionBase: base 100 and corner 5 mean vertex
        // 105.
        for (std::size_t i = 0; i < record.cornerPoints.size(); ++i)
        {
            collisionMesh->SetVertex(record.points[record.cornerPoints[i]], -1);
            collisionMesh->SetVertexColor(
                i < record.colours.size() ? CollisionColour(record.colours[i]) : Vec3{1.0f, 1.0f, 1.0f}, -1);
        }
    }

    std::uint32_t indexCapacity = 0;
    for (const SceneGroupData& group : record.groups)
    {
        const std::uint64_t perTriangle = table[static_cast<std::size_t>(group.material)].twoSided ? 6 : 3;
        const std::uint64_t grown = indexCapacity + perTriangle * group.triangles.size();
        // Half of the 32-bit range, because the buffer's size in bytes is twice this number:
        // 2147483647 indices take 4294967294 bytes, which still fits. The sum is made in 64 bits
        // so that it can't wrap before the test.
        if (grown > 0xFFFFFFFFull / 2)
            return false;
        indexCapacity = static_cast<std::uint32_t>(grown);
    }
    std::vector<std::uint32_t> cornerVertices;
    if (!mesh.BuildVertices(device, record, indexCapacity, cornerVertices))
        return false;

    // The mesh is already in the list, so a size of 1 means the first one, whose box starts the
    // scene's bounds.
    if (meshes.size() == 1)
    {
        boundsMinimum = mesh.boxMinimum;
        boundsMaximum = mesh.boxMaximum;
    }
    GrowBox(boundsMinimum, boundsMaximum, mesh.boxMinimum);
    GrowBox(boundsMinimum, boundsMaximum, mesh.boxMaximum);

    for (const SceneGroupData& group : record.groups)
    {
        const auto m = static_cast<std::size_t>(group.material);
        const MaterialRow& row = table[m];
        const bool reflective = row.renderClass == SceneRenderClass::kReflective;
        triangleCount += static_cast<std::uint32_t>(group.triangles.size());
        Vec3 normalSum;
        for (const auto& t : group.triangles)
        {
            if (reflective)
            {
                const Vec3& pa = mesh.positions[cornerVertices[t[0]]];
                const Vec3& pb = mesh.positions[cornerVertices[t[1]]];
                const Vec3& pc = mesh.positions[cornerVertices[t[2]]];
                // Each triangle adds a unit normal, so large and small ones weigh the same. The
                // order of the edges fixes its direction: a (0, 0, 0), b (1, 0, 0), c (0, 1, 0)
                // gives (0, 0, -1).
                normalSum += Vec3Normalize(Vec3Cross(pc - pb, pb - pa));
            }
            if (collide && row.collidable)
            {
                const std::uint32_t a = t[0] + collisionBase;
                const std::uint32_t b = t[1] + collisionBase;
                const std::uint32_t c = t[2] + collisionBase;
                const auto surface = static_cast<std::uint32_t>(group.material);
                // Corners go in reversed; the second side of a two-sided material is the file's
                // own order.
                collisionMesh->AddTriangle(c, b, a, surface, -1);
                if (row.twoSided)
                    collisionMesh->AddTriangle(a, b, c, surface, -1);
                shortestEdge = std::min(
                    shortestEdge, Vec3Length(collisionMesh->GetVertex(a) - collisionMesh->GetVertex(b)));
            }
        }
        const std::size_t part =
            mesh.AddPart(cache, settings, cornerVertices, group, row.renderClass, row.twoSided);
        mesh.SetPartMaterial(materials[m], part);
        if (record.twoChannel)
            mesh.SetPartSecondMaterial(materials[static_cast<std::size_t>(group.secondMaterial)], part);
        // The average is not made unit length here: (0, 0, 1) and (0, 1, 0) give (0, 0.5, 0.5). An
        // empty group is skipped, as it would divide by zero.
        if (reflective && !group.triangles.empty() && materials[m])
            materials[m]->SetReflectionPlane(record.origin,
                                             normalSum * (1.0f / static_cast<float>(group.triangles.size())));
        // An invisible part is only switched off; its collision triangles were added above all the
        // same.
        if (!row.visible)
            mesh.SetPartEnabled(part, false);
        ++partCount;
    }

    // Has to wait until every group is added, since the loop uses cornerVertices, and goes before
    // the tangent frames, which are stored by final vertex number.
    mesh.Optimize(device);
    if (mesh.HasNormalMappedPart())
        mesh.ComputeTangentFrames();
    return true;
}
