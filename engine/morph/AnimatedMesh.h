#pragma once

#include "engine/morph/AnimatedMeshChannel.h"
#include "engine/morph/MeshMorph.h"
#include "engine/morph/TagTrack.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CubeTexture;
class DrawSegment;
class GraphicsDevice;
class Material;
class RefManager;
class Settings;

// Render classes of animated-mesh materials: the draw list each material is drawn in.
namespace MorphRenderClass
{
enum : int
{
    Opaque = 0,
    EarlyBlended = 1,
    Blended = 2,
    BlendedNoDepthWrite = 3,
    Reflective = 4,
    CubeMapped = 5,
    AdditiveLayer = 6,
    MultiplyLayer = 7,
    NormalMapped = 8,
    ReflectiveEnvironment = 9,
    ReflectiveNoDepthWrite = 10,
    CubeMappedNoDepthWrite = 11,
    ReflectiveEnvironmentNoDepthWrite = 12,
    Count = 13
};
}

// The loaded, shared form of one animated mesh file (.ams): materials, vertex-animated
// geometry sorted into thirteen render-class lists of draw segments, tag points with a
// transform per stored frame, the box over every frame, and what the animation list needs
// (stored frame count, reduction factor, source frame table).
//
// The resource cache makes one per file and counts its users; every animated model of the
// file hands in its own channel queue whenever a pose is needed, so the mesh keeps no
// animation state. The segments hold the material references; the mesh holds none.
//
// A file that is missing, or whose counts, offsets, slots or indices disagree with each
// other or with the file's size, is refused whole: LoadFile returns false and the mesh
// stays empty (no geometry, no tags, no materials, box at zero), draws nothing and answers
// every query with its default.
class AnimatedMesh
{
  public:
    AnimatedMesh(RefManager& cache, const Settings& settings);
    ~AnimatedMesh();
    AnimatedMesh(const AnimatedMesh&) = delete;
    AnimatedMesh& operator=(const AnimatedMesh&) = delete;

    bool LoadFile(GraphicsDevice* device, const std::string& path, const std::string& folder);

    // Managed buffers survive a reset by themselves.
    void InvalidateDeviceObjects();
    void RestoreDeviceObjects();

    // Index of the last source frame table entry not above n; 0 when none is.
    std::uint32_t FindSourceFrame(int n) const;
    bool UsesEnvironmentMap() const;

    std::uint32_t GetTagCount() const { return static_cast<std::uint32_t>(tagTracks.size()); }
    const std::string& GetTagName(std::uint32_t i) const { return tagTracks[i]->name; }
    const std::string& GetTagData(std::uint32_t i) const { return tagTracks[i]->data; }
    void GetTagTransform(Matrix& out, std::uint32_t i, const AnimatedChannelQueue& channels);
    void GetTagPosition(Vec3& out, std::uint32_t i, const AnimatedChannelQueue& channels);

    std::uint32_t GetMaterialCount() const { return static_cast<std::uint32_t>(materialNames.size()); }
    const std::string& GetMaterialName(std::uint32_t m) const { return materialNames[m]; }
    Material* GetMaterialTexture(int m) const;
    Material* GetSegmentTexture(int i) const;
    void SetMaterialTexture(int m, Material* material);

    // Drawing; the model-view matrix becomes the view transform.
    void Render(GraphicsDevice* device, const Matrix& modelView, const AnimatedChannelQueue& channels,
                const Vec3& lightDirection, bool update);
    void RenderWithCubeMap(GraphicsDevice* device, const Matrix& modelView,
                           const AnimatedChannelQueue& channels, CubeTexture* environment,
                           const Vec3& lightDirection, bool update);
    void RenderAdditive(GraphicsDevice* device, const Matrix& modelView, const AnimatedChannelQueue& channels,
                        const Vec3& lightDirection, bool update);
    void RenderSimple(GraphicsDevice* device, const Matrix& modelView, const AnimatedChannelQueue& channels,
                      bool update);

    const Vec3& GetBoxMin() const { return boxMin; }
    const Vec3& GetBoxMax() const { return boxMax; }
    float GetReductionFactor() const { return reductionFactor; }
    std::uint32_t GetStoredFrameCount() const { return storedFrameCount; }
    const std::vector<int>& GetSourceFrames() const { return sourceFrames; }
    const MeshMorph* GetGeometry() const { return geometry.get(); }
    MeshMorph* GetGeometry() { return geometry.get(); }
    const std::vector<DrawSegment*>& ClassList(int renderClass) const { return classLists[renderClass]; }

  private:
    using SegmentList = std::vector<DrawSegment*>;

    bool StartDraw(GraphicsDevice* device, const Matrix& modelView, const AnimatedChannelQueue& channels,
                   bool update, bool updateFirst);
    void DrawPasses(GraphicsDevice* device, const Matrix& modelView, const AnimatedChannelQueue& channels,
                    CubeTexture* environment, const Vec3& lightDirection, bool update);
    void DrawSegmentList(GraphicsDevice* device, const SegmentList& list) const;
    void DrawSecondLayers(GraphicsDevice* device, const SegmentList& list, int group) const;
    void NormalMapSetup(GraphicsDevice* device, const Vec3& lightDirection) const;
    void NormalMapReset(GraphicsDevice* device) const;
    void EnvironmentPass(GraphicsDevice* device, int renderClass, CubeTexture* environment) const;

    Vec3 boxMax;
    Vec3 boxMin;
    RefManager& cache;
    const Settings& settings;
    std::vector<std::string> materialNames;
    std::unique_ptr<MeshMorph> geometry;
    std::vector<std::unique_ptr<TagTrack>> tagTracks;
    std::array<SegmentList, MorphRenderClass::Count> classLists;
    float reductionFactor = 1.0f;
    std::uint32_t materialCount = 0;
    std::uint32_t storedFrameCount = 0;
    std::vector<int> sourceFrames;
    bool modulate2x = false;
};
