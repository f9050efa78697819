/*
 * Turns a maze's floor, and any meshes added to it, into one triangle mesh, and finds hits in it
 * through a quadtree of triangle indices. Build or CreateMesh starts the mesh, AddMesh appends to
 * it, and BuildTree or ExtendTree must follow before queries can see the new triangles. A query
 * first narrows the triangles by box, then tests those that remain exactly. Maze ground fixes the
 * tree's bounds, which is what allows the tree to be extended rather than rebuilt.
 */
#include "world/dungeon/LevelCollision.h"

#include "app/Geometry.h"
#include "world/maze/Maze.h"
#include "world/maze/MazeSampling.h"

#include <cstddef>

namespace
{
// The values index the lowered, heights and surfaces arrays in BuildFromMaze, so their order must
// match the order in which lowered is filled.
enum Quadrant
{
    kNw,
    kNe,
    kSw,
    kSe,
};

// The sixteen vertices of a cell, four per quadrant: offsets from the cell's north-west corner in
// cell widths (z grows north, so south is negative) and the quadrant whose height each takes.
struct CellCorner
{
    float dx, dz;
    Quadrant quadrant;
};
// Points on the middle lines are repeated for each quadrant they touch, since quadrants can lie at
// different heights: entries 5, 6, 9 and 10 are all the cell's centre. The triangle table refers
// to entries by position, so the two tables must change together.
constexpr CellCorner kCellCorners[16] = {
    {0.0f, 0.0f, kNw},  {0.5f, 0.0f, kNw},  {0.5f, 0.0f, kNe},  {1.0f, 0.0f, kNe},
    {0.0f, -0.5f, kNw}, {0.5f, -0.5f, kNw}, {0.5f, -0.5f, kNe}, {1.0f, -0.5f, kNe},
    {0.0f, -0.5f, kSw}, {0.5f, -0.5f, kSw}, {0.5f, -0.5f, kSe}, {1.0f, -0.5f, kSe},
    {0.0f, -1.0f, kSw}, {0.5f, -1.0f, kSw}, {0.5f, -1.0f, kSe}, {1.0f, -1.0f, kSe},
};

// Two triangles per quadrant, counter-clockwise seen from above, so the ground faces up.
struct CellTriangle
{
    // Indices count from the cell's first vertex; the build adds the cell's base to them.
    uint32_t a, b, c;
    Quadrant quadrant;
};
// Each triangle stays within one quadrant, so where two quadrants differ in height the ground
// leaves an upright gap that these triangles do not close.
constexpr CellTriangle kCellTriangles[8] = {
    {4, 5, 0, kNw},  {5, 1, 0, kNw},   {6, 3, 2, kNe},    {6, 7, 3, kNe},
    {12, 9, 8, kSw}, {13, 9, 12, kSw}, {14, 15, 10, kSe}, {15, 11, 10, kSe},
};

// A corner drops one level unless it is open or the solid rock of that corner.
bool Lowered(WallPieceKind shape, WallPieceKind ownSolid)
{
    return shape != WallPieceKind::Open && shape != ownSolid;
}

// The end may lie on either side of the start on each axis. Running from x = 5 to x = 2 with a
// growth of 1 gives 1 to 6.
void SegmentBox(const Vec3& start, const Vec3& end, float grow, Vec3& minimum, Vec3& maximum)
{
    minimum = start;
    maximum = start;
    GrowBox(minimum, maximum, end);
    minimum -= Vec3{grow, grow, grow};
    maximum += Vec3{grow, grow, grow};
}
} // namespace

// Zeroing the count makes ExtendTree build anew instead of adding to a tree that indexes the
// previous mesh.
void LevelCollision::CreateMesh()
{
    mesh = std::make_unique<CollisionMesh>();
    treeTriangles_ = 0;
}

// The sizes must be stored before the maze is laid, which reads them. Clearing the flag makes the
// first new vertex start the bounds afresh.
void LevelCollision::Build(const Maze& maze, float width, float height)
{
    tileWidth = width;
    tileHeight = height;
    boundsFromMaze_ = false;
    CreateMesh();
    BuildFromMaze(maze);
}

void LevelCollision::BuildFromMaze(const Maze& maze)
{
    const float t = tileWidth;
    const float h = tileHeight;
    for (int32_t y = 0; y < maze.height; ++y)
    {
        for (int32_t x = 0; x < maze.width; ++x)
        {
            const float level = static_cast<float>(maze.GetLevel(x, y)) * h;
            const bool lowered[4] = {
                Lowered(maze.CornerShapeNW(x, y), WallPieceKind::NwSolid),
                Lowered(maze.CornerShapeNE(x, y), WallPieceKind::NeSolid),
                Lowered(maze.CornerShapeSW(x, y), WallPieceKind::SwSolid),
                Lowered(maze.CornerShapeSE(x, y), WallPieceKind::SeSolid),
            };
            float heights[4];
            uint32_t surfaces[4];
            for (int q = 0; q < 4; ++q)
            {
                // With a step of 4, a lowered corner at level 1 lands on 0 and is walkable floor,
                // while one at level 0 would land on -4 and is set to -1.
                float quadrantHeight = lowered[q] ? level - h : level;
                // Whatever the step height, a pit floor sits just below the walkable floor.
                if (quadrantHeight < 0.0f)
                    quadrantHeight = -1.0f;
                heights[q] = quadrantHeight;
                // The exact comparison holds because level 0 gives 0 and level 1 less one step
                // cancels completely. The id depends on this flat height, before the floor sample
                // is added.
                surfaces[q] = quadrantHeight == 0.0f ? kFloorSurface : kGroundSurface;
            }

            const float cx = static_cast<float>(x) * t;
            // Maze rows run south while z grows north, hence the minus: with tiles of 4, cell (2,
            // 3) has its north-west corner at x = 8, z = -12.
            const float cz = -static_cast<float>(y) * t;
            // Taken before the cell's vertices go in, so the triangle table's 0 to 15 point at
            // this cell's own sixteen.
            const auto base = static_cast<uint32_t>(mesh->GetVertexCount());
            // The sixteen corners stand on nine points (west, middle, east by north, middle, south), each
            // sampled once.
            FloorSample samples[3][3];
            bool sampled[3][3] = {};
            for (const CellCorner& corner : kCellCorners)
            {
                const Vec3 p{cx + corner.dx * t, 0.0f, cz + corner.dz * t};
                // Offsets of 0, 0.5 and 1 become 0, 1 and 2; halves are exact in floating point,
                // so the cast cannot fall one short.
                const auto across = static_cast<size_t>(corner.dx * 2.0f);
                const auto down = static_cast<size_t>(-corner.dz * 2.0f);
                FloorSample& floor = samples[across][down];
                if (!sampled[across][down])
                {
                    floor = SampleFloor(maze, t, p.x, p.z);
                    sampled[across][down] = true;
                }
                // The sample moves the point sideways as well as up. Vertices at the same point
                // share one sample, so neighbouring quadrants of equal height meet without a
                // crack.
                const Vec3 vertex{p.x + floor.offsetX, floor.height + heights[corner.quadrant],
                                  p.z + floor.offsetZ};
                // The first vertex seeds the box; growing from the old values would keep an
                // earlier maze's extent or pull in the origin.
                if (!boundsFromMaze_)
                {
                    boundsMin = boundsMax = vertex;
                    boundsFromMaze_ = true;
                }
                GrowBox(boundsMin, boundsMax, vertex);
                mesh->SetVertex(vertex, -1);
            }
            for (const CellTriangle& triangle : kCellTriangles)
                mesh->AddTriangle(base + triangle.a, base + triangle.b, base + triangle.c,
                                  surfaces[triangle.quadrant], -1);
        }
    }
}

// Neither the stored bounds nor the tree change here, so box queries miss these triangles until
// the tree is built or extended.
void LevelCollision::AddMesh(const CollisionMesh& source, const Matrix& matrix, int32_t surfaceId)
{
    if (!mesh)
        CreateMesh();
    mesh->AppendTransformed(source, matrix, surfaceId);
}

// The old tree goes first, so a world without a mesh ends up with none rather than a stale one.
// Triangle boxes must be computed before the insertion, which reads them.
void LevelCollision::BuildTree()
{
    tree.reset();
    treeTriangles_ = 0;
    if (!mesh)
        return;
    mesh->ComputeBounds();
    mesh->ComputeNormals();
    if (!boundsFromMaze_)
    {
        boundsMin = mesh->GetBoxMin();
        boundsMax = mesh->GetBoxMax();
    }
    tree = std::make_unique<Quadtree>(boundsMin, boundsMax, kTreeNodeSize);
    InsertTriangles(0);
}

// Extending is possible only when the bounds came from the maze and the tree's count still fits
// the mesh. With 800 triangles held and 812 in the mesh, only 800 to 811 are inserted; with equal
// counts nothing is.
void LevelCollision::ExtendTree()
{
    if (!tree || !mesh || !boundsFromMaze_ || treeTriangles_ == 0 ||
        treeTriangles_ > mesh->GetTriangleCount())
    {
        BuildTree();
        return;
    }
    mesh->ExtendBoundsAndNormals();
    InsertTriangles(treeTriangles_);
}

// Needs both tree and mesh, with the triangle boxes up to date. The count is stored last as the
// starting point for the next extension.
void LevelCollision::InsertTriangles(size_t first)
{
    QuadtreeNode& root = *tree->Root();
    const size_t count = mesh->GetTriangleCount();
    for (size_t i = first; i < count; ++i)
        root.Insert(static_cast<uint32_t>(i), mesh->GetTriangleBoxMin(i), mesh->GetTriangleBoxMax(i),
                    tree->MinimumSize());
    treeTriangles_ = count;
}

// The list is cleared even when there is no tree, so later tests cannot hit leftovers. The box
// must cover the whole movement, including a sphere's radius, because the candidate tests look at
// nothing else.
void LevelCollision::GatherCandidates(const Vec3& minimum, const Vec3& maximum)
{
    candidates.clear();
    if (tree)
        tree->Root()->Query(minimum, maximum, true, candidates);
}

bool LevelCollision::SegmentTestCandidates(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal,
                                           uint32_t& surfaceId, Vec3& colour) const
{
    return SegmentTestTriangles(candidates, start, end, point, normal, surfaceId, colour);
}

// Needs the mesh but not the tree, since the caller brings the list. The best distance starts at
// no hit on each call, so results do not carry over from one list to another.
bool LevelCollision::SegmentTestTriangles(const std::vector<uint32_t>& triangles, const Vec3& start,
                                          const Vec3& end, Vec3& point, Vec3& normal, uint32_t& surfaceId,
                                          Vec3& colour) const
{
    if (!mesh)
        return false;
    Vec3 minimum;
    Vec3 maximum;
    SegmentBox(start, end, 0.0f, minimum, maximum);
    float best = CollisionMesh::kNoHit;
    return mesh->RaycastTriangles(triangles, start, end, minimum, maximum, point, normal, surfaceId, colour,
                                  best);
}

bool LevelCollision::SweepSphereCandidates(const Vec3& start, const Vec3& end, float radius, Vec3& centre,
                                           Vec3& contact, Vec3& normal, uint32_t& surfaceId,
                                           Vec3& colour) const
{
    if (!mesh)
        return false;
    Vec3 minimum;
    Vec3 maximum;
    // The box grows by the radius because a sphere can touch triangles beside its path that the
    // centre line never reaches.
    SegmentBox(start, end, radius, minimum, maximum);
    float best = CollisionMesh::kNoHit;
    return mesh->SweepSphereTriangles(candidates, start, end, minimum, maximum, radius, centre, contact,
                                      normal, surfaceId, colour, best);
}

bool LevelCollision::Raycast(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal,
                             uint32_t& surfaceId, Vec3& colour)
{
    // Counted before the early return, so a ray cast into an empty world counts too.
    ++raysCast;
    queryResults.clear();
    if (!mesh || !tree)
        return false;
    Vec3 minimum;
    Vec3 maximum;
    SegmentBox(start, end, 0.0f, minimum, maximum);
    tree->Root()->Query(minimum, maximum, true, queryResults);
    float best = CollisionMesh::kNoHit;
    return mesh->RaycastTriangles(queryResults, start, end, minimum, maximum, point, normal, surfaceId,
                                  colour, best);
}
