/*
 * Builds the vertex and index data of a rigid mesh, uploads it to the device, and answers hit and
 * material queries on the finished mesh. The build steps depend on their order: BuildVertices
 * rewrites the corner table, AddSegment turns triangles into index ranges through that table, and
 * BuildBuffers reorders and uploads the result. Each segment holds its own material reference,
 * which the geometry gives back when it is destroyed. Queries on a mesh without geometry or
 * collision data answer false or null.
 */
#include "engine/static/StaticMesh.h"

#include "app/Geometry.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/SceneLight.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Path.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>
#include <cstring>

// --- segments ---------------------------------------------------------------------------------

MeshSegment::MeshSegment(RefManager* cacheIn, Settings* settingsIn) : cache(cacheIn), settings(settingsIn) {}

void MeshSegment::SetMaterial(Material* newMaterial)
{
    // The pointer kept is the one the cache returns with the new reference. Without a cache no
    // material is stored, so there is never one here that could not be given back.
    if (newMaterial && cache)
        material = FromId<Material>(cache->AddMaterialReference(newMaterial));
    else
        material = nullptr;
}

void MeshSegment::ReleaseMaterial()
{
    if (material && cache)
        cache->ReleaseTexture(IdOf(material));
    // Clearing the pointer makes a second release harmless, so the reference is given back once
    // only.
    material = nullptr;
}

void MeshSegment::Build(std::vector<uint16_t>& indices, const std::vector<uint32_t>& cornerToVertex,
                        const std::vector<StaticTriangle>& triangles, uint32_t slotIn, uint32_t kindIn,
                        bool doubleSided)
{
    slot = slotIn;
    kind = kindIn;
    // The range begins where the shared list ends now. Every triangle adds three indices, so this
    // stays a multiple of three, which Optimise relies on to get face numbers.
    startIndex = static_cast<uint32_t>(indices.size());
    uint32_t count = 0;
    bool first = true;
    for (const StaticTriangle& t : triangles)
    {
        if (t.slot != slot)
            continue;
        // The split kept every vertex number below 65,536, so they fit the 16-bit indices.
        const uint16_t v[3] = {static_cast<uint16_t>(cornerToVertex[t.a]),
                               static_cast<uint16_t>(cornerToVertex[t.b]),
                               static_cast<uint16_t>(cornerToVertex[t.c])};
        for (const uint16_t index : v)
        {
            // The first index sets both bounds; starting from 0 instead would pin the minimum
            // there. A lone triangle 5, 9, 7 gives the range 5 to 9.
            firstVertex = first ? index : std::min<uint32_t>(firstVertex, index);
            lastVertex = first ? index : std::max<uint32_t>(lastVertex, index);
            first = false;
        }
        indices.insert(indices.end(), {v[0], v[1], v[2]});
        ++count;
        if (doubleSided)
        {
            // The reversed order turns the winding, so the copy faces the other way. It uses the
            // same vertices and leaves the bounds alone, but counts as a triangle: 10 double-sided
            // ones give 20 primitives and 60 indices.
            indices.insert(indices.end(), {v[2], v[1], v[0]});
            ++count;
        }
    }
    primitiveCount = count;
}

// --- dynamic buffer holder -------------------------------------------------------------------

void DynamicVertexBuffer::Create(GraphicsDevice* device)
{
    if (created || !device)
        return;
    created = true;
    // Room for 12,000 vertices of 32 bytes. A failure takes the flag back, so a later call tries
    // again.
    if (Failed(device->CreateVertexBuffer(384000, Usage::kDynamic | Usage::kWriteOnly, kStaticMeshFvf,
                                          MemoryPool::Default, buffer.Receive())))
        created = false;
}

void DynamicVertexBuffer::Release()
{
    // A default-pool buffer must be gone before the device can be reset; clearing the flag lets
    // the next Create make a new one.
    buffer.Drop();
    created = false;
}

// --- geometry ---------------------------------------------------------------------------------

StaticGeometry::~StaticGeometry()
{
    if (dynamicEnabled)
        dynamicBuffer.Release();
    // Segments have no destructor that does this, so without the loop their references would stay
    // counted in the cache.
    for (auto& segment : segments)
        segment->ReleaseMaterial();
}

bool StaticGeometry::BuildVertices(std::vector<uint32_t>& cornerToVertex, const std::vector<Vec3>& positions,
                                   const std::vector<uint32_t>& cornerTexCoords,
                                   const std::vector<float>& texCoords,
                                   const std::vector<uint32_t>& cornerNormals,
                                   const std::vector<Vec3>& normals)
{
    if (positions.size() > Mesh::kMaxVertices)
        return false;
    // Vertex q starts out belonging to position q, so an entry of the corner table is already a
    // valid vertex number until a split changes it.
    vertices.assign(positions.size(), StaticVertex{});
    std::vector<bool> claimed(positions.size(), false);
    for (size_t i = 0; i < cornerToVertex.size(); ++i)
    {
        const uint32_t q = cornerToVertex[i];
        const Vec3& normal = normals[cornerNormals[i]];
        // Coordinate n lies at 2n and 2n + 1; the size_t keeps the doubling from wrapping at 32
        // bits.
        const float u = texCoords[2 * size_t{cornerTexCoords[i]}];
        const float v = texCoords[2 * size_t{cornerTexCoords[i]} + 1];
        // This reference is taken anew for each corner and not used after the push_back below,
        // which may move the array.
        StaticVertex& own = vertices[q];
        if (!claimed[q])
        {
            claimed[q] = true;
            own = StaticVertex{positions[q], normal, u, v};
            continue;
        }
        // The comparison is exact and looks only at the position's first vertex, not at earlier
        // splits. Corners with normals A, B, B at one position therefore make three vertices.
        if (own.normal.x == normal.x && own.normal.y == normal.y && own.normal.z == normal.z && own.u == u &&
            own.v == v)
            continue;
        // By now the vertices and the corner table may be partly rewritten, so after false the
        // caller must not build segments from them.
        if (vertices.size() >= Mesh::kMaxVertices)
            return false;
        cornerToVertex[i] = static_cast<uint32_t>(vertices.size());
        vertices.push_back(StaticVertex{positions[q], normal, u, v});
    }
    return true;
}

size_t StaticGeometry::AddSegment(RefManager* cache, Settings* settings,
                                  const std::vector<uint32_t>& cornerToVertex,
                                  const std::vector<StaticTriangle>& triangles, uint32_t slot, uint32_t kind,
                                  bool doubleSided)
{
    // Segments are held by pointer, so their addresses stay the same when this vector grows, and
    // the render groups can point at them.
    segments.push_back(std::make_unique<MeshSegment>(cache, settings));
    segments.back()->Build(indices, cornerToVertex, triangles, slot, kind, doubleSided);
    return segments.size() - 1;
}

void StaticGeometry::SetSegmentMaterial(Material* material, size_t segment)
{
    if (segment < segments.size())
        segments[segment]->SetMaterial(material);
}

void StaticGeometry::SetSegmentVisible(size_t segment, bool flag)
{
    if (segment < segments.size())
        segments[segment]->visible = flag;
}

bool StaticGeometry::Optimise()
{
    // The work is done on a copy: until Optimize has succeeded, nothing of the geometry has
    // changed and a false return leaves it usable.
    Mesh mesh;
    if (!mesh.Create(static_cast<uint32_t>(indices.size() / 3), static_cast<uint32_t>(vertices.size()),
                     kStaticMeshFvf))
        return false;
    std::memcpy(mesh.GetVertices().data(), vertices.data(), vertices.size() * sizeof(StaticVertex));
    std::copy(indices.begin(), indices.end(), mesh.GetIndices().begin());
    const std::span<uint32_t> attributes = mesh.GetAttributes();
    for (size_t k = 0; k < segments.size(); ++k)
    {
        const MeshSegment& segment = *segments[k];
        // Each face is tagged with its segment's number, which brings the ranges back to the right
        // segment afterwards. A start index of 36 with 12 primitives tags faces 12 to 23.
        std::fill_n(attributes.begin() + segment.startIndex / 3, segment.primitiveCount,
                    static_cast<uint32_t>(k));
    }
    if (!mesh.Optimize(nullptr))
        return false;

    // The count can differ from before, since vertices shared between segments are copied for
    // each.
    vertices.resize(mesh.GetVertexCount());
    std::memcpy(vertices.data(), mesh.GetVertices().data(), vertices.size() * sizeof(StaticVertex));
    indices.assign(mesh.GetIndices().begin(), mesh.GetIndices().end());
    // Counts are cleared first so that a segment with no entry in the table draws nothing.
    for (auto& segment : segments)
        segment->primitiveCount = 0;
    for (const Mesh::AttributeRange& range : mesh.GetAttributeTable())
    {
        MeshSegment& segment = *segments[range.attributeId];
        segment.startIndex = range.faceStart * 3;
        segment.primitiveCount = range.faceCount;
        segment.firstVertex = range.vertexStart;
        // The last vertex is inclusive: start 100 with 24 vertices ends at 123.
        segment.lastVertex = range.vertexStart + range.vertexCount - 1;
    }
    return true;
}

void StaticGeometry::BuildBuffers(GraphicsDevice* device)
{
    if (indices.empty())
    {
        // Nothing to draw: keep no vertices and make no buffers.
        vertices.clear();
        return;
    }
    // A mesh the optimiser cannot take still draws, from the ranges each segment wrote.
    Optimise();

    // Without a device the system-memory copies are still complete.
    if (!device)
        return;
    const auto vertexBytes = static_cast<uint32_t>(vertices.size() * sizeof(StaticVertex));
    const auto indexBytes = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
    uint8_t* data = nullptr;
    // The order of the tests matters: Lock is reached only once the buffer exists.
    if (Failed(device->CreateVertexBuffer(vertexBytes, Usage::kWriteOnly, kStaticMeshFvf, MemoryPool::Managed,
                                          vertexBuffer.Receive())) ||
        Failed(vertexBuffer->Lock(0, vertexBytes, &data, 0)) || !data)
    {
        vertexBuffer.Drop();
        return;
    }
    std::memcpy(data, vertices.data(), vertexBytes);
    vertexBuffer->Unlock();
    // Reset so that the null test below judges the index buffer's lock and not the pointer left
    // from the vertex buffer.
    data = nullptr;
    if (Failed(device->CreateIndexBuffer(indexBytes, Usage::kWriteOnly, PixelFormat::Index16,
                                         MemoryPool::Managed, indexBuffer.Receive())) ||
        Failed(indexBuffer->Lock(0, indexBytes, &data, 0)) || !data)
    {
        // Both go, so the geometry has either the two buffers or none.
        vertexBuffer.Drop();
        indexBuffer.Drop();
    }
    else
    {
        std::memcpy(data, indices.data(), indexBytes);
        indexBuffer->Unlock();
    }
}

void StaticGeometry::InvalidateDeviceObjects()
{
    // The managed vertex and index buffers survive a device reset; only the default-pool one has
    // to be released and made again.
    if (dynamicEnabled)
        dynamicBuffer.Release();
}

void StaticGeometry::RestoreDeviceObjects(GraphicsDevice* device)
{
    if (dynamicEnabled)
        dynamicBuffer.Create(device);
}

// --- mesh ---------------------------------------------------------------------------------------

StaticMesh::StaticMesh(RefManager* cacheIn, Settings* settingsIn) : cache(cacheIn), settings(settingsIn) {}

StaticMesh::~StaticMesh()
{
    Clear();
}

void StaticMesh::Clear()
{
    collisionMesh.reset();
    geometry.reset();
    lights.clear();
    paths.clear();
    markers.clear();
    materialNames.clear();
    // The groups hold bare pointers to segments destroyed with the geometry above, so they must be
    // emptied too.
    for (auto& group : renderGroups)
        group.clear();
    slotCount = 0;
    triangleCount = 0;
    faceGroupCount = 0;
    boxMin = Vec3{};
    boxMax = Vec3{};
}

bool StaticMesh::Raycast(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal) const
{
    if (!collisionMesh)
        return false;
    // These locals hide the mesh's own box members. They span the ray whichever way it runs.
    Vec3 boxMin = start, boxMax = start;
    GrowBox(boxMin, boxMax, end);
    float best = CollisionMesh::kNoHit;
    return collisionMesh->Raycast(start, end, boxMin, boxMax, point, normal, best);
}

bool StaticMesh::SweepSphere(const Vec3& start, const Vec3& end, float radius, Vec3& centre, Vec3& contact,
                             Vec3& normal) const
{
    if (!collisionMesh)
        return false;
    Vec3 boxMin = start, boxMax = start;
    GrowBox(boxMin, boxMax, end);
    // The box must cover the whole sphere along its way: from x 0 to 10 with radius 2 it reaches
    // from -2 to 12.
    boxMin = Vec3{boxMin.x - radius, boxMin.y - radius, boxMin.z - radius};
    boxMax = Vec3{boxMax.x + radius, boxMax.y + radius, boxMax.z + radius};
    float best = CollisionMesh::kNoHit;
    return collisionMesh->SweepSphere(start, end, boxMin, boxMax, radius, centre, contact, normal, best);
}

bool StaticMesh::UsesEnvironmentMap() const
{
    // Only these two kinds count; segments of the other reflecting kinds do not make this true.
    return !renderGroups[MaterialKind::kReflectCube].empty() ||
           !renderGroups[MaterialKind::kReflectCubeLate].empty();
}

Material* StaticMesh::GetMaterialTexture(uint32_t slot) const
{
    if (!geometry)
        return nullptr;
    // The first segment of the slot answers, even when it holds no material. The pointer comes
    // without a new reference, so the caller must not release it.
    for (const auto& segment : geometry->segments)
        if (segment->slot == slot)
            return segment->material;
    return nullptr;
}

Material* StaticMesh::GetSegmentTexture(size_t segment) const
{
    if (!geometry || segment >= geometry->segments.size())
        return nullptr;
    return geometry->segments[segment]->material;
}

void StaticMesh::SetMaterialTexture(uint32_t slot, Material* material)
{
    if (!geometry)
        return;
    for (auto& segment : geometry->segments)
    {
        // Skipping a segment that already has this material avoids releasing what might be its
        // last reference just before asking for it again. The segment's kind and render group stay
        // as they were.
        if (segment->slot != slot || segment->material == material)
            continue;
        segment->ReleaseMaterial();
        segment->SetMaterial(material);
    }
}

void StaticMesh::InvalidateDeviceObjects()
{
    if (geometry)
        geometry->InvalidateDeviceObjects();
}

void StaticMesh::RestoreDeviceObjects(GraphicsDevice* device)
{
    if (geometry)
        geometry->RestoreDeviceObjects(device);
}
