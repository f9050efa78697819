#pragma once

// The collision world of one level, town or dungeon: one triangle mesh with every solid surface,
// a quadtree over the triangles' boxes and the queries movement, sight, placement and the blocked
// grid ask of it. Every triangle carries a surface id that the queries hand back: 1005 walkable
// maze floor, 1000 other maze ground and props, the wall set for dungeon wall pieces, and the
// town model's own ids.
//
// Contract:
// - The level owns the object. A dungeon calls Build, then adds its wall pieces to `mesh`; a town
//   calls CreateMesh and adds its collision model with AddMesh. Either way BuildTree runs after
//   the last triangle is in and before any query; set-up may add more and run it again.
// - Triangles are one-sided: a segment hits a triangle only when it crosses from the side the
//   normal faces. The maze ground faces up.
// - No hit: a query returns false and leaves its outputs as they were. Without a mesh or a tree
//   nothing is ever hit.
// - GatherCandidates fills `candidates` for the two candidate tests that follow it; Raycast keeps
//   its triangles apart in `queryResults`, so a ray between a gather and its tests changes
//   nothing. Both lists are reused, so a query allocates nothing once they have grown.

#include "engine/mesh/CollisionMesh.h"
#include "engine/scene/CollisionTree.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

class Maze;

class LevelCollision
{
  public:
    static constexpr uint32_t kFloorSurface = 1005;
    static constexpr uint32_t kGroundSurface = 1000;
    // The smallest quadtree node side.
    static constexpr float kTreeNodeSize = 1.0f;

    LevelCollision() = default;
    LevelCollision(const LevelCollision&) = delete;
    LevelCollision& operator=(const LevelCollision&) = delete;

    // An empty mesh, for a world that is only what AddMesh brings (the town).
    void CreateMesh();
    // Stores the two sizes, makes the mesh and lays the maze ground into it; the ground's box is
    // what the tree is built over.
    void Build(const Maze& maze, float tileWidth, float tileHeight);
    // Appends the mesh's triangles through the matrix with the surface id, or each with its own
    // id when the id is -1. Makes the mesh when there is none yet.
    void AddMesh(const CollisionMesh& source, const Matrix& matrix, int32_t surfaceId);
    // Bounds and normals of the mesh, then a new tree over every triangle.
    void BuildTree();
    // After triangles were only appended since the last BuildTree: their bounds and normals, inserted into
    // the tree in order, which leaves the tree BuildTree would make. A tree over the mesh's own box (the
    // new triangles may widen it), or none, is built anew.
    void ExtendTree();

    void GatherCandidates(const Vec3& minimum, const Vec3& maximum);
    bool SegmentTestCandidates(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal,
                               uint32_t& surfaceId, Vec3& colour) const;
    // The same test over a list the caller picked from the candidates (in their order, so ties go the same
    // way).
    bool SegmentTestTriangles(const std::vector<uint32_t>& triangles, const Vec3& start, const Vec3& end,
                              Vec3& point, Vec3& normal, uint32_t& surfaceId, Vec3& colour) const;
    // centre is where the sphere is at contact: the contact point plus radius times the normal.
    bool SweepSphereCandidates(const Vec3& start, const Vec3& end, float radius, Vec3& centre, Vec3& contact,
                               Vec3& normal, uint32_t& surfaceId, Vec3& colour) const;
    bool Raycast(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal, uint32_t& surfaceId,
                 Vec3& colour);

    std::unique_ptr<CollisionMesh> mesh;
    std::unique_ptr<Quadtree> tree;
    std::vector<uint32_t> candidates;
    std::vector<uint32_t> queryResults;
    // Rays tested since the world was made; the benchmarks read it.
    uint64_t raysCast = 0;
    Vec3 boundsMin;
    Vec3 boundsMax;
    float tileWidth = 0.0f;
    float tileHeight = 0.0f;

  private:
    void BuildFromMaze(const Maze& maze);

    void InsertTriangles(size_t first);

    // Set by the maze build; a world without one takes its tree's bounds from the mesh.
    bool boundsFromMaze_ = false;
    // How many triangles the tree holds.
    size_t treeTriangles_ = 0;
};
