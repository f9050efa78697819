#pragma once

// One wall piece of a level style, read from a tile model file (the static mesh's ".mdl"
// bytes): the geometry as plain corner lists (positions, texture coordinates, normals and
// colours, each indexed per triangle corner), the triangles with their material slots, the
// materials, a collision mesh of the collideable triangles, and the file's lights, markers
// and paths. Nothing is uploaded to the device; the dungeon mesh copies the lists.
//
// Contract:
// - The model holds one cache reference per material slot it filled and gives them back
//   when it is destroyed or loaded again.
// - A file that cannot be opened, or that breaks the layout anywhere (a count larger than
//   the bytes left, an index outside its table, a path record without a line), leaves the
//   model empty: no geometry, no collision mesh, no materials, no records. A broken file is
//   written to stderr once; a missing one is not.

#include "engine/static/StaticMesh.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CollisionMesh;
class GraphicsDevice;
class Marker;
class Material;
class Path;
class RefManager;
class SceneLight;

class TileModel
{
  public:
    explicit TileModel(RefManager* resources);
    ~TileModel();
    TileModel(const TileModel&) = delete;
    TileModel& operator=(const TileModel&) = delete;

    // An empty texture folder takes the model file's own folder. Without loadMaterials (or
    // without a cache) no material is asked for.
    void Load(GraphicsDevice* device, const std::string& fileName, const std::string& textureFolder,
              bool ignoreOffsets, bool loadMaterials);

    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<std::unique_ptr<Path>> paths;
    std::vector<std::unique_ptr<SceneLight>> lights;
    std::vector<bool> materialUsed;
    std::vector<Material*> materials;
    std::vector<Vec3> positions;
    std::vector<int32_t> cornerVertices;
    // Corner numbers (into the corner lists) and the material slot of each triangle.
    std::vector<StaticTriangle> triangles;
    std::vector<int32_t> cornerUVs;
    std::vector<Vec3> uvs; // (u, -v, 0)
    std::vector<Vec3> normals;
    std::vector<int32_t> cornerNormals;
    std::vector<Vec3> cornerColours;
    RefManager* resources;
    Vec3 boundsMax;
    Vec3 boundsMin;
    int32_t materialCount = 0;
    int32_t triangleCount = 0;
    int32_t groupCount = 0;
    bool materialsLoaded = false;
    std::vector<std::string> materialNames;
    std::unique_ptr<CollisionMesh> collision;

  private:
    void Clear();
};
