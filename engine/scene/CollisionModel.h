#pragma once

// The collision world of a hand-built area, read from a collision file (".col"): the
// triangles characters walk on, with per-vertex colours and per-triangle surface numbers,
// an octree or a quadtree over them, and the file's lights, markers and paths.
//
// Contract: the model owns everything it holds. Load runs once. A file that is missing,
// or that any check rejects (a count the bytes left cannot hold, a point or corner index
// outside its block, a negative count, a file that ends early), leaves the model with an
// empty collision mesh and nothing else: no trees, lights, markers or paths, counts 0.
// The mesh is never null after Load, so callers may add it to the level's collision as is.

#include "engine/mesh/CollisionMesh.h"
#include "engine/render/SceneLight.h"
#include "engine/scene/CollisionTree.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Path.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CollisionModel
{
  public:
    CollisionModel() = default;
    CollisionModel(const CollisionModel&) = delete;
    CollisionModel& operator=(const CollisionModel&) = delete;

    // useQuadtree false builds the octree, true the quadtree.
    void Load(const std::string& path, bool useQuadtree);
    bool IsLoaded() const { return loaded_; }

    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<std::unique_ptr<Path>> paths;
    std::vector<std::unique_ptr<SceneLight>> lights;
    std::unique_ptr<Octree> octree;
    std::unique_ptr<Quadtree> quadtree;
    Vec3 boundsMaximum;
    Vec3 boundsMinimum;
    std::uint32_t surfaceNameCount = 0;
    std::uint32_t triangleCount = 0;
    std::uint32_t groupCount = 0;
    std::uint32_t firstColourPacked = 0;
    std::uint32_t secondColourPacked = 0;
    Vec3 secondColour;
    std::vector<std::string> surfaceNames;
    std::unique_ptr<CollisionMesh> mesh;

  private:
    void Clear();

    bool loaded_ = false;
};
