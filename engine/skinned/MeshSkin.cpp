/*
 * Keeps a skinned mesh's vertices in a device buffer and moves them on the CPU to follow a pose.
 * BuildBuffers comes first: it stores the bone influences, writes the starting vertices and
 * creates the index buffer that AddSegment's triangles go into. Optimize may then reorder vertices
 * and faces, and takes the influences along so that both still share one numbering. ApplyPose
 * rewrites positions and normals from the influences, and DrawSegments draws whatever the buffer
 * holds.
 */
#include "engine/skinned/MeshSkin.h"

#include "app/Geometry.h"
#include "engine/mesh/Mesh.h"
#include "engine/skinned/Bone.h"
#include "platform/device/GraphicsDevice.h"

#include <cstring>

namespace
{
// Copied byte for byte into the vertex buffer, so the order of the fields matters: ApplyPose
// overwrites the leading position and normal and leaves the rest.
struct SkinnedVertex
{
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(SkinnedVertex) == MeshSkin::kVertexStride);

// Reads a whole buffer the skin wrote; false (nothing copied) when it cannot be locked.
bool ReadBuffer(DeviceBuffer* buffer, std::uint32_t bytes, void* out)
{
    // Zero bytes must not reach Lock, where a size of 0 stands for the whole buffer, as
    // BuildBuffers and ApplyPose use it.
    if (bytes == 0)
        return true;
    std::uint8_t* data = nullptr;
    if (Failed(buffer->Lock(0, bytes, &data, LockFlag::kReadOnly)) || !data)
        return false;
    std::memcpy(out, data, bytes);
    buffer->Unlock();
    return true;
}

bool WriteBuffer(DeviceBuffer* buffer, std::uint32_t bytes, const void* in)
{
    if (bytes == 0)
        return true;
    std::uint8_t* data = nullptr;
    if (Failed(buffer->Lock(0, bytes, &data, 0)) || !data)
        return false;
    std::memcpy(data, in, bytes);
    buffer->Unlock();
    return true;
}
} // namespace

MeshSkin::~MeshSkin()
{
    for (const std::unique_ptr<DrawSegment>& segment : segments)
        segment->ReleaseMaterial();
}

// The influences are kept even without a device. The index buffer gets 12 bytes per triangle, six
// 16-bit indices: 10 triangles take 120 bytes, enough for 20 faces.
void MeshSkin::BuildBuffers(GraphicsDevice* device, std::uint32_t triangleCount,
                            std::vector<SkinVertex> vertices, std::span<const Vec2> texCoords)
{
    vertexCount = static_cast<std::uint32_t>(vertices.size());
    influences = std::move(vertices);
    if (!device || vertexCount == 0)
        return;
    if (Failed(device->CreateVertexBuffer(vertexCount * kVertexStride, Usage::kWriteOnly, kVertexFormat,
                                          MemoryPool::Managed, vertexBuffer.Receive())))
    {
        vertexBuffer.Drop();
        return;
    }
    std::uint8_t* data = nullptr;
    if (Failed(vertexBuffer->Lock(0, 0, &data, 0)) || !data)
        return;
    for (std::uint32_t i = 0; i < vertexCount; ++i)
    {
        SkinnedVertex out;
        const SkinVertex& skin = influences[i];
        if (skin.InfluenceCount() > 0)
        {
            // An influence's position is relative to its bone, so the first one alone places the
            // vertex here. The hierarchy's combined transforms must therefore be up to date and
            // hold the intended starting pose, since BuildPose overwrites them. A missing bone
            // counts as the identity, and a vertex without influences stays at the origin.
            Matrix bind = MatrixIdentity();
            const auto bone = static_cast<std::size_t>(skin.bones[0]);
            if (hierarchy && bone < hierarchy->bones.size() && hierarchy->bones[bone])
                bind = hierarchy->bones[bone]->combinedTransform;
            out.position = Vec3TransformCoord(skin.positions[0], bind);
            out.normal = Vec3TransformNormal(skin.normals[0], bind);
        }
        if (i < texCoords.size())
        {
            out.u = texCoords[i].x;
            out.v = texCoords[i].y;
        }
        std::memcpy(data + i * kVertexStride, &out, sizeof out);
        // Starting the box at the first vertex keeps the origin out of it. It covers the starting
        // pose only; ApplyPose does not update it.
        if (i == 0)
            boundsMin = boundsMax = out.position;
        else
            GrowBox(boundsMin, boundsMax, out.position);
    }
    vertexBuffer->Unlock();
    // Room for every triangle in both windings.
    if (Failed(device->CreateIndexBuffer(triangleCount * 12, Usage::kWriteOnly, PixelFormat::Index16,
                                         MemoryPool::Managed, indexBuffer.Receive())))
        indexBuffer.Drop();
}

int MeshSkin::AddSegment(RefManager& cache, const Settings& settings,
                         std::span<const SegmentTriangle> triangles, int materialIndex, int renderClass,
                         bool twoSided)
{
    segments.push_back(std::make_unique<DrawSegment>(cache, settings));
    DrawSegment& segment = *segments.back();
    // The segments share one index buffer, which BuildBuffers must have created before. Optimize
    // later counts faces off in the order the segments were added.
    segment.BuildIndices(indexBuffer.Get(), indexCount, triangles, materialIndex, renderClass, twoSided);
    triangleTotal += segment.triangleCount;
    return static_cast<int>(segments.size()) - 1;
}

void MeshSkin::SetSegmentMaterial(Material* material, std::size_t segmentIndex)
{
    if (segmentIndex < segments.size())
        segments[segmentIndex]->SetMaterial(material);
}

void MeshSkin::Optimize(GraphicsDevice* device)
{
    if (!device || !indexBuffer || !vertexBuffer || indexCount < 3)
        return;
    const std::uint32_t faceCount = indexCount / 3;
    Mesh mesh;
    if (!mesh.Create(faceCount, vertexCount, kVertexFormat))
        return;
    if (!ReadBuffer(vertexBuffer.Get(), vertexCount * kVertexStride, mesh.GetVertices().data()) ||
        !ReadBuffer(indexBuffer.Get(), faceCount * 6, mesh.GetIndices().data()))
        return;
    std::span<std::uint32_t> attributes = mesh.GetAttributes();
    std::uint32_t face = 0;
    // Labels each face with its segment: counts of 2 and 3 give 0, 0, 1, 1, 1. This needs the old
    // triangle counts, so they can be cleared only afterwards.
    for (std::size_t k = 0; k < segments.size(); ++k)
        for (std::uint32_t t = 0; t < segments[k]->triangleCount && face < faceCount; ++t)
            attributes[face++] = static_cast<std::uint32_t>(k);

    std::vector<std::uint32_t> remap;
    if (!mesh.Optimize(&remap))
        return;

    // Both new buffers exist before either old one goes, so a failure keeps the skin whole.
    DeviceHandle<VertexBuffer> newVertices;
    DeviceHandle<IndexBuffer> newIndices;
    const std::uint32_t newVertexCount = mesh.GetVertexCount();
    const std::uint32_t newFaceCount = mesh.GetFaceCount();
    if (Failed(device->CreateVertexBuffer(newVertexCount * kVertexStride, Usage::kWriteOnly, kVertexFormat,
                                          MemoryPool::Managed, newVertices.Receive())) ||
        Failed(device->CreateIndexBuffer(newFaceCount * 6, Usage::kWriteOnly, PixelFormat::Index16,
                                         MemoryPool::Managed, newIndices.Receive())) ||
        !WriteBuffer(newVertices.Get(), newVertexCount * kVertexStride, mesh.GetVertices().data()) ||
        !WriteBuffer(newIndices.Get(), newFaceCount * 6, mesh.GetIndices().data()))
        return;
    vertexBuffer = std::move(newVertices);
    indexBuffer = std::move(newIndices);
    indexCount = newFaceCount * 3;

    for (const std::unique_ptr<DrawSegment>& segment : segments)
        segment->triangleCount = 0;
    PlaceSegments(segments, mesh);

    // remap gives the old number of each new vertex: with 2, 0, 1 the new vertex 0 takes the
    // influences of old vertex 2. Without this step ApplyPose would move vertices by the wrong
    // bones.
    std::vector<SkinVertex> remapped(remap.size());
    for (std::size_t j = 0; j < remap.size(); ++j)
        if (remap[j] < influences.size())
            remapped[j] = influences[remap[j]];
    influences = std::move(remapped);
    vertexCount = newVertexCount;
}

void MeshSkin::CollectBoneMatrices(const SkeletonPose& pose)
{
    const std::size_t boneCount = hierarchy ? hierarchy->trackIndices.size() : 0;
    // The entries point into the pose, so they are good only while it lives unchanged; ApplyPose
    // collects them anew before each blend. Bone 4 with track index 7 reads matrix 7, and a slot
    // outside the pose stays null.
    boneMatrices.assign(boneCount, nullptr);
    for (std::size_t b = 0; b < boneCount; ++b)
    {
        const auto slot = static_cast<std::size_t>(hierarchy->trackIndices[b]);
        if (slot < pose.Size())
            boneMatrices[b] = &pose.matrices[slot];
    }
}

void MeshSkin::ApplyPose(const SkeletonPose& pose)
{
    if (!lastPose || lastPose->Size() != pose.Size())
        lastPose = std::make_unique<SkeletonPose>(pose.Size());
    if (!vertexBuffer)
        return;
    std::uint8_t* data = nullptr;
    // The buffer already holds this pose, so the blend over all vertices is skipped.
    if (pose.MatricesEqual(*lastPose))
    {
        if (Succeeded(vertexBuffer->Lock(0, 0, &data, LockFlag::kReadOnly)))
            vertexBuffer->Unlock();
        return;
    }
    if (Failed(vertexBuffer->Lock(0, 0, &data, 0)) || !data)
        return;
    CollectBoneMatrices(pose);
    for (std::uint32_t v = 0; v < vertexCount && v < influences.size(); ++v)
    {
        const SkinVertex& skin = influences[v];
        Vec3 position;
        Vec3 normal;
        for (std::size_t k = 0; k < skin.InfluenceCount(); ++k)
        {
            const auto bone = static_cast<std::size_t>(skin.bones[k]);
            // The remaining weights are not scaled up to make good for a skipped influence; its
            // share is simply absent from the sum.
            if (bone >= boneMatrices.size() || !boneMatrices[bone])
                continue;
            const Matrix& m = *boneMatrices[bone];
            const float w = skin.weights[k];
            // Each influence carries the vertex in its own bone's space, so every term is a
            // model-space point before weighting: x values of 4 and 8 with weights 0.75 and 0.25
            // give 3 + 2 = 5.
            position += Vec3TransformCoord(skin.positions[k], m) * w;
            normal += Vec3TransformNormal(skin.normals[k], m) * w;
        }
        // The texture coordinates behind these two fields keep the values BuildBuffers wrote.
        std::uint8_t* out = data + v * kVertexStride;
        std::memcpy(out, &position, sizeof position);
        std::memcpy(out + sizeof position, &normal, sizeof normal);
    }
    vertexBuffer->Unlock();
    // Recorded only after the vertices are written, so a failed lock leaves the old pose here and
    // the next call with a changed pose tries again.
    lastPose->CopyFrom(pose);
}

void MeshSkin::DrawSegments(GraphicsDevice* device) const
{
    // Segments are drawn in the order of the indices AddSegment returned. No posing happens here,
    // so ApplyPose has to run before a new pose can show.
    for (const std::unique_ptr<DrawSegment>& segment : segments)
        segment->Draw(device);
}
