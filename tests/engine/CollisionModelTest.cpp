/*
 * Checks how CollisionModel::Load turns a collision file into a mesh, a quadtree or octree, and
 * lists of markers, lights and paths. Each test takes or alters the description from
 * MinimalCollision, writes it as bytes into the fixture's folder, loads it and inspects the
 * model's public fields. The good-input tests pin down how blocks are merged and how values are
 * brought into range. The bad-input tests expect a load to succeed whole or leave nothing behind,
 * which ExpectRejected spells out.
 */
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace formats;
using scenefixtures::MinimalCollision;

namespace
{
// Loads without checking the result, so the same helper serves tests that expect success and tests
// that expect rejection; callers look at IsLoaded themselves. The flag picks the tree: true leaves
// the model with a quadtree and no octree, false gives it an octree.
std::unique_ptr<CollisionModel> LoadModel(const SceneFixture& f, const CollisionFile& file,
                                          bool quadtree = true)
{
    auto model = std::make_unique<CollisionModel>();
    model->Load(f.Write("TOWN/test.col", WriteCollision(file)), quadtree);
    return model;
}

// The state a failed load must leave: a mesh object that exists but is empty, neither tree, and no
// records. A model that kept what it had read before the error would fail here.
void ExpectRejected(const CollisionModel& model)
{
    EXPECT_FALSE(model.IsLoaded());
    // Fatal, because the next lines dereference the mesh. It returns from this helper only, so the
    // calling test carries on.
    ASSERT_NE(model.mesh, nullptr);
    EXPECT_EQ(model.mesh->GetVertexCount(), 0u);
    EXPECT_EQ(model.mesh->GetTriangleCount(), 0u);
    EXPECT_EQ(model.quadtree, nullptr);
    EXPECT_EQ(model.octree, nullptr);
    EXPECT_TRUE(model.lights.empty());
    EXPECT_TRUE(model.markers.empty());
    EXPECT_TRUE(model.paths.empty());
    EXPECT_EQ(model.triangleCount, 0u);
}

std::array<std::uint32_t, 3> Corners(const CollisionMesh& mesh, std::size_t i)
{
    std::array<std::uint32_t, 3> c{};
    mesh.GetTriangle(i, c[0], c[1], c[2]);
    return c;
}
} // namespace

TEST(CollisionModel, MinimalFileLoadsMeshTreeAndRecords)
{
    SceneFixture f;
    const auto model = LoadModel(f, MinimalCollision());
    ASSERT_TRUE(model->IsLoaded());
    EXPECT_EQ(model->firstColourPacked, 0xFF7F00u);
    EXPECT_EQ(model->secondColourPacked, 0x007FFFu);
    EXPECT_EQ(model->surfaceNameCount, 2u);
    EXPECT_EQ(model->surfaceNames, (std::vector<std::string>{"GRASS", "STONE"}));
    EXPECT_EQ(model->triangleCount, 2u);
    EXPECT_EQ(model->groupCount, 1u);
    EXPECT_NE(model->quadtree, nullptr);
    EXPECT_EQ(model->octree, nullptr);
    ASSERT_EQ(model->mesh->GetTriangleCount(), 2u);
    EXPECT_EQ(Corners(*model->mesh, 0), (std::array<std::uint32_t, 3>{2, 1, 0}));
    EXPECT_EQ(model->mesh->GetSurfaceId(0), 1u);
    EXPECT_EQ(model->boundsMaximum, (Vec3{10, 0, 10}));
    ASSERT_EQ(model->markers.size(), 1u);
    EXPECT_EQ(model->markers[0]->dataText, "facing east");
    ASSERT_EQ(model->lights.size(), 1u);
    EXPECT_FLOAT_EQ(model->lights[0]->deviceLight.range, 12.0f);
    ASSERT_EQ(model->paths.size(), 1u);
    EXPECT_TRUE(model->paths[0]->IsClosed());

    // A ray down onto the ground finds it, coloured from the first vertices.
    Vec3 point, normal, colour;
    // Starts at 0 while the ground is expected to report 1, so the check below passes only if the
    // raycast really wrote the surface.
    uint32_t surface = 0;
    float best = CollisionMesh::kNoHit;
    EXPECT_TRUE(model->mesh->RaycastFull({8, 5, 9}, {8, -5, 9}, model->mesh->GetBoxMin(),
                                         model->mesh->GetBoxMax(), point, normal, surface, colour, best));
    EXPECT_NEAR(point.y, 0.0f, 1e-5f);
    EXPECT_EQ(surface, 1u);
}

TEST(CollisionModel, BlocksOffsetTheirTrianglesAndClampColoursAndSurfaces)
{
    SceneFixture f;
    CollisionFile file = MinimalCollision();
    CollisionFile::Block second = file.blocks[0];
    second.origin = {20, 0, 0};
    // Vertex 4 reuses point 0, so the block has five vertices on four points and 4 is a valid
    // corner index in it.
    second.vertexPoints = {0, 1, 2, 3, 0};
    // 300 and -5 lie outside a colour byte and must end up within 0 to 1. Two colours for five
    // vertices also leave three vertices without one of their own.
    second.colours = {{300, -5, 128}, {1, 2, 3}};
    // Neither -1 nor 9 is an index into the two surface names, and both groups must come out as
    // surface 1, the last valid one.
    second.groups = {{-1, {{0, 1, 2}}, {}}, {9, {{2, 3, 4}}, {}}};
    file.blocks.push_back(second);
    const auto model = LoadModel(f, file, false);
    ASSERT_TRUE(model->IsLoaded());
    EXPECT_NE(model->octree, nullptr);
    // Four vertices from the first block plus five from the second. The colour count has to match,
    // so vertices without a colour in the file still get one.
    EXPECT_EQ(model->mesh->GetVertexCount(), 9u);
    EXPECT_EQ(model->mesh->GetVertexColorCount(), 9u);
    // The file's corners (0, 1, 2) are shifted by the four vertices of the first block to (4, 5,
    // 6) and stored in reverse order.
    EXPECT_EQ(Corners(*model->mesh, 2), (std::array<std::uint32_t, 3>{6, 5, 4}));
    EXPECT_EQ(model->mesh->GetSurfaceId(2), 1u);
    EXPECT_EQ(model->mesh->GetSurfaceId(3), 1u);
    EXPECT_EQ(model->triangleCount, 4u);
    EXPECT_EQ(model->groupCount, 3u);
    // The block's origin is added to its points: 20 + 10 gives 30 here, and its first vertex lands
    // at (20, 0, 0).
    EXPECT_EQ(model->boundsMaximum, (Vec3{30, 0, 10}));
    EXPECT_EQ(model->mesh->GetVertex(4), (Vec3{20, 0, 0}));

    Vec3 point, normal, colour;
    uint32_t surface = 0;
    float best = CollisionMesh::kNoHit;
    // Triangle (2, 1, 0) of the second block: vertex colours (1, 0, 0.5), (1/255, ...), white.
    ASSERT_TRUE(model->mesh->RaycastFull({20.5f, 5, 9}, {20.5f, -5, 9}, model->mesh->GetBoxMin(),
                                         model->mesh->GetBoxMax(), point, normal, surface, colour, best));
    EXPECT_GE(colour.x, 0.0f);
    EXPECT_LE(colour.x, 1.0f);
    EXPECT_GE(colour.y, 0.0f);
}

TEST(CollisionModel, NoSurfaceNamesMeansOneSurface)
{
    SceneFixture f;
    CollisionFile file = MinimalCollision();
    file.surfaceNames.clear();
    const auto model = LoadModel(f, file);
    ASSERT_TRUE(model->IsLoaded());
    // The count falls back to 1 while the name list stays empty, so surfaceNameCount can be larger
    // than surfaceNames.size() and must not be used to index it.
    EXPECT_EQ(model->surfaceNameCount, 1u);
    EXPECT_TRUE(model->surfaceNames.empty());
    EXPECT_EQ(model->mesh->GetSurfaceId(0), 0u);
}

TEST(CollisionModel, MissingFileGivesAnEmptyMesh)
{
    SceneFixture f;
    CollisionModel model;
    model.Load(f.s.folder.Path() + "TOWN/none.col", true);
    ExpectRejected(model);
}

TEST(CollisionModel, EveryTruncationIsRejectedWhole)
{
    SceneFixture f;
    const std::vector<std::uint8_t> bytes = WriteCollision(MinimalCollision());
    // Tries each prefix from the empty file up to one byte short of the whole, so a cut can fall
    // inside any count, block or trailing record.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE("size " + std::to_string(size));
        CollisionModel model;
        model.Load(
            f.Write("TOWN/cut.col", {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)}),
            true);
        ExpectRejected(model);
    }
}

TEST(CollisionModel, CorruptCountsAndIndicesAreRejectedWhole)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. Each one
        // damages a single field of an otherwise loadable description.
        void (*corrupt)(CollisionFile&);
    };
    // The negative and huge counts check that a count is tested before it is used to size or read
    // anything. The index cases use the block's own limits: with four vertices the valid corners
    // are 0 to 3, so 4 is the first one outside.
    const std::vector<Case> cases = {
        {"negative block count", [](CollisionFile& c) { c.blockCountOverride = -1; }},
        {"huge block count", [](CollisionFile& c) { c.blockCountOverride = 0x7FFFFFFF; }},
        {"negative surface count", [](CollisionFile& c) { c.surfaceCountOverride = -2; }},
        {"negative path count", [](CollisionFile& c) { c.pathCountOverride = -1; }},
        {"negative vertex count", [](CollisionFile& c) { c.blocks[0].vertexCountOverride = -1; }},
        {"huge point count", [](CollisionFile& c) { c.blocks[0].pointCountOverride = 0x10000000; }},
        {"vertex naming no point", [](CollisionFile& c) { c.blocks[0].vertexPoints[1] = 9; }},
        {"negative colour count", [](CollisionFile& c) { c.blocks[0].colourCountOverride = -1; }},
        {"huge group count", [](CollisionFile& c) { c.blocks[0].groupCountOverride = 1000000; }},
        {"negative triangle count",
         [](CollisionFile& c) { c.blocks[0].groups[0].triangleCountOverride = -1; }},
        {"corner outside the block", [](CollisionFile& c) { c.blocks[0].groups[0].triangles[0][1] = 4; }},
        {"negative spline count", [](CollisionFile& c) { c.records.paths[0].subPathCountOverride = -1; }},
        {"negative point count",
         [](CollisionFile& c) { c.records.paths[0].subPaths[0].pointCountOverride = -1; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneFixture f;
        CollisionFile file = MinimalCollision();
        c.corrupt(file);
        // The temporary model lives until the end of this full expression, so passing a reference
        // to it is fine.
        ExpectRejected(*LoadModel(f, file));
    }
}

TEST(CollisionModel, PathWithTwoClosedSplinesIsClosedOnce)
{
    SceneFixture f;
    CollisionFile file = MinimalCollision();
    // A second closed spline whose two points are sqrt(3) apart.
    file.records.paths[0].subPaths.push_back({true, {{5, 5, 5}, {6, 6, 6}}, {}});
    const auto model = LoadModel(f, file);
    ASSERT_TRUE(model->IsLoaded());
    ASSERT_EQ(model->paths.size(), 1u);
    EXPECT_EQ(model->paths[0]->PointCount(), 3u);
    // Two sides of 10 and a closing side of sqrt(200), with no sqrt(3) term: the added spline
    // contributes neither points nor length.
    EXPECT_FLOAT_EQ(model->paths[0]->TotalLength(), 20.0f + std::sqrt(200.0f));
}
