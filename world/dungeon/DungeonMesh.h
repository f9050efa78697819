#pragma once

// The drawable geometry of one dungeon level, cut into patches of 4 x 4 maze cells. Each patch owns its own
// vertex and index buffers: the wall pieces (one vertex buffer, one index buffer per wall set), one ground
// layer per ground tile and the raised layer (built in DungeonFloorLayers.cpp), the fog sheet one tile height
// above the floor, the map quads and the water. The patches sit in a quadtree by their boxes.
//
// Contract:
// - The level owns the mesh; the mesh keeps the cache, the settings and the style, which outlive it. It holds
//   one cache reference on each of its three materials and gives them back when it is destroyed.
// - Calling order: construction, AddCellPiece for every piece, AddCollisionGeometry, BuildPatchGrid.
//   Building empties the piece lists, so the collision hand-off comes first. After that the mesh is read
//   only, but for what the drawing animates (fog, map tiles, water).
// - A buffer that cannot be made or locked leaves its geometry out (counts 0, its buffers released); nothing
//   is reported and the build goes on. Without a device no buffer is made.
// - Indices are 16 bits: a patch takes wall pieces while its wall vertices fit in 65,536 and drops the rest,
//   which it says once on the log.
// - A piece outside the patch grid (west, north, east or south of it) is dropped.
// - The maze's sides are multiples of 4, as generation makes them; cells past the last whole patch are not
//   drawn.

#include "app/CacheList.h"
#include "engine/scene/CollisionTree.h"
#include "platform/core/Math.h"
#include "platform/device/DeviceHandle.h"
#include "platform/device/DeviceResources.h"
#include "platform/device/GraphicsTypes.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class CollisionMesh;
struct DungeonMeshInput;
class GraphicsDevice;
class LevelStyle;
class Material;
class RefManager;
class SceneLighting;
class Settings;
class TileModel;

// The vertex of every dungeon buffer but the map quads.
struct Vertex36
{
    Vec3 position;
    Vec3 normal;
    uint32_t diffuse = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(Vertex36) == 36);
inline constexpr uint32_t kVertex36Format = Fvf::kXyz | Fvf::kNormal | Fvf::kDiffuse | Fvf::kTex1;

// The vertex of the map quads; the normal is never written.
struct MapVertex
{
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(MapVertex) == 32);
inline constexpr uint32_t kMapVertexFormat = Fvf::kXyz | Fvf::kNormal | Fvf::kTex1;

// Writes the texture coordinates of map quad (i, j) of a patch's 64 map vertices for tile t of the 4 x 4
// atlas; positions outside 0..3 and tile -1 change nothing.
void SetMapQuadTile(MapVertex* vertices, int32_t i, int32_t j, int32_t tile);

// The opaque grey of a vertex at world height y: pits fade to black between the style's darkStart and
// darkEnd below the floor, rock more than 4 above the tile height is grey 64, everything else white.
uint32_t HeightShade(float y, float darkStart, float darkEnd, float tileHeight);

class MeshPatch
{
  public:
    static constexpr int32_t kCells = 4;
    // One fog point per sub-cell and one more; the last patch column and row reach a quarter cell further.
    static constexpr int32_t kFogPoints = 18;
    // Map corner points -1..3 of the patch, stored from index 1.
    static constexpr int32_t kMapTiles = 8;
    static constexpr uint32_t kMapVertexCount = 64;
    static constexpr uint32_t kMapIndexCount = 96;
    // What 16-bit indices can name.
    static constexpr size_t kMaxVertices = 65536;
    using FogQuadSet = std::bitset<(kFogPoints - 1) * (kFogPoints - 1)>;

    // A triangle of the piece lists: three corner slots and the wall set it belongs to.
    struct PieceTriangle
    {
        uint32_t corners[3];
        int32_t wallSet;
    };

    MeshPatch(RefManager* resources, Settings* settings, const Vec3& origin, int32_t firstCellX,
              int32_t firstCellY, uint32_t groundTileCount, uint32_t wallSetCount, float tileWidth,
              float tileHeight);
    ~MeshPatch();
    MeshPatch(const MeshPatch&) = delete;
    MeshPatch& operator=(const MeshPatch&) = delete;

    // One wall piece at the position: the collision model (may be null) to the collision lists, the visible
    // model to the visible lists. False when the piece was dropped.
    bool AddWallPiece(const DungeonMeshInput& input, int32_t wallSet, const Vec3& position,
                      const TileModel& model, const TileModel* collisionModel);
    // The collision geometry, or the visible geometry when the patch got no collision geometry, with the
    // corners reversed and the wall set as surface id.
    void AddCollisionTo(CollisionMesh& mesh) const;
    void Build(const DungeonMeshInput& input, GraphicsDevice* device);

    void BuildFogGrid(const DungeonMeshInput& input, GraphicsDevice* device);
    void BuildMapQuads(GraphicsDevice* device);
    // The floor layers (DungeonFloorLayers.cpp): every ground layer from 0 up, then the raised layer.
    void BuildTileLayers(const DungeonMeshInput& input, GraphicsDevice* device);
    void BuildGroundLayer(int32_t tile, const DungeonMeshInput& input, GraphicsDevice* device);
    void BuildRaisedLayer(const DungeonMeshInput& input, GraphicsDevice* device);
    // The layers' walk over the patch's corner points: the cell pieces of ground layer `tile`, or of the
    // raised layer, into the two lists.
    void CollectLayer(const DungeonMeshInput& input, int32_t tile, bool raised,
                      std::vector<Vertex36>& vertices, std::vector<uint16_t>& indices) const;
    // One cell piece of cell (x, y) with atlas tile m and north-west corner p: all sixteen vertices, and the
    // triangles of the quadrants that belong to the layer. Nothing for a cell west or north of the maze.
    void AddGroundCell(const DungeonMeshInput& input, int32_t tile, int32_t x, int32_t y,
                       std::vector<Vertex36>& vertices, std::vector<uint16_t>& indices, int32_t m,
                       const Vec3& p) const;
    void AddRaisedCell(const DungeonMeshInput& input, int32_t x, int32_t y, std::vector<Vertex36>& vertices,
                       std::vector<uint16_t>& indices, int32_t m, const Vec3& p) const;
    void BuildWallBuffers(const DungeonMeshInput& input, GraphicsDevice* device);
    void BuildWater(const DungeonMeshInput& input, GraphicsDevice* device);
    void AddWaterCell(const DungeonMeshInput& input, const Vec3& corner, std::vector<Vertex36>& vertices,
                      std::vector<uint16_t>& indices) const;
    void ComputeBoxCorners();

    // Drawing (DungeonMeshDraw.cpp). The overlays and the water lock their buffer only when something
    // changed; a buffer that cannot be locked keeps what it showed.
    void UpdateFog(const DungeonMeshInput& input, GraphicsDevice* device, float dt);
    void UpdateMap(const DungeonMeshInput& input);
    void AnimateWater(GraphicsDevice* device, float phase);
    // Each draw is one indexed call, and nothing when its layer has no indices. The caller has set the world
    // transform and the projection.
    void DrawGround(uint32_t tile, GraphicsDevice* device, const Matrix& view) const;
    void DrawRaised(GraphicsDevice* device, const Matrix& view) const;
    void DrawWallSet(uint32_t wallSet, GraphicsDevice* device, const Matrix& view) const;
    void DrawFog(GraphicsDevice* device, const Matrix& view) const;
    // Rewrites the fog indices with the quads that darken anything first (fogShadedIndexCount), and the
    // opaque quads' indices when they changed.
    void SortFogQuads(const DungeonMeshInput& input, GraphicsDevice* device);
    void StoreOpaqueFogQuads(GraphicsDevice* device, const uint16_t* indices, uint32_t count,
                             const FogQuadSet& quads);
    // The opaque fog quads at the nearest depth, nothing else written.
    void DrawFogDepth(GraphicsDevice* device, const Matrix& view) const;
    // Whether the fog pass draws quad (x, y) of this patch's sheet opaque: every corner dark, among the
    // quads the fog indices hold.
    bool DrawsFogQuadOpaque(const DungeonMeshInput& input, uint32_t x, uint32_t y) const;
    void DrawMap(GraphicsDevice* device, const Matrix& view) const;
    void DrawWater(GraphicsDevice* device, const Matrix& view) const;

    RefManager* resources;
    Settings* settings;
    Vec3 origin;
    float tileWidth;
    float tileHeight;
    uint32_t groundTileCount;
    uint32_t wallSetCount;
    std::vector<uint32_t> groundVertexCounts;
    std::vector<uint32_t> groundIndexCounts;
    uint32_t wallVertexCount = 0;
    std::vector<uint32_t> wallIndexCounts;
    uint32_t fogColumns = 16;
    uint32_t fogRows = 16;
    uint32_t fogVertexCount = 0;
    uint32_t fogIndexCount = 0;
    uint32_t mapVertexCount = 0;
    uint32_t mapIndexCount = 0;
    uint32_t waterVertexCount = 0;
    uint32_t waterIndexCount = 0;
    uint32_t raisedVertexCount = 0;
    uint32_t raisedIndexCount = 0;
    int32_t firstCellX;
    int32_t firstCellY;

    DeviceHandle<IndexBuffer> fogIndices;
    DeviceHandle<VertexBuffer> fogVertices;
    DeviceHandle<IndexBuffer> waterIndices;
    DeviceHandle<VertexBuffer> waterVertices;
    std::vector<DeviceHandle<IndexBuffer>> groundIndices;
    std::vector<DeviceHandle<VertexBuffer>> groundVertices;
    std::vector<DeviceHandle<IndexBuffer>> wallIndices;
    DeviceHandle<VertexBuffer> wallVertices;
    DeviceHandle<IndexBuffer> mapIndices;
    DeviceHandle<VertexBuffer> mapVertices;
    DeviceHandle<IndexBuffer> raisedIndices;
    DeviceHandle<VertexBuffer> raisedVertices;

    // The visible wall geometry of the pieces: positions with a position per triangle corner, triangles of
    // corner slots, texture coordinates and normals each with their own index per corner.
    std::vector<Vec3> positions;
    std::vector<uint32_t> positionIndices;
    std::vector<PieceTriangle> triangles;
    std::vector<uint32_t> uvIndices;
    std::vector<Vec3> uvs;
    std::vector<Vec3> normals;
    std::vector<uint32_t> normalIndices;
    // The collision geometry of the pieces, in the same forms.
    std::vector<Vec3> collisionPositions;
    std::vector<uint32_t> collisionPositionIndices;
    std::vector<PieceTriangle> collisionTriangles;

    bool fogClear = false;
    bool fogOpaque = false;
    // While the layers build, the floor points of the cells they visit, so each layer takes them from the
    // first (MeshBuilding.h): the whole maze's while the mesh builds every patch; null otherwise.
    struct LayerFloor;
    LayerFloor* layerFloor = nullptr;
    // Unanimated water positions, one per water vertex.
    std::vector<Vec3> waterBase;
    Vec3 boxMax;
    Vec3 boxMin;
    Vec3 boxCorners[8];
    // Bounds of everything the patch draws (the box leaves out the upper ground layers and the water with
    // the waves' reach), and of its fog sheet: its lowest and highest point, and the furthest a point lies
    // sideways from its place on the grid.
    Vec3 drawnMin;
    Vec3 drawnMax;
    float fogLow = 0.0f;
    float fogHigh = 0.0f;
    float fogShift = 0.0f;
    // In this frame's visible patches; and of those, wholly under fog the fog pass draws opaque.
    bool inView = false;
    bool hiddenByFog = false;
    // [column][row]; alpha 255 is full darkness.
    std::array<std::array<int32_t, kFogPoints>, kFogPoints> fogAlpha;
    std::array<std::array<float, kFogPoints>, kFogPoints> fogLevel;
    // [column + 1][row + 1] of corner points -1..3.
    std::array<std::array<int32_t, kMapTiles>, kMapTiles> mapTiles{};
    // Once the fog has changed, the fog index buffer holds first the quads with some darkness at a corner,
    // this many indices of them; a quad clear at all four corners blends to nothing and is left undrawn.
    bool fogQuadsSorted = false;
    uint32_t fogShadedIndexCount = 0;
    FogQuadSet fogShadedQuads;
    // Of those, the quads dark at all four corners, in a buffer of their own made when the first one
    // appears: whatever lies under them on the screen the fog hides whole.
    DeviceHandle<IndexBuffer> fogOpaqueIndices;
    uint32_t fogOpaqueIndexCount = 0;
    FogQuadSet fogOpaqueQuads;

  private:
    void ClearPieces();
    // The vertices of the wall pieces with one index per corner: a position met again with another normal
    // or texture coordinate becomes a vertex of its own. Fills cornerVertices with each corner's vertex.
    std::vector<Vertex36> MergeWallCorners(std::vector<uint32_t>& cornerVertices) const;

    // The visible vertices the pieces so far make, and whether a piece was dropped for want of indices.
    size_t wallVertexTotal_ = 0;
    bool wallsFull_ = false;
};

class DungeonMesh
{
  public:
    // Stores its inputs, makes the patch tree and the empty patches and loads the materials. The tile sizes
    // are the level's, which stand in for a style's that cannot size a level.
    DungeonMesh(GraphicsDevice* device, RefManager* resources, Settings* settings, const LevelStyle& style,
                int32_t width, int32_t height, float tileWidth, float tileHeight);
    ~DungeonMesh();
    DungeonMesh(const DungeonMesh&) = delete;
    DungeonMesh& operator=(const DungeonMesh&) = delete;

    void CreatePatches();
    // Hands one wall piece to the patch that holds the position.
    void AddCellPiece(const DungeonMeshInput& input, int32_t wallSet, const Vec3& position,
                      const TileModel& model, const TileModel* collisionModel);
    // Every patch's collision triangles, columns first.
    void AddCollisionGeometry(CollisionMesh& mesh) const;
    // Builds every patch and files it in the tree.
    void BuildPatchGrid(const DungeonMeshInput& input, GraphicsDevice* device);

    int32_t PatchColumns() const { return static_cast<int32_t>(patches.size()); }
    int32_t PatchRows() const { return patches.empty() ? 0 : static_cast<int32_t>(patches[0].size()); }
    // Null outside the grid.
    MeshPatch* Patch(int32_t i, int32_t j) const;

    // Drawing (DungeonMeshDraw.cpp). Every pass leaves the device states it touched at the values the next
    // pass counts on; the map pass leaves the depth test and depth writes off for the map's own drawing to
    // put back.
    void Update(float dt);
    // Refills visiblePatches for the camera; without a camera the list stays as it was.
    void CollectVisiblePatches(const Camera* camera);
    // The patches of the node and, through the children whose boxes meet the camera's, those below it.
    void CollectPatches(const QuadtreeNode& node, const Camera& camera, bool test,
                        std::vector<MeshPatch*>& out) const;
    // fogFollows: this frame's fog pass comes after everything else drawn on the mesh's patches, so the
    // main pass first lays the fog's depth (LayFogDepth) and the main, projected and water passes leave out
    // the patches the fog will cover whole (MarkHiddenByFog).
    void Render(const DungeonMeshInput& input, GraphicsDevice* device, SceneLighting* lighting,
                const Matrix& view, const Camera* camera, bool fogFollows = false);
    void RenderProjected(GraphicsDevice* device, const Matrix& view, const Matrix& projectorView,
                         Material* first, Material* second, bool orthographic);
    void RenderDepth(GraphicsDevice* device, const Matrix& view);
    void RenderWater(GraphicsDevice* device, SceneLighting* lighting, const Matrix& view);
    void RenderFog(GraphicsDevice* device, const Matrix& view);
    void RenderMap(GraphicsDevice* device, const Matrix& view);
    // The opaque fog quads of the visible patches at the nearest depth, so that nothing drawn before the
    // fog pass is shaded where the fog will cover it whole; every state it touches is put back.
    void LayFogDepth(GraphicsDevice* device, const Matrix& view);
    // Marks the visible patches whose every pixel the fog pass will cover opaque (hiddenByFog): each
    // line of sight from the eye through the patch's drawn bounds meets the fog sheet within quads of
    // visible patches that are dark at all four corners (or off the picture). With fogFollows false, or
    // without a camera, none is marked.
    void MarkHiddenByFog(const DungeonMeshInput& input, const Matrix& view, const Camera* camera,
                         bool fogFollows);
    // Whether the quads of the whole sheet from (x0, y0) to (x1, y1), both included, in sub-cells, are all
    // drawn opaque this frame or lie off the camera's picture.
    bool FogCoversQuads(const DungeonMeshInput& input, const Camera& camera, int32_t x0, int32_t y0,
                        int32_t x1, int32_t y1);
    // Whether a patch's fog sheet lies wholly outside the camera's frustum.
    bool SheetOutOfView(const MeshPatch& patch, const Camera& camera) const;
    // SheetOutOfView of each patch (by i * rows + j) for this frame's camera, asked once a frame and patch
    // however many of its quads the lines of sight cross: -1 not asked yet, else the answer.
    std::vector<int8_t> sheetOutOfView;
    // Every patch's fog jumps to its target and every map tile is recomputed.
    void RefreshOverlays(const DungeonMeshInput& input, GraphicsDevice* device);

    RefManager* resources;
    Settings* settings;
    const LevelStyle& style;
    int32_t width;
    int32_t height;
    float tileWidth;
    float tileHeight;
    float frameTime = 0.0f;
    // Radians, 0..2 pi.
    float wavePhase = 0.0f;
    // Its items are patch numbers: column x rows + row.
    std::unique_ptr<Quadtree> patchTree;
    // [column][row].
    std::vector<std::vector<std::unique_ptr<MeshPatch>>> patches;
    std::vector<MeshPatch*> visiblePatches;
    ResourceId fogMaterial = 0;
    ResourceId mapMaterial = 0;
    // 0 when the style has no water.
    ResourceId waterMaterial = 0;
    DeviceMaterial lightMaterial;
    // Clip-space x and y to the texels of a 256-texel texture.
    Matrix clipToTexture;
    // The fog sheets' lowest and highest point, and the furthest a point lies sideways from its grid place.
    float fogLowest = 0.0f;
    float fogHighest = 0.0f;
    float fogShift = 0.0f;
};
