#pragma once

// A static, hand-built area read from a scene file: the town and the front end's backdrop.
//
// Contract:
// - The scene owns its meshes (which own their parts and device buffers), its lights,
//   markers and paths, its trees and its collision mesh. The part lists, the visible part
//   lists and the trees point to parts without owning them. Materials belong to the
//   resource cache; the scene holds one reference per material index and every part one
//   per material it uses, all given back on destruction.
// - Load runs once. A file that is missing, or that fails any check of the scene file's
//   reader (a count, slot or index outside its table, a file that ends early, a mesh of
//   more vertices than 16-bit indices reach), leaves the scene empty: no meshes, parts,
//   materials, lights, markers, paths or trees, material count 0, and an empty collision
//   mesh, never none, so the level can add it to its collision without looking.
// - Drawing runs on the main thread between the device's begin and end of scene. Every
//   pass ends in the same device state (see SceneDraw.cpp); part drawing gives the device
//   a vertex format only when it differs from currentVertexFormat.

#include "engine/mesh/CollisionMesh.h"
#include "engine/render/SceneLight.h"
#include "engine/scene/CollisionTree.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Path.h"
#include "engine/scene/SceneTree.h"
#include "platform/core/Math.h"
#include "platform/device/DeviceHandle.h"
#include "platform/device/DeviceResources.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DeviceTexture;
class GraphicsDevice;
class HardwareInfo;
class Material;
class RefManager;
class Settings;
struct Frustum;
struct SceneFileData;
struct SceneMeshData;
struct SceneGroupData;

namespace SceneRenderClass
{
inline constexpr std::int32_t kOpaque = 0;
inline constexpr std::int32_t kAlphaEarly = 1;
inline constexpr std::int32_t kAlpha = 2;
inline constexpr std::int32_t kAlphaNoDepthWrite = 3;
inline constexpr std::int32_t kReflective = 4;
inline constexpr std::int32_t kAddedLayer = 6;
inline constexpr std::int32_t kMultipliedLayer = 7;
inline constexpr std::int32_t kNormalMapped = 8;
inline constexpr std::int32_t kEnvironmentMapped = 9;
inline constexpr std::int32_t kReflectiveNoDepthWrite = 10;
inline constexpr std::int32_t kEnvironmentMappedNoDepthWrite = 12;
} // namespace SceneRenderClass

// The four vertex formats of scene meshes.
namespace SceneVertexFormat
{
inline constexpr std::uint32_t k24 = 0x142; // position, colour, one texture set
inline constexpr std::uint32_t k32 = 0x242; // position, colour, two texture sets
inline constexpr std::uint32_t k36 = 0x152; // position, normal, colour, one texture set
inline constexpr std::uint32_t k44 = 0x252; // position, normal, colour, two texture sets
// What the tangent frames are computed in: position, normal, two sets, the second of three.
inline constexpr std::uint32_t kTangentClone = 0x40212;
} // namespace SceneVertexFormat

class SceneMesh;

// One triangle group, drawn with one material as one indexed range of its mesh's buffers.
// Where a projected texture can change the frame: outside this world box it is white.
struct ProjectedReach
{
    Vec3 low;
    Vec3 high;
};

class ScenePart
{
  public:
    ScenePart(RefManager* cache, Settings* settings, SceneMesh* mesh);
    ~ScenePart();
    ScenePart(const ScenePart&) = delete;
    ScenePart& operator=(const ScenePart&) = delete;

    void ReleaseMaterials();
    void ComputeCorners();

    void BindGeometry(GraphicsDevice* device) const;
    void Draw(GraphicsDevice* device) const;
    void ApplyMaterialAndDraw(GraphicsDevice* device) const;
    void RestoreMaterial(GraphicsDevice* device) const;
    void SetSecondMaterialStage(GraphicsDevice* device) const;
    void ClearSecondMaterialStage(GraphicsDevice* device) const;

    bool enabled = true;
    RefManager* cache;
    Settings* settings;
    SceneMesh* mesh;
    std::int32_t materialSlot = 0;
    Vec3 boxMaximum;
    Vec3 boxMinimum;
    Vec3 boxCorners[8];
    Material* material = nullptr;
    Material* secondMaterial = nullptr;
    std::uint32_t triangleCount = 0;
    std::uint32_t startIndex = 0;
    std::int32_t materialIndex = 0;
    std::int32_t renderClass = 0;
    std::uint32_t minimumVertex = 0;
    std::uint32_t maximumVertex = 0;
    // Every corner's colour is white: the projected pass multiplies by the texture alone here.
    bool whiteCorners = false;

  private:
    // The stage a second material goes on, or -1 when it gets none.
    int SecondMaterialStage() const;
};

// One mesh record of the file: welded vertices of one of four formats in a vertex buffer,
// the parts' 16-bit indices in an index buffer.
class SceneMesh
{
  public:
    SceneMesh() = default;
    ~SceneMesh();
    SceneMesh(const SceneMesh&) = delete;
    SceneMesh& operator=(const SceneMesh&) = delete;

    // Welds the record's corners into vertices of the record's format and makes the vertex
    // buffer and an index buffer of indexCapacity indices. False when the welded vertices are
    // more than 16-bit indices address (the file is then rejected). cornerVertices receives,
    // per corner, the vertex it uses.
    bool BuildVertices(GraphicsDevice* device, const SceneMeshData& record, std::uint32_t indexCapacity,
                       std::vector<std::uint32_t>& cornerVertices);
    // Creates and builds the part of one group; returns its index in the part list.
    std::size_t AddPart(RefManager* cache, Settings* settings,
                        const std::vector<std::uint32_t>& cornerVertices, const SceneGroupData& group,
                        std::int32_t renderClass, bool twoSided);
    // Stores the material in the part with one more cache reference; null is not stored.
    void SetPartMaterial(Material* material, std::size_t part);
    void SetPartSecondMaterial(Material* material, std::size_t part);
    void SetPartEnabled(std::size_t part, bool enabled);
    bool HasNormalMappedPart() const;
    void Optimize(GraphicsDevice* device);
    void ComputeTangentFrames();
    // Frees what only loading needs.
    void DropWorkingLists();

    std::uint32_t vertexStride = 24;
    std::uint32_t vertexFormat = SceneVertexFormat::k24;
    std::uint32_t vertexCount = 0;
    std::uint32_t triangleCount = 0;
    std::uint32_t indexCount = 0;
    DeviceHandle<VertexBuffer> vertexBuffer;
    DeviceHandle<IndexBuffer> indexBuffer;
    Vec3 boxMaximum;
    Vec3 boxMinimum;
    std::vector<Vec3> positions;
    std::vector<Vec3> binormals;
    std::vector<Vec3> tangents;
    std::vector<Vec3> normals;
    std::vector<std::unique_ptr<ScenePart>> parts;
    // The device's texture blend stages, for the second-material stage rule.
    std::uint32_t textureBlendStages = 8;

  private:
    bool MakeVertexBuffer(GraphicsDevice* device);
    bool MakeIndexBuffer(GraphicsDevice* device, std::uint32_t indices, const std::uint16_t* data);

    // Loading keeps a copy of what went into the buffers, which are write-only.
    std::vector<std::uint8_t> vertexBytes_;
    std::vector<std::uint16_t> indices_;
    std::uint32_t indexCapacity_ = 0;
};

class Scene
{
  public:
    // The texture projection matrix: projected coordinates to texture coordinates, half a
    // texel of a 256 target off centre.
    static const Matrix kTextureProjection;

    Scene(RefManager* cache, Settings* settings);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void Load(GraphicsDevice* device, const std::string& path, const std::string& folder, bool collide,
              bool reflectionTargets, bool useQuadtree);
    // True after a load that read the file and accepted it.
    bool IsLoaded() const { return loaded_; }

    // No range check: index below the number of markers or paths.
    Marker* GetMarker(std::size_t index) const { return markers[index].get(); }
    Path* GetPath(std::size_t index) const { return paths[index].get(); }

    // Empties the visible part lists (keeping their shape) and refills them from the part tree.
    void CollectVisibleParts(const Frustum& frustum);

    // The main pass over the visible parts; reflection is the stage 1 texture of the
    // reflective classes, or null for their materials' own targets.
    void Draw(GraphicsDevice* device, const Matrix& view, DeviceTexture* reflection);
    void DrawMainPass(GraphicsDevice* device, const Matrix& view, const Matrix* textureMatrix,
                      DeviceTexture* reflection, const ScenePartLists<ScenePart>& lists);
    // Depth of the solid classes, then the opacity-100 materials added; extra also draws the
    // added layers.
    void DrawOffscreenPass(GraphicsDevice* device, const Matrix& view, bool extra);
    void DrawOffscreen(GraphicsDevice* device, const Matrix& view, const ScenePartLists<ScenePart>& lists,
                       bool extra);
    // Multiplies the texture the caller put on stage 0, projected from the projector's view. Given the
    // texture's reach, the parts with white corners are drawn only over the pixels the reach covers, and
    // not at all when they lie outside it: elsewhere they would multiply the frame by white.
    void DrawProjected(GraphicsDevice* device, const Matrix& cameraView, const Matrix& projectorView,
                       const Matrix* projection, bool orthographic, const ProjectedReach* reach = nullptr);
    void DrawProjectedParts(GraphicsDevice* device, const Matrix& cameraView, const Matrix& projectorView,
                            const ScenePartLists<ScenePart>& lists, const Matrix* projection,
                            bool orthographic, const ProjectedReach* reach = nullptr);

    void DrawPartLists(GraphicsDevice* device, const std::vector<std::vector<ScenePart*>>& slots);
    void DrawSecondLayers(GraphicsDevice* device, const std::vector<std::vector<ScenePart*>>& slots,
                          std::int32_t kind);

    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<std::unique_ptr<Path>> paths;
    std::vector<std::unique_ptr<SceneLight>> lights;
    std::vector<Material*> materials;
    std::unique_ptr<SceneOctree<ScenePart>> sceneOctree;
    std::unique_ptr<SceneQuadtree<ScenePart>> sceneQuadtree;
    std::unique_ptr<Octree> collisionOctree;
    std::unique_ptr<Quadtree> collisionQuadtree;
    RefManager* cache;
    Settings* settings;
    // Where the reflection targets' side comes from; without it they are 1024 square.
    const HardwareInfo* hardware = nullptr;
    Matrix textureProjection = kTextureProjection;
    Vec3 boundsMaximum;
    Vec3 boundsMinimum;
    std::uint32_t currentVertexFormat = SceneVertexFormat::k24;
    std::uint32_t firstHeaderColour = 0x646464;
    std::uint32_t secondHeaderColourPacked = 0;
    Vec3 secondHeaderColour;
    std::vector<std::string> materialNames;
    std::uint32_t materialCount = 0;
    std::uint32_t triangleCount = 0;
    std::uint32_t partCount = 0;
    bool collide = false;
    bool drawOpaque = true;
    bool drawBlended = true;
    std::vector<std::unique_ptr<SceneMesh>> meshes;
    std::unique_ptr<CollisionMesh> collisionMesh;
    ScenePartLists<ScenePart> partLists;
    ScenePartLists<ScenePart> visiblePartLists;

  private:
    // Per material index while loading: the switches the geometry reads.
    struct MaterialRow
    {
        std::int32_t renderClass = 0;
        std::int32_t slot = 0;
        bool twoSided = false;
        bool collidable = false;
        bool visible = false;
        bool colourKeyed = false;
        std::uint32_t colourKey = 0;
    };

    // Materials filed so far per render class.
    using SlotCounters = std::array<std::uint32_t, kRenderClassCount>;

    void Clear();
    void LoadMaterials(GraphicsDevice* device, const SceneFileData& file, const std::string& folder,
                       bool reflectionTargets, std::vector<MaterialRow>& table, SlotCounters& counters);
    // False when the mesh cannot be built (the file is then rejected).
    bool LoadMesh(GraphicsDevice* device, const SceneMeshData& record, const std::vector<MaterialRow>& table,
                  std::uint32_t collisionBase, float& smallestDiagonal, float& shortestEdge);
    bool PartsPresent(std::int32_t renderClass, const ScenePartLists<ScenePart>& lists) const;
    void ReflectionSetUp(GraphicsDevice* device, std::int32_t renderClass, const Matrix* textureMatrix,
                         DeviceTexture* reflection, const ScenePartLists<ScenePart>& lists);
    void ReflectionReset(GraphicsDevice* device);
    void EnvironmentSetUp(GraphicsDevice* device, std::int32_t renderClass,
                          const ScenePartLists<ScenePart>& lists);
    void EnvironmentReset(GraphicsDevice* device);
    void BindPart(GraphicsDevice* device, const ScenePart& part, const SceneMesh*& lastMesh);

    bool loaded_ = false;
    std::uint32_t textureBlendStages_ = 8;
};
