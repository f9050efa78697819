#pragma once

#include "engine/mesh/DrawSegment.h"
#include "engine/morph/AnimatedMeshChannel.h"
#include "platform/core/Math.h"
#include "platform/device/DeviceHandle.h"
#include "platform/device/DeviceResources.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class GraphicsDevice;
class Material;
class RefManager;
class Settings;

// The geometry of an animated mesh: every vertex's position and normal in every stored
// frame, one vertex buffer holding the pose shown, one 16-bit index buffer and one draw
// segment per used material. Poses are written on the processor. The buffers live in the
// managed pool, so a device reset leaves them alone.
//
// Built in the order BuildBuffers, AddSegment (with SetSegmentMaterial and
// SetSegmentEnabled), Optimize; afterwards only the vertex buffer's contents and the
// cached frame pair change. The segments hold one material reference each, given back
// when the geometry goes.
class MeshMorph
{
  public:
    // XYZ + NORMAL + TEX1: position, normal, one texture coordinate.
    static constexpr std::uint32_t kVertexFormat = 0x112;
    static constexpr std::uint32_t kVertexStride = 32;

    MeshMorph() = default;
    ~MeshMorph();
    MeshMorph(const MeshMorph&) = delete;
    MeshMorph& operator=(const MeshMorph&) = delete;

    // positions and normals hold frames x vertexCount entries, frame-major; texCoords one
    // (u, v) per vertex. Without positions no buffers are made and the mesh draws nothing.
    void BuildBuffers(GraphicsDevice* device, std::uint32_t vertexCount, std::uint32_t triangleTotal,
                      std::vector<Vec3> positions, std::span<const Vec2> texCoords,
                      std::vector<Vec3> normals);
    int AddSegment(RefManager& cache, const Settings& settings, std::span<const SegmentTriangle> triangles,
                   int materialIndex, int renderClass, bool twoSided);
    void SetSegmentMaterial(Material* material, int segment);
    void SetSegmentEnabled(int segment, bool enabled);
    // Faces sorted by segment, vertices in cache order with unused ones dropped; the frame
    // lists follow the new vertex numbering. A failed step keeps what the one before made.
    void Optimize(GraphicsDevice* device);

    void InterpolateFrames(int frameA, int frameB, float fraction);
    void BlendChannels(const AnimatedChannelQueue& channels);
    // Every segment, enabled or not, with its device material only.
    void DrawSegments(GraphicsDevice* device) const;

    void InvalidateDeviceObjects() {}
    void RestoreDeviceObjects() {}

    std::uint32_t GetVertexCount() const { return vertexCount; }
    std::uint32_t GetFrameCount() const;
    std::uint32_t GetIndexCount() const { return indexCount; }
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer.Get(); }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer.Get(); }
    const std::vector<std::unique_ptr<DrawSegment>>& Segments() const { return segments; }
    const std::vector<Vec3>& Positions() const { return positions; }
    const std::vector<Vec3>& Normals() const { return normals; }

    std::string name;
    Vec3 boxMax;
    Vec3 boxMin;

  private:
    int ClampFrame(int frame) const;
    bool CompactIndices(GraphicsDevice* device);

    std::uint32_t indexCount = 0;
    int cachedFrameA = 0;
    int cachedFrameB = 0;
    float cachedFraction = 0.0f;
    std::uint32_t vertexCount = 0;
    DeviceHandle<VertexBuffer> vertexBuffer;
    DeviceHandle<IndexBuffer> indexBuffer;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> texCoords;
    std::vector<std::unique_ptr<DrawSegment>> segments;
};
