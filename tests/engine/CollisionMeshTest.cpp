/*
 * Checks ray and sphere queries, editing, welding and appending on small meshes built by hand.
 * Cast and Sweep build the query's box, fill the outputs with marker values and return everything
 * in one struct, so a test can tell an untouched output from a written one. Queries depend on
 * bounds and normals computed beforehand: the builders finish with both, and tests that change the
 * geometry compute them again unless they are checking what happens without that. The best
 * distance goes in and comes out, which lets one search run across several meshes.
 */
#include "engine/mesh/CollisionMesh.h"

#include "app/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float kNear = 1e-5f;

void ExpectVec(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kNear);
    EXPECT_NEAR(actual.y, expected.y, kNear);
    EXPECT_NEAR(actual.z, expected.z, kNear);
}

// Appends a triangle whose front faces outward, whatever order the corners came in.
void AddFacing(CollisionMesh& mesh, uint32_t a, uint32_t b, uint32_t c, const Vec3& outward,
               uint32_t surface = 1)
{
    // For the floor corners (0,0,0), (4,0,0), (0,0,4) the cross product is (0, 16, 0), which
    // agrees with up, so the order stays. Swapping two corners flips its sign. The queries are
    // one-sided, so a triangle wound the wrong way would be missed.
    const Vec3 pa = mesh.GetVertex(a), pb = mesh.GetVertex(b), pc = mesh.GetVertex(c);
    if (Vec3Dot(Vec3Cross(pc - pb, pb - pa), outward) < 0.0f)
        std::swap(b, c);
    mesh.AddTriangle(a, b, c, surface, -1);
}

// The cube from (-1, -1, -1) to (1, 1, 1); with splitFaces each face has its own four
// vertices (24 in all), else the 8 corners are shared.
CollisionMesh MakeCube(bool splitFaces)
{
    CollisionMesh mesh;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    uint32_t next = 0;
    // Returns the index of a corner, adding the vertex if needed. Exact comparison is enough for
    // sharing, because the coordinates are sums of whole numbers. Index -1 appends, and next
    // matches the new vertex's index because the mesh starts empty and grows only here.
    const auto corner = [&](const Vec3& p) -> uint32_t
    {
        if (!splitFaces)
        {
            for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
                if (mesh.GetVertex(i) == p)
                    return i;
        }
        mesh.SetVertex(p, -1);
        return next++;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (const float sign : {1.0f, -1.0f})
        {
            const Vec3 n = axes[axis] * sign;
            // The two other axes span the face. They do not turn round with the sign, so opposite
            // faces come out with opposite winding, which AddFacing then corrects.
            const Vec3 u = axes[(axis + 1) % 3];
            const Vec3 v = axes[(axis + 2) % 3];
            const uint32_t q0 = corner(n - u - v), q1 = corner(n + u - v), q2 = corner(n + u + v),
                           q3 = corner(n - u + v);
            // Both triangles share the diagonal from q0 to q2; six faces give 12 triangles.
            AddFacing(mesh, q0, q1, q2, n);
            AddFacing(mesh, q0, q2, q3, n);
        }
    mesh.ComputeBounds();
    mesh.ComputeNormals();
    return mesh;
}

struct Segment
{
    Vec3 start, end, boxMin, boxMax;
};

// The box must enclose the whole swept sphere, not just the path of its centre. From (1, 3, 1) to
// (1, 0.5, 1) with radius 1 it runs from (0, -0.5, 0) to (2, 4, 2).
Segment MakeSegment(const Vec3& start, const Vec3& end, float radius = 0.0f)
{
    Segment s{start, end, start, start};
    GrowBox(s.boxMin, s.boxMax, end);
    s.boxMin -= Vec3{radius, radius, radius};
    s.boxMax += Vec3{radius, radius, radius};
    return s;
}

struct RayResult
{
    bool hit = false;
    // These markers are values that no query here should produce, so finding them afterwards
    // proves that nothing was written.
    Vec3 point{-7, -7, -7}, normal{-7, -7, -7}, colour{-7, -7, -7};
    uint32_t surface = 77;
    float best = CollisionMesh::kNoHit;
};

RayResult Cast(const CollisionMesh& mesh, const Vec3& start, const Vec3& end,
               float best = CollisionMesh::kNoHit)
{
    const Segment s = MakeSegment(start, end);
    RayResult r;
    r.best = best;
    r.hit =
        mesh.RaycastFull(s.start, s.end, s.boxMin, s.boxMax, r.point, r.normal, r.surface, r.colour, r.best);
    return r;
}

struct SweepResult
{
    bool hit = false;
    Vec3 centre{-7, -7, -7}, contact{-7, -7, -7}, normal{-7, -7, -7}, colour;
    uint32_t surface = 77;
    float best = CollisionMesh::kNoHit;
};

SweepResult Sweep(const CollisionMesh& mesh, const Vec3& start, const Vec3& end, float radius)
{
    const Segment s = MakeSegment(start, end, radius);
    SweepResult r;
    r.hit = mesh.SweepSphereFull(s.start, s.end, s.boxMin, s.boxMax, radius, r.centre, r.contact, r.normal,
                                 r.surface, r.colour, r.best);
    return r;
}

// One floor triangle in y = 0 facing up, corners (0,0,0), (4,0,0), (0,0,4).
CollisionMesh MakeFloor()
{
    CollisionMesh mesh;
    mesh.SetVertex({0, 0, 0}, -1);
    mesh.SetVertex({4, 0, 0}, -1);
    mesh.SetVertex({0, 0, 4}, -1);
    // Surface 5 differs from the default of 1, so a hit on this triangle can be told from others.
    AddFacing(mesh, 0, 1, 2, {0, 1, 0}, 5);
    mesh.ComputeBounds();
    mesh.ComputeNormals();
    return mesh;
}
} // namespace

TEST(CollisionMeshTest, RayFromAboveHitsCubeTopAndReversedSegmentMisses)
{
    const CollisionMesh cube = MakeCube(false);
    ASSERT_EQ(cube.GetTriangleCount(), 12u);

    // The top face is split along x = z. With x = 0.25 and z = 0.5 the ray stays off that line and
    // crosses one triangle.
    const RayResult down = Cast(cube, {0.25f, 5, 0.5f}, {0.25f, 0, 0.5f});
    ASSERT_TRUE(down.hit);
    ExpectVec(down.point, {0.25f, 1, 0.5f});
    ExpectVec(down.normal, {0, 1, 0});
    // The distance is in world units from the start, 5 down to 1, and not a fraction of the
    // segment.
    EXPECT_FLOAT_EQ(down.best, 4.0f);
    EXPECT_EQ(down.surface, 1u);
    ExpectVec(down.colour, {1, 1, 1}); // no vertex colours

    // From inside the cube out through the top: the query is one-sided.
    const RayResult up = Cast(cube, {0.25f, 0, 0.5f}, {0.25f, 5, 0.5f});
    EXPECT_FALSE(up.hit);
    ExpectVec(up.point, {-7, -7, -7});
    EXPECT_EQ(up.surface, 77u);

    // Right through: the near face is the one reported.
    const RayResult through = Cast(cube, {-5, 0.5f, 0.25f}, {5, 0.5f, 0.25f});
    ASSERT_TRUE(through.hit);
    ExpectVec(through.point, {-1, 0.5f, 0.25f});
    ExpectVec(through.normal, {-1, 0, 0});
}

TEST(CollisionMeshTest, SegmentEndingOnPlaneHitsAndSegmentInPlaneMisses)
{
    const CollisionMesh floor = MakeFloor();
    // The end point belongs to the segment, so reaching the plane exactly at the end is a hit.
    const RayResult onPlane = Cast(floor, {1, 2, 1}, {1, 0, 1});
    ASSERT_TRUE(onPlane.hit);
    ExpectVec(onPlane.point, {1, 0, 1});
    EXPECT_EQ(onPlane.surface, 5u);
    EXPECT_FALSE(Cast(floor, {0.5f, 0, 0.5f}, {2, 0, 1}).hit);
}

TEST(CollisionMeshTest, CallersBestDistanceIsHonoured)
{
    const CollisionMesh floor = MakeFloor();
    // A best distance of 5 passed in: the hit at 7 is ignored, outputs stay, result true.
    const RayResult farther = Cast(floor, {1, 7, 1}, {1, -1, 1}, 5.0f);
    // True does not mean that the outputs were written. A caller passing in its own best distance
    // has to compare it afterwards to learn whether this mesh was nearer.
    EXPECT_TRUE(farther.hit);
    EXPECT_FLOAT_EQ(farther.best, 5.0f);
    ExpectVec(farther.point, {-7, -7, -7});

    // One best distance carried through two meshes: the nearer hit stays.
    CollisionMesh high = MakeFloor();
    // The upper floor comes second in the list, so finding it first shows that distance decides
    // and not list order. The last argument gives the copied triangle surface 9.
    high.AppendTransformed(MakeFloor(), MatrixTranslation(0, 3, 0), 9);
    high.ComputeBounds();
    high.ComputeNormals();
    const Segment s = MakeSegment({1, 7, 1}, {1, -1, 1});
    Vec3 point, normal, colour;
    uint32_t surface = 0;
    float best = CollisionMesh::kNoHit;
    ASSERT_TRUE(high.RaycastFull(s.start, s.end, s.boxMin, s.boxMax, point, normal, surface, colour, best));
    EXPECT_FLOAT_EQ(best, 4.0f);
    EXPECT_EQ(surface, 9u);
    // The lower floor is 7 away and cannot beat the 4 already found, so the surface and point of
    // the first mesh remain in the shared variables.
    ASSERT_TRUE(floor.RaycastFull(s.start, s.end, s.boxMin, s.boxMax, point, normal, surface, colour, best));
    EXPECT_FLOAT_EQ(best, 4.0f);
    EXPECT_EQ(surface, 9u);
    ExpectVec(point, {1, 3, 1});

    // Equal distances: the earlier triangle of the list wins.
    CollisionMesh twins = MakeFloor();
    // Both triangles cover the same area at the same distance; a later one replaces a hit only if
    // it is strictly nearer.
    AddFacing(twins, 0, 1, 2, {0, 1, 0}, 6);
    twins.ComputeBounds();
    twins.ComputeNormals();
    EXPECT_EQ(Cast(twins, {1, 2, 1}, {1, -1, 1}).surface, 5u);
}

TEST(CollisionMeshTest, VertexColoursAreAveragedAndMissingOnesGiveWhite)
{
    CollisionMesh floor = MakeFloor();
    floor.SetVertexColor({0.3f, 0, 0}, -1);
    floor.SetVertexColor({0, 0.6f, 0}, -1);
    // Only two of three corners have colours: white, and nothing read past the list.
    ExpectVec(Cast(floor, {1, 2, 1}, {1, -1, 1}).colour, {1, 1, 1});
    floor.SetVertexColor({0, 0, 0.9f}, -1);
    // This is the plain average of the three corners. Weighting by the hit position would give
    // (0.15, 0.15, 0.225) at x = 1, z = 1, so the colour is constant over a triangle.
    ExpectVec(Cast(floor, {1, 2, 1}, {1, -1, 1}).colour, {0.1f, 0.2f, 0.3f});
}

TEST(CollisionMeshTest, AppendedColoursStayWithTheirVertices)
{
    // A floor without colours, then a coloured floor 3 higher: the colours belong to the upper
    // floor's corners, and the lower floor stays white.
    CollisionMesh coloured = MakeFloor();
    for (int i = 0; i < 3; ++i)
        coloured.SetVertexColor({0.3f, 0.6f, 0.9f}, -1);
    CollisionMesh world = MakeFloor();
    world.AppendTransformed(coloured, MatrixTranslation(0, 3, 0), -1);
    world.ComputeBounds();
    world.ComputeNormals();
    // The three uncoloured vertices get entries as well. Without that filling, the appended
    // colours would sit at indices 0 to 2 and tint the lower floor.
    EXPECT_EQ(world.GetVertexColorCount(), 6u);
    ExpectVec(Cast(world, {1, 5, 1}, {1, -1, 1}).colour, {0.3f, 0.6f, 0.9f});
    ExpectVec(Cast(world, {1, 2, 1}, {1, -1, 1}).colour, {1, 1, 1});
}

TEST(CollisionMeshTest, SphereDroppedOntoFloorStopsOneRadiusAbove)
{
    struct Case
    {
        const char* name;
        CollisionMesh mesh;
        Vec3 start, end, contact;
        float radius;
        Vec3 normal;
    };
    // In each case the sphere overlaps the surface at the end of its path while its centre is
    // still in front. For the floor the end height is 0.5, less than the radius of 1, and the
    // answer moves the centre up to 1.
    const Case cases[] = {
        {"floor triangle", MakeFloor(), {1, 3, 1}, {1, 0.5f, 1}, {1, 0, 1}, 1.0f, {0, 1, 0}},
        {"cube top", MakeCube(false), {0.3f, 4, 0.1f}, {0.3f, 1.5f, 0.1f}, {0.3f, 1, 0.1f}, 1.0f, {0, 1, 0}},
        {"cube side", MakeCube(false), {5, 0.2f, 0.4f}, {1.2f, 0.2f, 0.4f}, {1, 0.2f, 0.4f}, 0.5f, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SweepResult r = Sweep(c.mesh, c.start, c.end, c.radius);
        ASSERT_TRUE(r.hit);
        ExpectVec(r.contact, c.contact);
        ExpectVec(r.centre, c.contact + c.normal * c.radius);
        ExpectVec(r.normal, c.normal);
        // The best distance runs from the starting centre to the contact point, not along the
        // sphere's travel: 3 for the floor, although the centre moves down by only 2.
        EXPECT_NEAR(r.best, Vec3Length(c.contact - c.start), kNear);
    }
}

TEST(CollisionMeshTest, SphereSlidingPastEdgeGetsEdgeNormal)
{
    const CollisionMesh floor = MakeFloor();
    // The sphere comes down beside the edge z = 0 and ends 0.5 above and 0.6 outside it.
    const SweepResult r = Sweep(floor, {2, 3, -0.6f}, {2, 0.5f, -0.6f}, 1.0f);
    ASSERT_TRUE(r.hit);
    const float length = std::sqrt(0.61f);
    // The normal points from the edge to where the sweep ends, an offset of (0, 0.5, -0.6) and
    // 0.78 long. It is not taken from the first touch, where it would be (0, 0.8, -0.6).
    const Vec3 normal{0, 0.5f / length, -0.6f / length};
    ExpectVec(r.contact, {2, 0, 0});
    ExpectVec(r.normal, normal);
    ExpectVec(r.centre, Vec3{2, 0, 0} + normal);
    // From the start (2, 3, -0.6) to the contact (2, 0, 0) is the root of 9 + 0.36.
    EXPECT_NEAR(r.best, std::sqrt(9.36f), kNear);
    EXPECT_EQ(r.surface, 5u);

    // Ending farther from the edge than the radius touches nothing.
    EXPECT_FALSE(Sweep(floor, {2, 3, -1.2f}, {2, 0.5f, -1.2f}, 1.0f).hit);
}

TEST(CollisionMeshTest, WeldingSplitCubeLeavesEightCornersAndSameTriangles)
{
    CollisionMesh cube = MakeCube(true);
    ASSERT_EQ(cube.GetVertexCount(), 24u);
    // Positions are saved instead of indices, because welding renumbers the vertices. Comparing
    // corner by corner also shows that the winding, and with it the front side, is kept.
    std::vector<Vec3> before;
    for (size_t t = 0; t < cube.GetTriangleCount(); ++t)
    {
        uint32_t a, b, c;
        cube.GetTriangle(t, a, b, c);
        before.insert(before.end(), {cube.GetVertex(a), cube.GetVertex(b), cube.GetVertex(c)});
    }
    cube.WeldVertices();
    EXPECT_EQ(cube.GetVertexCount(), 8u);
    for (size_t t = 0; t < cube.GetTriangleCount(); ++t)
    {
        SCOPED_TRACE(t);
        uint32_t a, b, c;
        cube.GetTriangle(t, a, b, c);
        // Stops here if an index still refers to the old list of 24, before it is used for a
        // lookup.
        ASSERT_LT(std::max({a, b, c}), 8u);
        EXPECT_EQ(cube.GetVertex(a), before[t * 3]);
        EXPECT_EQ(cube.GetVertex(b), before[t * 3 + 1]);
        EXPECT_EQ(cube.GetVertex(c), before[t * 3 + 2]);
    }
    cube.ComputeBounds();
    cube.ComputeNormals();
    ExpectVec(Cast(cube, {0.25f, 5, 0.5f}, {0.25f, 0, 0.5f}).point, {0.25f, 1, 0.5f});
}

TEST(CollisionMeshTest, EditsOutsideTheListsChangeNothing)
{
    CollisionMesh mesh;
    for (int i = 0; i < 5; ++i)
        mesh.SetVertex({float(i), 0, 0}, -1);
    // With five vertices, 7 is past the end and -2 is neither the append value -1 nor an index, so
    // both are ignored; 4 replaces the last vertex.
    mesh.SetVertex({9, 9, 9}, 7);
    mesh.SetVertex({9, 9, 9}, -2);
    EXPECT_EQ(mesh.GetVertexCount(), 5u);
    mesh.SetVertex({9, 9, 9}, 4);
    ExpectVec(mesh.GetVertex(4), {9, 9, 9});
    mesh.AddTriangle(0, 1, 2, 3, 0); // no triangle 0 yet
    EXPECT_EQ(mesh.GetTriangleCount(), 0u);

    CollisionMesh empty;
    // An empty mesh gets a box of zeros instead of inverted or unset limits.
    empty.ComputeBounds();
    ExpectVec(empty.GetBoxMin(), {0, 0, 0});
    ExpectVec(empty.GetBoxMax(), {0, 0, 0});
    CollisionMesh cube = MakeCube(false);
    const Vec3 boxMax = cube.GetBoxMax();
    // Source and target are the same mesh here, so the copy must be limited to the elements
    // present at the start; reading a list while it grows would never reach its end or would use
    // moved storage. Exactly doubled counts confirm this.
    cube.AppendTransformed(cube, MatrixTranslation(10, 0, 0), -1);
    EXPECT_EQ(cube.GetVertexCount(), 16u);
    EXPECT_EQ(cube.GetTriangleCount(), 24u);
    ExpectVec(cube.GetBoxMax(), boxMax); // bounds wait for ComputeBounds
    cube.ComputeBounds();
    ExpectVec(cube.GetBoxMax(), {11, 1, 1});
}

TEST(CollisionMeshTest, BrokenTrianglesAndStaleBoxesAreNeverHit)
{
    // A corner that names no vertex: no crash, no hit, and the good triangle still answers.
    CollisionMesh mesh = MakeFloor();
    mesh.AddTriangle(0, 1, 40, 8, -1);
    mesh.ComputeBounds();
    mesh.ComputeNormals();
    // The broken triangle keeps its place in the list with a zero normal, so the normals still
    // line up with the triangle indices.
    ExpectVec(mesh.GetNormal(1), {0, 0, 0});
    EXPECT_FALSE(mesh.PointInTriangle({0, 0, 0}, 1));
    EXPECT_FALSE(mesh.PointInTriangle({0, 0, 0}, 99));
    EXPECT_EQ(Cast(mesh, {1, 2, 1}, {1, -1, 1}).surface, 5u);
    // The sphere moves at height 2 with radius 0.5, far from the floor, so only the broken
    // triangle could wrongly report a hit.
    EXPECT_FALSE(Sweep(mesh, {1, 2, 1}, {1, 2, 1.5f}, 0.5f).hit);

    // Triangles added after the last ComputeBounds are not queried until it runs again.
    CollisionMesh stale = MakeFloor();
    stale.SetVertex({0, 1, 0}, -1);
    stale.SetVertex({4, 1, 0}, -1);
    stale.SetVertex({0, 1, 4}, -1);
    // This triangle at height 1 would be the nearer hit for the ray below; getting surface 5 shows
    // that it was left out.
    AddFacing(stale, 3, 4, 5, {0, 1, 0}, 6);
    EXPECT_EQ(Cast(stale, {1, 2, 1}, {1, -1, 1}).surface, 5u);

    // The list variants skip indices past the triangle count; an empty list finds nothing.
    const CollisionMesh floor = MakeFloor();
    const Segment s = MakeSegment({1, 2, 1}, {1, -1, 1});
    Vec3 point, normal, colour, centre;
    uint32_t surface = 0;
    float best = CollisionMesh::kNoHit;
    EXPECT_FALSE(
        floor.RaycastTriangles({}, s.start, s.end, s.boxMin, s.boxMax, point, normal, surface, colour, best));
    EXPECT_FALSE(floor.RaycastTriangles({3, 1000000}, s.start, s.end, s.boxMin, s.boxMax, point, normal,
                                        surface, colour, best));
    // A bad index is skipped and the search goes on: 7 is passed over and triangle 0 is still
    // tested.
    EXPECT_TRUE(floor.RaycastTriangles({7, 0}, s.start, s.end, s.boxMin, s.boxMax, point, normal, surface,
                                       colour, best));
    // The ray left 2 in best, while the sweep's contact is 3 away. Without the reset the sweep
    // would count as farther and leave centre unset.
    best = CollisionMesh::kNoHit;
    const Segment drop = MakeSegment({1, 3, 1}, {1, 0.5f, 1}, 1.0f);
    EXPECT_TRUE(floor.SweepSphereTriangles({5, 0}, drop.start, drop.end, drop.boxMin, drop.boxMax, 1.0f,
                                           centre, point, normal, surface, colour, best));
    ExpectVec(centre, {1, 1, 1});
}

TEST(CollisionMeshTest, RaysAlongSharedEdgesOfSlopedGroundDoNotSlipThrough)
{
    // Rolling ground; every ray comes down exactly on a line shared by two triangles, where
    // rounding can put the crossing a hair outside both.
    const auto height = [](float x, float z)
    { return 2.0f * std::sin(0.21f * x) * std::cos(0.17f * z) + 0.3f * std::sin(1.3f * (x + z)); };
    // Nine vertices a side make 8 x 8 cells and 128 triangles, over x from 30 to 38 and z from 68
    // to 76.
    constexpr uint32_t kSide = 9;
    CollisionMesh ground;
    for (uint32_t z = 0; z < kSide; ++z)
        for (uint32_t x = 0; x < kSide; ++x)
            ground.SetVertex({float(30 + x), height(float(30 + x), float(68 + z)), float(68 + z)}, -1);
    // Matches the order in which the vertices were appended, with x running fastest.
    const auto at = [](uint32_t x, uint32_t z) { return z * kSide + x; };
    for (uint32_t z = 0; z + 1 < kSide; ++z)
        for (uint32_t x = 0; x + 1 < kSide; ++x)
        {
            // The corners follow the same order as MakeFloor's, so the fronts face up towards the
            // rays.
            ground.AddDefaultTriangle(at(x, z), at(x + 1, z), at(x, z + 1), -1);
            ground.AddDefaultTriangle(at(x + 1, z), at(x + 1, z + 1), at(x, z + 1), -1);
        }
    ground.ComputeBounds();
    ground.ComputeNormals();
    int misses = 0;
    for (uint32_t line = 1; line + 1 < kSide; ++line)
        for (int k = 1; k < 700; ++k)
        {
            // Runs from 0.01 to 6.99 in hundredths, so the rays also meet the grid points where
            // several triangles join.
            const float along = float(k) / 100.0f;
            const float x = float(30 + line), z = 68.0f + along;
            misses += !Cast(ground, {x, 6, z}, {x, -3, z}).hit;
            // The same ray with the roles of x and z exchanged: 38 is the offset between the two
            // ranges, so this one follows a line of constant z. The ground stays within 2.3 of
            // zero, so going from 6 to -3 crosses it in both cases.
            misses += !Cast(ground, {z - 38.0f, 6, x + 38.0f}, {z - 38.0f, -3, x + 38.0f}).hit;
        }
    EXPECT_EQ(misses, 0);
}
