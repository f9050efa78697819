#pragma once

#include "engine/mesh/DrawSegment.h"
#include "engine/skinned/SkeletonPose.h"
#include "engine/skinned/SkinVertex.h"
#include "platform/core/Math.h"
#include "platform/device/DeviceHandle.h"
#include "platform/device/DeviceResources.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class BoneHierarchy;
class GraphicsDevice;
class RefManager;
class Settings;

// The deformable geometry of one skinned mesh: a managed vertex buffer (position, normal,
// one texture coordinate: 32 bytes), a 16-bit index buffer, one SkinVertex per vertex, one
// DrawSegment per used material, and a copy of the pose it was last deformed with.
//
// The loader builds it in this order: set the hierarchy, BuildBuffers (rest pose from each
// vertex's first influence), AddSegment per used material (with SetSegmentMaterial and
// SetSegmentEnabled), then Optimize. ApplyPose deforms the vertices on the processor and
// does no vertex work when the pose's matrices equal the last ones byte for byte. A failed
// buffer creation or lock ends that step silently; the skin then draws less or nothing.
class MeshSkin
{
  public:
    static constexpr std::uint32_t kVertexFormat = 0x112; // position, normal, one texture set
    static constexpr std::uint32_t kVertexStride = 32;

    MeshSkin() = default;
    ~MeshSkin();
    MeshSkin(const MeshSkin&) = delete;
    MeshSkin& operator=(const MeshSkin&) = delete;

    void SetHierarchy(BoneHierarchy* bones) { hierarchy = bones; }
    void BuildBuffers(GraphicsDevice* device, std::uint32_t triangleCount, std::vector<SkinVertex> vertices,
                      std::span<const Vec2> texCoords);
    int AddSegment(RefManager& cache, const Settings& settings, std::span<const SegmentTriangle> triangles,
                   int materialIndex, int renderClass, bool twoSided);
    void SetSegmentMaterial(Material* material, std::size_t segmentIndex);
    void SetSegmentEnabled(std::size_t segmentIndex, bool flag) { segments[segmentIndex]->enabled = flag; }
    // Sorts the faces by segment (one contiguous range each), orders them for the vertex
    // cache and carries every vertex's influences through the vertex remap; a vertex the
    // optimisation duplicates gets its own copy.
    void Optimize(GraphicsDevice* device);
    void ApplyPose(const SkeletonPose& pose);
    // The plain draw of every segment in list order, disabled ones included.
    void DrawSegments(GraphicsDevice* device) const;

    // The buffers are managed and survive a reset: nothing to do.
    void InvalidateDeviceObjects() {}
    void RestoreDeviceObjects(GraphicsDevice*) {}

    VertexBuffer* GetVertexBuffer() const { return vertexBuffer.Get(); }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer.Get(); }
    const std::vector<std::unique_ptr<DrawSegment>>& Segments() const { return segments; }
    const std::vector<SkinVertex>& Influences() const { return influences; }

    std::uint32_t triangleTotal = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t indexCount = 0;
    std::string name;
    Vec3 boundsMax;
    Vec3 boundsMin;

  private:
    // The pose matrix that drives a bone, null for a bone the pose has no slot for.
    void CollectBoneMatrices(const SkeletonPose& pose);

    DeviceHandle<VertexBuffer> vertexBuffer;
    DeviceHandle<IndexBuffer> indexBuffer;
    BoneHierarchy* hierarchy = nullptr;
    std::unique_ptr<SkeletonPose> lastPose;
    std::vector<SkinVertex> influences;
    std::vector<std::unique_ptr<DrawSegment>> segments;
    std::vector<const Matrix*> boneMatrices;
};
