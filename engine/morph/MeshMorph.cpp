/*
 * Keeps every frame of a mesh whose vertices move, and rewrites a single vertex buffer on the
 * processor to show one frame, a point between two frames or a mix of several animation channels.
 * BuildBuffers takes over the frame lists and fills the buffer with frame 0, AddSegment adds
 * triangle groups to the shared index buffer, and Optimize then renumbers the vertices in buffers
 * and lists alike. For each new pose, BlendChannels either hands a single channel to
 * InterpolateFrames, which skips a pose already shown, or mixes several channels itself.
 * DrawSegments draws whatever pose the buffer holds at that moment.
 */
#include "engine/morph/MeshMorph.h"

#include "engine/mesh/Mesh.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>
#include <cstring>

namespace
{
// Byte offsets inside one vertex: 12 bytes of position, 12 of normal and 8 of texture coordinate
// make up the 32 of kVertexStride. The normal of vertex 2, for example, starts at byte 2 * 32 + 12
// = 76.
constexpr std::uint32_t kPositionOffset = 0;
constexpr std::uint32_t kNormalOffset = 12;
constexpr std::uint32_t kTexCoordOffset = 24;

// Going through a float array writes 12 packed bytes whatever the layout of Vec3 is.
void WriteVec3(std::uint8_t* at, const Vec3& v)
{
    const float f[3] = {v.x, v.y, v.z};
    std::memcpy(at, f, sizeof f);
}

// The first channel from the front that is not waiting; the front one when all wait.
size_t FirstActive(const AnimatedChannelQueue& channels)
{
    for (size_t k = 0; k < channels.size(); ++k)
        if (!channels[k].waiting)
            return k;
    // An empty queue ends here as well, so callers must rule that out before using the index.
    return 0;
}
} // namespace

MeshMorph::~MeshMorph()
{
    for (const std::unique_ptr<DrawSegment>& segment : segments)
        segment->ReleaseMaterial();
}

std::uint32_t MeshMorph::GetFrameCount() const
{
    // An incomplete frame at the end is not counted: 1000 positions of 100 vertices are 10 frames,
    // and so are 1050. The zero test keeps an unbuilt mesh from dividing by zero.
    return vertexCount == 0 ? 0 : static_cast<std::uint32_t>(positions.size() / vertexCount);
}

void MeshMorph::BuildBuffers(GraphicsDevice* device, std::uint32_t vertexCountIn, std::uint32_t triangleTotal,
                             std::vector<Vec3> positionsIn, std::span<const Vec2> texCoordsIn,
                             std::vector<Vec3> normalsIn)
{
    vertexCount = vertexCountIn;
    // The least that works is one full frame of positions and a texture coordinate for each
    // vertex. Normals must match positions entry for entry, because both lists are read with the
    // same index.
    if (positionsIn.empty() || !device || vertexCount == 0 || texCoordsIn.size() < vertexCount ||
        positionsIn.size() < vertexCount || normalsIn.size() != positionsIn.size())
        return;
    if (Failed(device->CreateVertexBuffer(vertexCount * kVertexStride, Usage::kWriteOnly, kVertexFormat,
                                          MemoryPool::Managed, vertexBuffer.Receive())))
        return;
    std::uint8_t* data = nullptr;
    if (Failed(vertexBuffer->Lock(0, 0, &data, 0)) || !data)
        return;
    positions = std::move(positionsIn);
    normals = std::move(normalsIn);
    texCoords.assign(texCoordsIn.begin(), texCoordsIn.begin() + vertexCount);
    // Frame 0 is the first vertexCount entries. Writing it makes the buffer agree with the initial
    // cached pair 0, 0 and fraction 0, which InterpolateFrames takes as already shown.
    for (std::uint32_t v = 0; v < vertexCount; ++v)
    {
        std::uint8_t* vertex = data + v * kVertexStride;
        WriteVec3(vertex + kPositionOffset, positions[v]);
        WriteVec3(vertex + kNormalOffset, normals[v]);
        const float uv[2] = {texCoords[v].x, texCoords[v].y};
        std::memcpy(vertex + kTexCoordOffset, uv, sizeof uv);
    }
    vertexBuffer->Unlock();
    // Room for every triangle in both windings.
    device->CreateIndexBuffer(triangleTotal * 12, Usage::kWriteOnly, PixelFormat::Index16,
                              MemoryPool::Managed, indexBuffer.Receive());
}

// Returns the segment's place in the list, the number that SetSegmentMaterial and
// SetSegmentEnabled expect. The list order matters later: Optimize walks it to tell which faces
// belong to which segment.
int MeshMorph::AddSegment(RefManager& cache, const Settings& settings,
                          std::span<const SegmentTriangle> triangles, int materialIndex, int renderClass,
                          bool twoSided)
{
    segments.push_back(std::make_unique<DrawSegment>(cache, settings));
    segments.back()->BuildIndices(indexBuffer.Get(), indexCount, triangles, materialIndex, renderClass,
                                  twoSided);
    return static_cast<int>(segments.size()) - 1;
}

void MeshMorph::SetSegmentMaterial(Material* material, int segment)
{
    // Numbers outside the list, negative ones included, are ignored.
    if (segment >= 0 && static_cast<size_t>(segment) < segments.size())
        segments[static_cast<size_t>(segment)]->SetMaterial(material);
}

void MeshMorph::SetSegmentEnabled(int segment, bool enabled)
{
    if (segment >= 0 && static_cast<size_t>(segment) < segments.size())
        segments[static_cast<size_t>(segment)]->enabled = enabled;
}

bool MeshMorph::CompactIndices(GraphicsDevice* device)
{
    // BuildBuffers reserved 12 bytes per triangle, enough for two windings of three 16-bit
    // indices. If 100 triangles use one winding each, 1200 bytes shrink to 300 * 2 = 600. The new
    // buffer stays in a local handle until it is filled, so a failure leaves the old one in use.
    DeviceHandle<IndexBuffer> compact;
    if (indexCount == 0 ||
        Failed(device->CreateIndexBuffer(indexCount * 2, Usage::kWriteOnly, PixelFormat::Index16,
                                         MemoryPool::Managed, compact.Receive())))
        return false;
    std::uint8_t* data = nullptr;
    if (Failed(compact->Lock(0, 0, &data, 0)) || !data)
        return false;
    std::memcpy(data, indexBuffer->GetData(), indexCount * 2);
    compact->Unlock();
    indexBuffer = std::move(compact);
    return true;
}

void MeshMorph::Optimize(GraphicsDevice* device)
{
    if (!indexBuffer || !vertexBuffer || !device || !CompactIndices(device))
        return;

    Mesh mesh;
    const std::uint32_t faceCount = indexCount / 3;
    if (!mesh.Create(faceCount, vertexCount, kVertexFormat))
        return;
    // The vertices are taken from the buffer in its present pose. Reordering them does not change
    // that pose, so the cached frame pair needs no reset afterwards.
    std::memcpy(mesh.GetVertices().data(), vertexBuffer->GetData(), size_t(vertexCount) * kVertexStride);
    std::memcpy(mesh.GetIndices().data(), indexBuffer->GetData(), size_t(faceCount) * 3 * 2);
    std::span<std::uint32_t> attributes = mesh.GetAttributes();
    std::uint32_t face = 0;
    // Marks each face with its segment's number: segments of 2 and 3 triangles give 0, 0, 1, 1, 1.
    // This relies on the indices lying in the buffer in segment order. The test against faceCount
    // keeps the writes inside the attribute list.
    for (size_t s = 0; s < segments.size(); ++s)
        for (std::uint32_t t = 0; t < segments[s]->triangleCount && face < faceCount; ++t)
            attributes[face++] = static_cast<std::uint32_t>(s);

    std::vector<std::uint32_t> remap;
    if (!mesh.Optimize(&remap) || remap.size() != mesh.GetVertexCount())
        return;

    // Both new buffers are created and filled in local handles first. The members change only when
    // nothing can fail any more, so vertices and indices of different numberings never end up
    // together.
    const std::uint32_t newCount = mesh.GetVertexCount();
    DeviceHandle<VertexBuffer> newVertices;
    DeviceHandle<IndexBuffer> newIndices;
    std::uint8_t* vertexData = nullptr;
    std::uint8_t* indexData = nullptr;
    if (newCount == 0 ||
        Failed(device->CreateVertexBuffer(newCount * kVertexStride, Usage::kWriteOnly, kVertexFormat,
                                          MemoryPool::Managed, newVertices.Receive())) ||
        Failed(device->CreateIndexBuffer(mesh.GetFaceCount() * 6, Usage::kWriteOnly, PixelFormat::Index16,
                                         MemoryPool::Managed, newIndices.Receive())) ||
        Failed(newVertices->Lock(0, 0, &vertexData, 0)) || !vertexData)
        return;
    std::memcpy(vertexData, mesh.GetVertices().data(), mesh.GetVertices().size());
    newVertices->Unlock();
    if (Failed(newIndices->Lock(0, 0, &indexData, 0)) || !indexData)
        return;
    std::memcpy(indexData, mesh.GetIndices().data(), mesh.GetIndices().size_bytes());
    newIndices->Unlock();
    vertexBuffer = std::move(newVertices);
    indexBuffer = std::move(newIndices);
    indexCount = mesh.GetFaceCount() * 3;

    // The segments were built for the old face order, so they are matched to the sorted mesh once
    // its buffers are in place.
    PlaceSegments(segments, mesh);

    // New vertex j is old vertex remap[j], in every frame.
    const std::uint32_t frames = GetFrameCount();
    std::vector<Vec3> newPositions(size_t(frames) * newCount);
    std::vector<Vec3> newNormals(size_t(frames) * newCount);
    std::vector<Vec2> newTexCoords(newCount);
    for (std::uint32_t j = 0; j < newCount; ++j)
        newTexCoords[j] = texCoords[remap[j]];
    for (std::uint32_t f = 0; f < frames; ++f)
        for (std::uint32_t j = 0; j < newCount; ++j)
        {
            newPositions[size_t(f) * newCount + j] = positions[size_t(f) * vertexCount + remap[j]];
            newNormals[size_t(f) * newCount + j] = normals[size_t(f) * vertexCount + remap[j]];
        }
    positions = std::move(newPositions);
    normals = std::move(newNormals);
    texCoords = std::move(newTexCoords);
    // Must come last, because the frame count and the reads from the old lists depend on the old
    // value. With 10 frames of 100 vertices cut to 90, GetFrameCount would otherwise work out 1000
    // / 90 = 11 frames.
    vertexCount = newCount;
}

int MeshMorph::ClampFrame(int frame) const
{
    // Channels only carry frames of this mesh, but a state copied from a model of another
    // file may not; a frame outside the lists must never index them.
    const int last = static_cast<int>(GetFrameCount()) - 1;
    // Without frames last is -1, and std::clamp requires an upper bound that is not below the
    // lower one. The 0 returned then is no valid index, which is why callers test for empty
    // positions first.
    return std::clamp(frame, 0, std::max(last, 0));
}

void MeshMorph::InterpolateFrames(int frameA, int frameB, float fraction)
{
    // The buffer already shows this pose: writing it again would only cost an upload.
    if (frameA == cachedFrameA && frameB == cachedFrameB && fraction == cachedFraction)
        return;
    if (!vertexBuffer || positions.empty())
        return;
    cachedFrameA = frameA;
    cachedFrameB = frameB;
    cachedFraction = fraction;
    std::uint8_t* data = nullptr;
    if (Failed(vertexBuffer->Lock(0, 0, &data, 0)) || !data)
        return;
    const size_t a = size_t(ClampFrame(frameA)) * vertexCount;
    const size_t b = size_t(ClampFrame(frameB)) * vertexCount;
    // Only the first 24 bytes of each vertex are written; the texture coordinates are the same in
    // every frame and stay as they are.
    for (std::uint32_t v = 0; v < vertexCount; ++v)
    {
        std::uint8_t* vertex = data + v * kVertexStride;
        const Vec3& pa = positions[a + v];
        const Vec3& na = normals[a + v];
        WriteVec3(vertex + kPositionOffset, pa + (positions[b + v] - pa) * fraction);
        WriteVec3(vertex + kNormalOffset, na + (normals[b + v] - na) * fraction);
    }
    vertexBuffer->Unlock();
}

void MeshMorph::BlendChannels(const AnimatedChannelQueue& channels)
{
    if (channels.empty())
        return;
    const size_t k = channels.size() == 1 ? 0 : FirstActive(channels);
    // Just one channel counts, so the plain two-frame path serves and its cache can save the
    // upload.
    if (k + 1 == channels.size())
    {
        InterpolateFrames(channels[k].currentFrame, channels[k].nextFrame, channels[k].fraction);
        return;
    }
    // No stored frame has the number -1, so a later InterpolateFrames cannot mistake the mixed
    // pose for the pair it cached earlier.
    cachedFrameA = -1;
    if (!vertexBuffer || positions.empty())
        return;

    // One channel prepared for the vertex loop: a and b are the list offsets where its two frames
    // start, t lies between those frames, and factor is how far the channel pulls the mix built so
    // far towards itself.
    struct Term
    {
        size_t a, b;
        float t, factor;
    };
    std::vector<Term> terms;
    float factor = 0.0f;
    for (size_t j = k; j < channels.size(); ++j)
    {
        const AnimatedMeshChannel& c = channels[j];
        terms.push_back({size_t(ClampFrame(c.currentFrame)) * vertexCount,
                         size_t(ClampFrame(c.nextFrame)) * vertexCount, c.fraction, factor});
        // Each channel's weight governs the channels after it, so the factors are running
        // products. Weights 0.5 and 0.4 on the first two channels give the second a factor of 0.5
        // and the third 0.5 * 0.4 = 0.2; the final shares are 0.4, 0.4 and 0.2.
        factor = j == k ? c.weight : factor * c.weight;
    }
    std::uint8_t* data = nullptr;
    if (Failed(vertexBuffer->Lock(0, 0, &data, 0)) || !data)
        return;
    for (std::uint32_t v = 0; v < vertexCount; ++v)
    {
        Vec3 p, n;
        for (size_t i = 0; i < terms.size(); ++i)
        {
            const Term& term = terms[i];
            const Vec3 q = positions[term.a + v] + (positions[term.b + v] - positions[term.a + v]) * term.t;
            const Vec3 m = normals[term.a + v] + (normals[term.b + v] - normals[term.a + v]) * term.t;
            // The first term is the base of the mix, so its factor of 0 is never used.
            if (i == 0)
            {
                p = q;
                n = m;
            }
            else
            {
                p = p + (q - p) * term.factor;
                n = n + (m - n) * term.factor;
            }
        }
        std::uint8_t* vertex = data + v * kVertexStride;
        WriteVec3(vertex + kPositionOffset, p);
        WriteVec3(vertex + kNormalOffset, n);
    }
    vertexBuffer->Unlock();
}

void MeshMorph::DrawSegments(GraphicsDevice* device) const
{
    for (const std::unique_ptr<DrawSegment>& segment : segments)
        segment->Draw(device);
}
