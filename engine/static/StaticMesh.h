#pragma once

// A rigid model read from an ".mdl" file: one vertex and one 16-bit index buffer shared by
// its draw segments (one per material slot with triangles, each filed into one of the 13
// render groups by its slot's material kind), a collision mesh of the same positions, and
// the file's lights, markers and paths.
//
// Contract:
// - Only the resource cache makes meshes (through the engine's loaders) and calls Load once
//   right after construction. The mesh holds one material reference per segment and gives
//   them back when it is destroyed; the loader's own references are given back at the end
//   of the load.
// - A file that cannot be read, or that breaks the format anywhere (a count larger than the
//   bytes left, an index outside its table, more than 65,536 vertices once corners are
//   split), leaves the mesh in one state: no geometry, no collision mesh, no records, no
//   material names, slot count 0. It draws nothing and every query answers none; nothing of
//   such a file is ever half kept. The rejection is written to stderr once.
// - A mesh whose vertex-cache optimisation would pass the 16-bit limit (vertices shared by
//   several slots are copied per slot) keeps its buffers in file order instead.
// - Drawing expects the frame's default render and stage states on entry and hands them
//   back. The matrix given to a draw goes to the view transform; the world transform is
//   never touched, so callers pass the world matrix already combined with the view.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/device/DeviceHandle.h"
#include "platform/device/DeviceResources.h"
#include "platform/device/GraphicsTypes.h"

class CollisionMesh;
class DeviceBaseTexture;
class GraphicsDevice;
class Marker;
class Material;
class Path;
class RefManager;
class SceneLight;
class Settings;

// Material kinds; a segment of kind k is drawn with render group k.
namespace MaterialKind
{
inline constexpr uint32_t kPlain = 0;
inline constexpr uint32_t kAlphaEarly = 1;
inline constexpr uint32_t kAlpha = 2;
inline constexpr uint32_t kAlphaNoDepthWrite = 3;
inline constexpr uint32_t kReflectCube = 4;
inline constexpr uint32_t kReflectOwnCube = 5;
inline constexpr uint32_t kAdditive = 6;
inline constexpr uint32_t kMultiply = 7;
inline constexpr uint32_t kNormalMapped = 8;
inline constexpr uint32_t kReflectEnvironment = 9;
inline constexpr uint32_t kReflectCubeLate = 10;
inline constexpr uint32_t kReflectOwnCubeLate = 11;
inline constexpr uint32_t kReflectEnvironmentLate = 12;
inline constexpr uint32_t kCount = 13;
} // namespace MaterialKind

// Vertices of every static mesh: position, normal, one texture coordinate.
inline constexpr uint32_t kStaticMeshFvf = 0x112;
inline constexpr uint32_t kStaticMeshStride = 32;

struct StaticVertex
{
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(StaticVertex) == kStaticMeshStride);

// One triangle of the loader's list: three corner numbers and the material slot.
struct StaticTriangle
{
    uint32_t a = 0, b = 0, c = 0;
    uint32_t slot = 0;
};

// The blend states a pass sets for a whole render group. A segment whose material blends on
// its own puts these back when it ends, so the segments after it draw the way the group
// asked (the frame's defaults for the unblended groups).
struct GroupBlend
{
    bool alphaBlend = false;
    uint32_t srcBlend = static_cast<uint32_t>(Blend::One);
    uint32_t destBlend = static_cast<uint32_t>(Blend::Zero);
    bool zWrite = true;
};

// One draw range of one material slot.
class MeshSegment
{
  public:
    MeshSegment(RefManager* cache, Settings* settings);
    MeshSegment(const MeshSegment&) = delete;
    MeshSegment& operator=(const MeshSegment&) = delete;

    // One new reference to a given material; none clears the slot (a material held before is
    // not given back: the caller does that first).
    void SetMaterial(Material* newMaterial);
    void ReleaseMaterial();

    // Appends the slot's triangles (each followed by its reversed copy when double-sided) to
    // the index list.
    void Build(std::vector<uint16_t>& indices, const std::vector<uint32_t>& cornerToVertex,
               const std::vector<StaticTriangle>& triangles, uint32_t slotIn, uint32_t kindIn,
               bool doubleSided);

    void Draw(GraphicsDevice* device) const;
    void Render(GraphicsDevice* device) const;
    void EndMaterial(GraphicsDevice* device, const GroupBlend& group) const;

    bool visible = true;
    Material* material = nullptr;
    uint32_t slot = 0;
    uint32_t kind = 0;
    uint32_t startIndex = 0;
    uint32_t primitiveCount = 0;
    uint32_t firstVertex = 0;
    uint32_t lastVertex = 0;

  private:
    bool HasTexturedMaterial() const;
    bool NormalMode() const;
    void DrawRange(GraphicsDevice* device) const;

    RefManager* cache;
    Settings* settings;
};

// Holder of a dynamic vertex buffer that static meshes never enable; kept so the device
// reset hooks have the shape the other geometries share.
class DynamicVertexBuffer
{
  public:
    void Create(GraphicsDevice* device);
    void Release();

    DeviceHandle<VertexBuffer> buffer;
    bool created = false;
};

class StaticGeometry
{
  public:
    StaticGeometry() = default;
    ~StaticGeometry();
    StaticGeometry(const StaticGeometry&) = delete;
    StaticGeometry& operator=(const StaticGeometry&) = delete;

    // Splits corners into vertices: a corner takes its position's own vertex when that is
    // unclaimed or holds the same normal and coordinate, else a vertex of its own. Rewrites
    // cornerToVertex (the corner position table on entry). False when the split passes the
    // 16-bit index limit.
    bool BuildVertices(std::vector<uint32_t>& cornerToVertex, const std::vector<Vec3>& positions,
                       const std::vector<uint32_t>& cornerTexCoords, const std::vector<float>& texCoords,
                       const std::vector<uint32_t>& cornerNormals, const std::vector<Vec3>& normals);
    size_t AddSegment(RefManager* cache, Settings* settings, const std::vector<uint32_t>& cornerToVertex,
                      const std::vector<StaticTriangle>& triangles, uint32_t slot, uint32_t kind,
                      bool doubleSided);
    void SetSegmentMaterial(Material* material, size_t segment);
    void SetSegmentVisible(size_t segment, bool flag);
    // Optimises the faces per segment for the vertex cache and makes the device buffers. A
    // mesh that cannot be optimised within the vertex limit keeps the vertices, indices and
    // segment ranges it had; a failed buffer creation leaves the geometry without buffers (it
    // then draws nothing).
    void BuildBuffers(GraphicsDevice* device);

    void InvalidateDeviceObjects();
    void RestoreDeviceObjects(GraphicsDevice* device);

    const std::vector<StaticVertex>& Vertices() const { return vertices; }
    const std::vector<uint16_t>& Indices() const { return indices; }

    DeviceHandle<VertexBuffer> vertexBuffer;
    DeviceHandle<IndexBuffer> indexBuffer;
    std::vector<std::unique_ptr<MeshSegment>> segments;
    DynamicVertexBuffer dynamicBuffer;
    bool dynamicEnabled = false;

  private:
    bool Optimise();

    // System-memory copies, final after BuildBuffers.
    std::vector<StaticVertex> vertices;
    std::vector<uint16_t> indices;
};

class StaticMesh
{
  public:
    StaticMesh(RefManager* cache, Settings* settings);
    ~StaticMesh();
    StaticMesh(const StaticMesh&) = delete;
    StaticMesh& operator=(const StaticMesh&) = delete;

    void Load(GraphicsDevice* device, const std::string& path, const std::string& textureFolder,
              bool ignoreObjectOrigins, bool loadMaterials);

    // Drawing.
    void RenderWithoutCube(GraphicsDevice* device, const Matrix& matrix, const Vec3& lightDirection);
    void RenderWithCube(GraphicsDevice* device, const Matrix& matrix, DeviceBaseTexture* cube,
                        const Vec3& lightDirection);
    void Render(GraphicsDevice* device, const Matrix& matrix, DeviceBaseTexture* cube,
                const Vec3& lightDirection);
    void RenderAdditive(GraphicsDevice* device, const Matrix& matrix, const Vec3& lightDirection);
    void RenderSimple(GraphicsDevice* device, const Matrix& matrix);
    void DrawSegments(GraphicsDevice* device, uint32_t group, const GroupBlend& blend);
    void DrawSecondLayers(GraphicsDevice* device, uint32_t group, int32_t layerKind);

    // Segment material queries.
    bool UsesEnvironmentMap() const;
    Material* GetMaterialTexture(uint32_t slot) const;
    Material* GetSegmentTexture(size_t segment) const;
    void SetMaterialTexture(uint32_t slot, Material* material);

    void InvalidateDeviceObjects();
    void RestoreDeviceObjects(GraphicsDevice* device);

    bool IsLoaded() const { return geometry != nullptr; }

    // The nearest hit of the segment, or of a sphere of the radius swept along it, against the
    // collision mesh, in the mesh's own space. A mesh without a collision mesh hits nothing.
    bool Raycast(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal) const;
    bool SweepSphere(const Vec3& start, const Vec3& end, float radius, Vec3& centre, Vec3& contact,
                     Vec3& normal) const;

    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<std::unique_ptr<Path>> paths;
    std::vector<std::unique_ptr<SceneLight>> lights;
    Vec3 boxMax;
    Vec3 boxMin;
    uint32_t slotCount = 0;
    uint32_t triangleCount = 0;
    uint32_t faceGroupCount = 0;
    std::vector<std::string> materialNames;
    std::unique_ptr<StaticGeometry> geometry;
    std::unique_ptr<CollisionMesh> collisionMesh;
    std::array<std::vector<MeshSegment*>, MaterialKind::kCount> renderGroups;

  private:
    void CommonSetUp(GraphicsDevice* device, const Matrix& matrix);
    bool Setting(int id) const;
    void Clear();

    RefManager* cache;
    Settings* settings;
};
