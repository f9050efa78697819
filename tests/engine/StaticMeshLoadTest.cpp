/*
 * Checks what loading a static mesh makes of a file: geometry split into one segment per slot,
 * render groups chosen from material records, a collision mesh, and lights, markers and paths. The
 * usual route is to build a StaticMeshFile in memory, change a few fields, pass it to the
 * fixture's Load and read the mesh's public members. The cache's material list is a second
 * witness, showing by size and counts which references remain. Damaged, truncated and missing
 * files must all end as the empty mesh that ExpectRejected describes. The rest covers ray and
 * sphere queries and loading through the cache.
 */
#include "engine/static/StaticMesh.h"

#include "StaticMeshFixtures.h"
#include "app/Material.h"
#include "engine/EngineLoaders.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/render/SceneLight.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Path.h"
#include "platform/image/SurfaceCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
using formats::MaterialRecord;
using formats::StaticMeshFile;

// A rejected file must leave nothing behind: no names, lights, markers or paths, no slots, no
// collision mesh and no segment in any render group. Anything less would let a caller draw or
// collide with half a mesh.
void ExpectRejected(const StaticMesh& mesh)
{
    EXPECT_FALSE(mesh.IsLoaded());
    EXPECT_EQ(mesh.collisionMesh, nullptr);
    EXPECT_TRUE(mesh.materialNames.empty());
    EXPECT_TRUE(mesh.lights.empty());
    EXPECT_TRUE(mesh.markers.empty());
    EXPECT_TRUE(mesh.paths.empty());
    EXPECT_EQ(mesh.slotCount, 0u);
    for (const auto& group : mesh.renderGroups)
        EXPECT_TRUE(group.empty());
}

// The three corners' positions of face f of the optimised buffers.
std::array<Vec3, 3> FacePositions(const StaticGeometry& g, size_t face)
{
    // The index buffer holds three entries per face, so a face starts at index 3 * face, and each
    // entry is then looked up among the vertices. Face 2 reads indices 6, 7 and 8.
    return {g.Vertices()[g.Indices()[3 * face]].position, g.Vertices()[g.Indices()[3 * face + 1]].position,
            g.Vertices()[g.Indices()[3 * face + 2]].position};
}

// Six sides of two triangles give the 12. The render geometry keeps 24 vertices because three
// sides with different normals meet at each corner, while the collision mesh needs positions only
// and welds them to 8.
TEST(StaticMeshLoad, CubeHasItsBoundsTwelveCollisionTrianglesAndTheNoneSlot)
{
    StaticMeshFixture fx;
    StaticMesh& mesh = fx.Load(CubeFile());
    ASSERT_TRUE(mesh.IsLoaded());
    EXPECT_EQ(mesh.boxMin.x, -1.0f);
    EXPECT_EQ(mesh.boxMin.y, -1.0f);
    EXPECT_EQ(mesh.boxMin.z, -1.0f);
    EXPECT_EQ(mesh.boxMax.x, 1.0f);
    EXPECT_EQ(mesh.boxMax.y, 1.0f);
    EXPECT_EQ(mesh.boxMax.z, 1.0f);
    EXPECT_EQ(mesh.triangleCount, 12u);
    EXPECT_EQ(mesh.faceGroupCount, 1u);
    ASSERT_NE(mesh.collisionMesh, nullptr);
    EXPECT_EQ(mesh.collisionMesh->GetTriangleCount(), 12u);
    EXPECT_EQ(mesh.collisionMesh->GetVertexCount(), 8u); // welded

    // No material records: one slot "NONE", no material, kind 0, collides, visible.
    EXPECT_EQ(mesh.slotCount, 1u);
    EXPECT_EQ(mesh.materialNames, std::vector<std::string>{"NONE"});
    ASSERT_EQ(mesh.renderGroups[0].size(), 1u);
    const MeshSegment& segment = *mesh.renderGroups[0][0];
    EXPECT_EQ(segment.material, nullptr);
    EXPECT_TRUE(segment.visible);
    EXPECT_EQ(segment.primitiveCount, 12u);
    // Each face keeps its own normals: 24 vertices survive the split.
    EXPECT_EQ(mesh.geometry->Vertices().size(), 24u);

    // A ray from above hits the top at (0.25, 1, -0.5); the reversed ray meets its back.
    Vec3 point, normal;
    // Raycast is given best by reference, so it is put back to kNoHit before the second query,
    // which has nothing to do with the first.
    float best = CollisionMesh::kNoHit;
    EXPECT_TRUE(mesh.collisionMesh->Raycast({0.25f, 5, -0.5f}, {0.25f, -5, -0.5f}, {-9, -9, -9}, {9, 9, 9},
                                            point, normal, best));
    EXPECT_FLOAT_EQ(point.x, 0.25f);
    EXPECT_FLOAT_EQ(point.y, 1.0f);
    EXPECT_FLOAT_EQ(point.z, -0.5f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
    best = CollisionMesh::kNoHit;
    // This ray starts inside the cube at y = 0.5 and leaves through the top, so it meets the face
    // from behind, which does not count as a hit.
    EXPECT_FALSE(mesh.collisionMesh->Raycast({0.25f, 0.5f, -0.5f}, {0.25f, 5, -0.5f}, {-9, -9, -9}, {9, 9, 9},
                                             point, normal, best));
}

// The origin is added before the scale: x runs from (-1 + 10) * 2 = 18 to (1 + 10) * 2 = 22. With
// origins ignored it starts at -1 * 2 = -2. Marker positions take the scale but not the object's
// origin: 1 * 2 = 2 in x and 3 * 2 = 6 in z.
TEST(StaticMeshLoad, ScaleAndObjectOriginsMovePositionsButNeverTheRecords)
{
    StaticMeshFile file = CubeFile();
    file.scale = 2.0f;
    file.objects[0].origin = {10, 0, 0};
    formats::MarkerRecord marker;
    marker.name = "TAG";
    marker.position = {1, 2, 3};
    file.records.markers.push_back(marker);
    StaticMeshFixture fx;
    const StaticMesh& kept = fx.Load(file, false, false);
    EXPECT_EQ(kept.boxMin.x, 18.0f);
    EXPECT_EQ(kept.boxMax.x, 22.0f);
    ASSERT_EQ(kept.markers.size(), 1u);
    EXPECT_EQ(kept.markers[0]->position.x, 2.0f);
    const StaticMesh& ignored = fx.Load(file, false, true);
    EXPECT_EQ(ignored.boxMin.x, -2.0f);
    EXPECT_EQ(ignored.markers[0]->position.z, 6.0f);
}

// One row of the table below: the texture entries and flags to put in a material record, and the
// render group its segment must land in, once with materials left unloaded and once with them
// loaded.
struct KindCase
{
    const char* name;
    // Pairs of a texture's role in the record and its index in the file's texture table.
    std::vector<std::pair<int, int32_t>> textures;
    int32_t flagL = 0, flagM = 0, colourKey = 0;
    // The two groups differ where the choice depends on something that counts only with materials
    // loaded: flags L and M, alpha in the colour texture, or whether the environment map is a
    // cube. A mask with a cube map gives 9 without materials and 5 with them.
    uint32_t kindWithoutMaterials;
    uint32_t kindWithMaterials;
};

TEST(StaticMeshLoad, MaterialRecordsFileTheirSegmentsIntoRenderGroups)
{
    using M = MaterialRecord;
    // Texture table: 0 plain colour, 1 colour with alpha, 2 opacity, 3 mask, 4 layer, 5 normal map,
    // 6 2D environment, 7 a cube map.
    const std::vector<KindCase> cases = {
        {"untextured", {}, 0, 0, 0, 0, 0},
        {"colour", {{M::Colour, 0}}, 0, 0, 0, 0, 0},
        {"colour with alpha", {{M::Colour, 1}}, 0, 0, 0, 0, 2},
        {"colour with alpha, flag L", {{M::Colour, 1}}, 1, 0, 0, 0, 3},
        {"opacity", {{M::Colour, 0}, {M::Opacity, 2}}, 0, 0, 0, 2, 2},
        {"opacity, flag L", {{M::Colour, 0}, {M::Opacity, 2}}, 1, 0, 0, 2, 3},
        {"opacity, flag M", {{M::Colour, 0}, {M::Opacity, 2}}, 0, 1, 0, 2, 1},
        {"colour key", {{M::Colour, 0}}, 0, 0, 1, 2, 2},
        {"colour key read only", {{M::Colour, 0}}, 0, 0, -1, 0, 0},
        {"additive layer alone", {{M::AdditiveLayer, 4}}, 0, 0, 0, 6, 6},
        {"additive layer over colour", {{M::Colour, 0}, {M::AdditiveLayer, 4}}, 0, 0, 0, 0, 0},
        {"multiply layer alone", {{M::MultiplyLayer, 4}}, 0, 0, 0, 7, 7},
        {"mask", {{M::Colour, 0}, {M::ReflectionMask, 3}}, 0, 0, 0, 4, 4},
        {"mask, flag L", {{M::Colour, 0}, {M::ReflectionMask, 3}}, 1, 0, 0, 4, 10},
        {"mask and 2D map", {{M::Colour, 0}, {M::ReflectionMask, 3}, {M::EnvironmentMap, 6}}, 0, 0, 0, 9, 9},
        {"mask and 2D map, flag L",
         {{M::Colour, 0}, {M::ReflectionMask, 3}, {M::EnvironmentMap, 6}},
         1,
         0,
         0,
         9,
         12},
        {"mask and cube map",
         {{M::Colour, 0}, {M::ReflectionMask, 3}, {M::EnvironmentMap, 7}},
         0,
         0,
         0,
         9,
         5},
        {"mask and cube map, flag L",
         {{M::Colour, 0}, {M::ReflectionMask, 3}, {M::EnvironmentMap, 7}},
         1,
         0,
         0,
         9,
         11},
        {"normal map", {{M::Colour, 0}, {M::NormalMap, 5}}, 0, 0, 0, 8, 8},
    };
    // Each row is loaded both ways. The segment must be alone in the expected group, carry that
    // group's number as its kind, and have a material exactly when materials were asked for.
    for (const bool loadMaterials : {false, true})
        for (const KindCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (loadMaterials ? ", materials loaded" : ", no materials"));
            // A new fixture for each row gives a new cache, so the reference count tested below
            // cannot include a segment from an earlier row.
            StaticMeshFixture fx;
            fx.Texture("MODELS/colour.png");
            // Half-transparent white: this is the texture that moves a plain colour record from
            // group 0 to group 2 once materials are loaded.
            fx.Texture("MODELS/alpha.png", 0x80FFFFFFu, true);
            fx.Texture("MODELS/opacity.png");
            fx.Texture("MODELS/mask.png");
            fx.Texture("MODELS/layer.png");
            fx.Texture("MODELS/normal.png");
            fx.Texture("MODELS/env.png");
            // Six colours, one for each face of the cube map, which is what sets entry 7 apart
            // from the 2D environment in entry 6.
            fx.s.folder.Write("MODELS/cube.dds", DdsFileBytes(surface::kA8R8G8B8, 4, 4,
                                                              {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                                               0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu},
                                                              true));
            StaticMeshFile file = CubeFile();
            // The first name brings folders of its own, written with backslashes, yet the texture
            // exists only as MODELS/colour.png. The rows that use entry 0 with materials loaded
            // therefore also show that such a name still finds its file.
            file.textures = {{"art\\models\\colour.png", 0},
                             {"alpha.png", 1},
                             {"opacity.png", 2},
                             {"mask.png", 3},
                             {"layer.png", 4},
                             {"normal.png", 5},
                             {"env.png", 6},
                             {"cube.dds", 7}};
            MaterialRecord m = MaterialWith("SURFACE", 0, c.textures);
            m.flagL = c.flagL;
            m.flagM = c.flagM;
            m.colourKeyFlag = c.colourKey;
            file.materials = {m};
            const StaticMesh& mesh = fx.Load(file, loadMaterials);
            ASSERT_TRUE(mesh.IsLoaded());
            const uint32_t kind = loadMaterials ? c.kindWithMaterials : c.kindWithoutMaterials;
            // An assertion, not an expectation, because the next line takes the first segment of
            // this group and must not run on an empty one.
            ASSERT_EQ(mesh.renderGroups[kind].size(), 1u);
            const MeshSegment& segment = *mesh.renderGroups[kind][0];
            EXPECT_EQ(segment.kind, kind);
            EXPECT_EQ(segment.material != nullptr, loadMaterials);
            if (loadMaterials)
            {
                // The segment holds the only reference: the loader gave its own back.
                EXPECT_EQ(fx.cache->Materials().FindId(IdOf(segment.material))->count, 1);
                EXPECT_TRUE(segment.material->hasTexture || c.textures.empty());
            }
            // True for the groups a reflection mask leads to when the record names no environment
            // map. Groups 5, 9, 11 and 12, reached when it does name one, answer false.
            EXPECT_EQ(mesh.UsesEnvironmentMap(), kind == 4 || kind == 10);
        }
}

TEST(StaticMeshLoad, MaterialValuesReachTheSharedMaterial)
{
    StaticMeshFixture fx;
    fx.Texture("MODELS/colour.png");
    fx.Texture("MODELS/layer.png");
    StaticMeshFile file = CubeFile();
    file.textures = {{"colour.png", 0}, {"layer.png", 1}};
    MaterialRecord m = MaterialWith("A", 0,
                                    {{MaterialRecord::Colour, 0},
                                     {MaterialRecord::AdditiveLayer, 1},
                                     {MaterialRecord::MultiplyLayer, 1}});
    // The expected colours come from dividing these bytes by 255: 51 gives 0.2 in the diffuse blue
    // and 102 gives 0.4 in the emissive blue. The specular red is 255 / 255 times the level of
    // 0.5, and the power of 0.5 becomes 50, a factor of 100.
    m.colours = {255, 0, 51, 0, 255, 0, 255, 255, 255, 0, 0, 102};
    m.power = 0.5f;
    m.specularLevel = 0.5f;
    m.materialValue = 7;
    // This scroll is what makes HasStageAnimation(0) true below.
    m.stage0Scroll = MaterialRecord::Scroll{0.5f, 0.25f};
    file.materials = {m};
    const StaticMesh& mesh = fx.Load(file);
    Material* material = mesh.GetMaterialTexture(0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->secondLayerKind, 7); // a multiply layer named, even with the additive file loaded
    EXPECT_EQ(material->sceneValue, 7);
    EXPECT_NEAR(material->deviceMaterial.diffuse.b, 0.2f, 1e-5f);
    EXPECT_NEAR(material->deviceMaterial.specular.r, 0.5f, 1e-5f);
    EXPECT_NEAR(material->deviceMaterial.emissive.b, 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(material->deviceMaterial.power, 50.0f);
    EXPECT_TRUE(material->HasStageAnimation(0));
    // One record gives one slot, so slot 1 is past the end, and both lookups must answer null
    // instead of reading outside their lists.
    EXPECT_EQ(mesh.GetMaterialTexture(1), nullptr);
    EXPECT_EQ(mesh.GetSegmentTexture(1), nullptr);
}

// Both records name the same texture, so the cache hands out one material for both slots, and
// values written for one record are seen through the other.
TEST(StaticMeshLoad, RecordsSharingACachedMaterialLeaveTheValuesOfTheOneReadLast)
{
    StaticMeshFixture fx;
    fx.Texture("MODELS/colour.png");
    StaticMeshFile file;
    file.objects = {QuadObject(FloorQuad(0, 0), 0), QuadObject(FloorQuad(2, 0), 1)};
    file.textures = {{"colour.png", 0}};
    // The first record names the higher slot.
    MaterialRecord first = MaterialWith("FIRST", 1, {{MaterialRecord::Colour, 0}});
    MaterialRecord last = MaterialWith("LAST", 0, {{MaterialRecord::Colour, 0}});
    first.materialValue = 1;
    last.materialValue = 2;
    file.materials = {first, last};
    const StaticMesh& mesh = fx.Load(file);
    Material* material = mesh.GetMaterialTexture(0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material, mesh.GetMaterialTexture(1));
    // Going by file order leaves 2, the value of the record read last. Going by slot, 0 and then
    // 1, would have left 1.
    EXPECT_EQ(material->sceneValue, 2);
}

TEST(StaticMeshLoad, TextureNamesStayInsideTheTextureFolder)
{
    StaticMeshFixture fx;
    // This file lies one level above MODELS, where the climbing name points. Because it exists, a
    // loader that followed the name would find a texture and fail the test, instead of passing
    // merely for want of a file.
    fx.Texture("colour.png");
    fx.Texture("MODELS/colour.png");
    StaticMeshFile file = CubeFile();
    // Entry 2 climbs out of the folder; entry 1 is never filled.
    file.textures = {{"art\\colour.png", 0}, {"../colour.png", 2}, {"../colour.png", 2}};
    file.materials = {MaterialWith("INSIDE", 0, {{MaterialRecord::Colour, 0}}),
                      MaterialWith("OUTSIDE", 1, {{MaterialRecord::Colour, 2}}),
                      MaterialWith("UNNAMED", 2, {{MaterialRecord::Colour, 1}})};
    for (int16_t slot = 0; slot < 3; ++slot)
        file.objects.push_back(QuadObject(FloorQuad(2.0f * slot, 0), slot));
    const StaticMesh& mesh = fx.Load(file);
    ASSERT_TRUE(mesh.IsLoaded());
    EXPECT_TRUE(mesh.GetMaterialTexture(0)->hasTexture);
    // A name that is refused or absent costs the record its texture and nothing more: the mesh
    // still loads, and the slot still has a material to ask.
    EXPECT_FALSE(mesh.GetMaterialTexture(1)->hasTexture);
    EXPECT_FALSE(mesh.GetMaterialTexture(2)->hasTexture);
}

// Three records make three slots, whichever slots they name. A face group outside that range is
// moved to the last slot and the file stays valid, whereas a material record with a slot outside
// the range gets the whole file rejected, as CorruptCountsAndIndicesAreRejectedWhole expects.
TEST(StaticMeshLoad, SlotsWithoutRecordsAndOutOfRangeGroupsFollowTheirRules)
{
    StaticMeshFixture fx;
    StaticMeshFile file;
    file.objects.push_back(QuadObject(FloorQuad(0, 0), 0));
    file.objects.push_back(QuadObject(FloorQuad(2, 0), 7));  // past the last slot: slot 2
    file.objects.push_back(QuadObject(FloorQuad(4, 0), -1)); // negative: slot 2 too
    MaterialRecord first = MaterialWith("FIRST", 0, {});
    MaterialRecord last = MaterialWith("LAST", 2, {});
    // Turns collision off for slot 2, so the triangles gathered there are kept in the segment but
    // left out of the collision mesh.
    last.collide = 0;
    file.materials = {first, last, MaterialWith("SECOND RECORD NAMES SLOT 0", 0, {})};
    // Three records name slots 0, 2 and 0: slot 1 is named by none.
    file.objects.push_back(QuadObject(FloorQuad(6, 0), 1));
    const StaticMesh& mesh = fx.Load(file, false);
    ASSERT_TRUE(mesh.IsLoaded());
    // Names follow the order of the records, not of the slots, and a second record for a slot adds
    // its name without replacing the first.
    EXPECT_EQ(mesh.materialNames, (std::vector<std::string>{"FIRST", "LAST", "SECOND RECORD NAMES SLOT 0"}));
    ASSERT_EQ(mesh.geometry->segments.size(), 3u);
    const MeshSegment& slot1 = *mesh.geometry->segments[1];
    const MeshSegment& slot2 = *mesh.geometry->segments[2];
    EXPECT_EQ(slot1.slot, 1u);
    EXPECT_FALSE(slot1.visible); // no record: hidden, no collision, kind 0
    EXPECT_EQ(slot1.kind, 0u);
    // The group asking for slot 7 and the one asking for -1 bring two triangles each.
    EXPECT_EQ(slot2.primitiveCount, 4u);
    // Slot 0 collides (2 triangles); slots 1 and 2 do not.
    EXPECT_EQ(mesh.collisionMesh->GetTriangleCount(), 2u);
}

// When a later record takes over a slot, the material made for the earlier one must not stay
// referenced, or no purge could ever remove it.
TEST(StaticMeshLoad, ASlotNamedTwiceTakesTheLaterRecordAndLeavesNoStrayReference)
{
    StaticMeshFixture fx;
    fx.Texture("MODELS/a.png");
    fx.Texture("MODELS/b.png");
    StaticMeshFile file = CubeFile();
    file.textures = {{"a.png", 0}, {"b.png", 1}};
    file.materials = {MaterialWith("EARLY", 0, {{MaterialRecord::Colour, 0}}),
                      MaterialWith("LATE", 0, {{MaterialRecord::Colour, 1}, {MaterialRecord::Opacity, 0}})};
    const StaticMesh& mesh = fx.Load(file);
    ASSERT_TRUE(mesh.IsLoaded());
    // An opacity texture leads to group 2, and only the later record has one, so finding the
    // segment here already shows which record won.
    ASSERT_EQ(mesh.renderGroups[2].size(), 1u);
    Material* late = mesh.renderGroups[2][0]->material;
    ASSERT_NE(late, nullptr);
    // The cached name is in upper case, so b.png is looked for as B.PNG.
    EXPECT_EQ(late->name.find("B.PNG") != std::string::npos, true);
    // Whatever the earlier record made holds no reference: a purge leaves only the segment's.
    fx.cache->PurgeAll();
    // Both records named a texture, so a reference left over from EARLY would show here as a
    // second entry.
    ASSERT_EQ(fx.cache->Materials().Size(), 1u);
    EXPECT_EQ(fx.cache->Materials().At(0).count, 1);
}

TEST(StaticMeshLoad, TwoSidedFacesAreDrawnTwiceReversed)
{
    StaticMeshFixture fx;
    StaticMeshFile file;
    file.objects.push_back(QuadObject(FloorQuad(0, 0), 0));
    // Leaves one triangle of the quad, so the segment holds just that face and its reversed copy,
    // and the two can be compared directly.
    file.objects[0].groups[0].triangles.pop_back();
    MaterialRecord m = MaterialWith("LEAF", 0, {});
    m.doubleSided = 1;
    file.materials = {m};
    const StaticMesh& mesh = fx.Load(file, false);
    // The mesh counts the file's triangles; the added back face shows only in the segment's
    // primitiveCount.
    EXPECT_EQ(mesh.triangleCount, 1u);
    const MeshSegment& segment = *mesh.geometry->segments[0];
    ASSERT_EQ(segment.primitiveCount, 2u);
    const auto a = FacePositions(*mesh.geometry, segment.startIndex / 3);
    const auto b = FacePositions(*mesh.geometry, segment.startIndex / 3 + 1);
    // The same three corners, one face wound against the other: b is a rotation of a reversed.
    const auto same = [](const Vec3& p, const Vec3& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    bool reversed = false;
    // Tries the three rotations of the reversed face: r = 0 compares b with corners 2, 1, 0 of a,
    // r = 1 with 0, 2, 1 and r = 2 with 1, 0, 2. All three wind the opposite way, so whichever
    // corner the face starts at is accepted.
    for (int r = 0; r < 3; ++r)
        reversed = reversed || (same(b[0], a[(r + 2) % 3]) && same(b[1], a[(r + 1) % 3]) && same(b[2], a[r]));
    EXPECT_TRUE(reversed);
    // The collision mesh takes the file's triangle once.
    EXPECT_EQ(mesh.collisionMesh->GetTriangleCount(), 1u);
}

TEST(StaticMeshLoad, SegmentRangesAfterOptimisationCoverExactlyTheirFaces)
{
    StaticMeshFixture fx;
    StaticMeshFile file;
    // Interleaved face groups of three slots, each slot in its own strip of x (slot s at x in
    // [100 s, 100 s + 13)), with one two-sided slot.
    for (int i = 0; i < 12; ++i)
    {
        // Slots run 0, 1, 2, 0 and so on through the file, so the faces of one slot have to be
        // gathered before they can form a single range.
        const int16_t slot = static_cast<int16_t>(i % 3);
        file.objects.push_back(QuadObject(FloorQuad(100.0f * slot + static_cast<float>(i), 0), slot));
    }
    file.materials = {MaterialWith("A", 0, {}), MaterialWith("B", 1, {}), MaterialWith("C", 2, {})};
    file.materials[1].doubleSided = 1;
    const StaticMesh& mesh = fx.Load(file, false);
    ASSERT_TRUE(mesh.IsLoaded());
    const StaticGeometry& g = *mesh.geometry;
    ASSERT_EQ(g.segments.size(), 3u);
    size_t faces = 0;
    // Holds the face numbers already claimed by a segment. No number may come twice, and the total
    // must match the index buffer at the end; together these prove that the ranges neither overlap
    // nor leave a gap.
    std::set<size_t> seen;
    for (const auto& segment : g.segments)
    {
        SCOPED_TRACE(segment->slot);
        // Four quads of two triangles make 8 for a slot, and 16 for slot 1, whose faces are
        // doubled.
        EXPECT_EQ(segment->primitiveCount, segment->slot == 1 ? 16u : 8u);
        faces += segment->primitiveCount;
        for (size_t f = segment->startIndex / 3; f < segment->startIndex / 3 + segment->primitiveCount; ++f)
        {
            EXPECT_TRUE(seen.insert(f).second);
            for (int k = 0; k < 3; ++k)
            {
                const uint16_t v = g.Indices()[3 * f + static_cast<size_t>(k)];
                // Both ends of the vertex range are inclusive, and together they must enclose each
                // index the segment uses.
                EXPECT_GE(v, segment->firstVertex);
                EXPECT_LE(v, segment->lastVertex);
                const float x = g.Vertices()[v].position.x;
                // The strips of different slots lie far apart, so a face filed under the wrong
                // slot would have an x outside these limits.
                EXPECT_GE(x, 100.0f * static_cast<float>(segment->slot));
                EXPECT_LE(x, 100.0f * static_cast<float>(segment->slot) + 13.0f);
            }
        }
    }
    EXPECT_EQ(faces, g.Indices().size() / 3);
}

TEST(StaticMeshLoad, CornersSplitIntoVerticesOnlyWhereNormalOrCoordinateDiffers)
{
    StaticMeshFixture fx;
    StaticMeshFile file;
    StaticMeshFile::Object object;
    object.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    // Two triangles over the same three positions: the second gives position 0 other
    // coordinates, so only that corner splits.
    object.positionIndices = {0, 1, 2, 0, 1, 2};
    // Corner 3 takes coordinate 3, whereas corner 0 at the same position takes coordinate 0.
    // Corners 4 and 5 repeat corners 1 and 2 exactly, and one normal serves all six, so the result
    // is 3 + 1 = 4 vertices.
    object.texCoords = StaticMeshFile::TexCoords{{0, 1, 2, 3, 1, 2}, {{0, 0}, {0, 1}, {1, 0}, {0.5f, 0.5f}}};
    object.normals = StaticMeshFile::Normals{{0, 0, 0, 0, 0, 0}, {formats::EncodeAngleNormal({0, 1, 0})}};
    StaticMeshFile::FaceGroup group;
    group.triangles = {{0, 1, 2}, {3, 4, 5}};
    object.groups = {group};
    file.objects = {object};
    const StaticMesh& mesh = fx.Load(file, false);
    ASSERT_TRUE(mesh.IsLoaded());
    EXPECT_EQ(mesh.geometry->Vertices().size(), 4u);
    // Texture coordinates are kept as (u, -v).
    bool found = false;
    for (const StaticVertex& v : mesh.geometry->Vertices())
        found = found || (v.u == 0.5f && v.v == -0.5f);
    EXPECT_TRUE(found);
}

TEST(StaticMeshLoad, LightsMarkersAndPathsKeepTheirFileForm)
{
    StaticMeshFixture fx;
    StaticMeshFile file = CubeFile();
    file.scale = 2.0f;
    formats::LightRecord sun;
    sun.name = "SUN";
    // The file's kind numbers are turned into device light types: 4 gives a directional light, and
    // the 7 of the lamp below gives a point light.
    sun.kind = 4;
    sun.direction = {0, -2, 0};
    sun.data = "BRIGHT";
    formats::LightRecord lamp;
    lamp.name = "LAMP";
    lamp.kind = 7;
    lamp.position = {1, 2, 3};
    file.records.lights = {sun, lamp};
    formats::MarkerRecord marker;
    marker.name = "DOOR";
    marker.position = {1, 0, 0};
    // Nine values in row order: the third lands in m[0][2] and the seventh in m[2][0].
    marker.rotation = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    marker.data = "OPEN";
    file.records.markers = {marker};
    // The order of the three path records matters, because text from a record without sub-paths
    // goes back to the path made before it. This one comes first and has no such path, so its text
    // is lost.
    formats::PathRecord empty;
    empty.name = "NOTHING";
    empty.data = "DROPPED";
    formats::PathRecord walk;
    walk.name = "WALK";
    // Two sub-paths, of 2 points and of 1 point. The count of 2 expected at the end does not
    // include the point of the second.
    walk.subPaths = {{true, {{0, 0, 0}, {1, 0, 0}}, {}}, {false, {{5, 5, 5}}, {}}};
    formats::PathRecord later;
    later.name = "LATER";
    later.data = "FOR WALK";
    file.records.paths = {empty, walk, later};
    const StaticMesh& mesh = fx.Load(file, false);
    ASSERT_TRUE(mesh.IsLoaded());
    ASSERT_EQ(mesh.lights.size(), 2u);
    EXPECT_EQ(mesh.lights[0]->kind, LightKind::kDirectional);
    EXPECT_EQ(mesh.lights[0]->deviceLight.type, LightType::Directional);
    EXPECT_EQ(mesh.lights[0]->dataText, "BRIGHT");
    EXPECT_EQ(mesh.lights[1]->deviceLight.type, LightType::Point);
    EXPECT_EQ(mesh.lights[1]->position.z, 6.0f);
    ASSERT_EQ(mesh.markers.size(), 1u);
    EXPECT_EQ(mesh.markers[0]->name, "DOOR");
    EXPECT_EQ(mesh.markers[0]->position.x, 2.0f);
    EXPECT_EQ(mesh.markers[0]->matrix.m[0][2], 1.0f);
    EXPECT_EQ(mesh.markers[0]->matrix.m[2][0], -1.0f);
    EXPECT_EQ(mesh.markers[0]->matrix.m[3][3], 1.0f);
    // The position is kept apart from the matrix: the marker's x is 2 in its position, while the
    // translation row stays 0.
    EXPECT_EQ(mesh.markers[0]->matrix.m[3][0], 0.0f);
    EXPECT_EQ(mesh.markers[0]->dataText, "OPEN");
    // The record without sub-paths makes no path; the one after it hands its text to WALK.
    ASSERT_EQ(mesh.paths.size(), 1u);
    EXPECT_EQ(mesh.paths[0]->Name(), "WALK");
    EXPECT_EQ(mesh.paths[0]->DataText(), "FOR WALK");
    EXPECT_EQ(mesh.paths[0]->PointCount(), 2u);
}

TEST(StaticMeshLoad, EveryTruncationIsRejectedWhole)
{
    StaticMeshFixture fx;
    fx.Texture("MODELS/colour.png");
    const std::vector<uint8_t> bytes = formats::WriteStaticMesh(FullFile());
    const std::string path = fx.Write("MODELS/cut.mdl", bytes);
    {
        // The uncut file has to load first, otherwise the rejections below could come from a fault
        // in the file itself. The block ends before the purge so that this mesh has given up its
        // materials and the cache can really become empty.
        StaticMesh whole(fx.cache.get(), &fx.s.settings);
        whole.Load(fx.device, path, "", true, true);
        ASSERT_TRUE(whole.IsLoaded());
        EXPECT_EQ(whole.paths.size(), 1u);
    }
    fx.cache->PurgeAll();
    ASSERT_EQ(fx.cache->Materials().Size(), 0u);
    // Tries each length from 0 to one byte short of the whole, so even the loss of the last byte
    // must be noticed.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        fx.Write("MODELS/cut.mdl",
                 std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        StaticMesh mesh(fx.cache.get(), &fx.s.settings);
        // Materials are asked for, since only then would a loader that fetches them before it has
        // read the whole file leave a trace in the cache.
        mesh.Load(fx.device, path, "", true, true);
        ExpectRejected(mesh);
        // A rejected file asks the cache for nothing.
        EXPECT_EQ(fx.cache->Materials().Size(), 0u);
    }
}

struct CorruptCase
{
    const char* name;
    // Damages the file in place, before it is handed to Load. The override fields change a count
    // without adding or removing the entries it stands for.
    std::function<void(StaticMeshFile&)> spoil;
};

TEST(StaticMeshLoad, CorruptCountsAndIndicesAreRejectedWhole)
{
    // Several cases use the first value past a limit: 24 where 0 to 23 are valid corners or
    // positions, 6 for a normal, 25 colours for 24 corners, and 1 in a table of one. The lower
    // limit for a texture index is -1, so that case uses -2. Counts such as 1 << 30 must be
    // compared with what the file can hold before memory is set aside for them.
    const std::vector<CorruptCase> cases = {
        {"huge object count", [](StaticMeshFile& f) { f.objectCountOverride = 0x7FFFFFFF; }},
        {"negative object count", [](StaticMeshFile& f) { f.objectCountOverride = -1; }},
        {"huge material count", [](StaticMeshFile& f) { f.materialCountOverride = 1000000; }},
        {"negative texture count", [](StaticMeshFile& f) { f.textureCountOverride = -5; }},
        {"negative light count", [](StaticMeshFile& f) { f.lightCountOverride = -1; }},
        {"huge marker count", [](StaticMeshFile& f) { f.markerCountOverride = 100000; }},
        {"huge path count", [](StaticMeshFile& f) { f.pathCountOverride = 0x10000000; }},
        {"texture table position outside the table", [](StaticMeshFile& f) { f.textures[0].slot = 1; }},
        {"texture index outside the table",
         [](StaticMeshFile& f) { f.materials[0].textures[MaterialRecord::Opacity] = 1; }},
        {"texture index below -1",
         [](StaticMeshFile& f) { f.materials[0].textures[MaterialRecord::NormalMap] = -2; }},
        {"material slot outside the slots", [](StaticMeshFile& f) { f.materials[0].slot = 1; }},
        {"negative material slot", [](StaticMeshFile& f) { f.materials[0].slot = -1; }},
        {"flipbook without columns", [](StaticMeshFile& f) { f.materials[0].stage1Flipbook->columns = 0; }},
        {"corner count past the end",
         [](StaticMeshFile& f) { f.objects[0].cornerCountOverride = 0x40000000; }},
        {"negative corner count", [](StaticMeshFile& f) { f.objects[0].cornerCountOverride = -3; }},
        {"position count past the end",
         [](StaticMeshFile& f) { f.objects[0].positionCountOverride = 1 << 28; }},
        {"position index outside the object",
         [](StaticMeshFile& f) { f.objects[0].positionIndices[3] = 24; }},
        {"negative position index", [](StaticMeshFile& f) { f.objects[0].positionIndices[0] = -1; }},
        {"texture coordinate index outside the object",
         [](StaticMeshFile& f) { f.objects[0].texCoords->indices[5] = 99; }},
        {"normal index outside the object", [](StaticMeshFile& f) { f.objects[0].normals->indices[2] = 6; }},
        {"more colours than corners",
         [](StaticMeshFile& f) {
             f.objects[0].colours.assign(25, formats::Colour16{1, 1, 1});
         }},
        {"group count past the end", [](StaticMeshFile& f) { f.objects[0].groupCountOverride = 1 << 30; }},
        {"triangle count past the end",
         [](StaticMeshFile& f) { f.objects[0].groups[0].triangleCountOverride = 1 << 29; }},
        {"negative triangle count",
         [](StaticMeshFile& f) { f.objects[0].groups[0].triangleCountOverride = -1; }},
        {"triangle corner outside the object",
         [](StaticMeshFile& f) { f.objects[0].groups[0].triangles[4][1] = 24; }},
        {"negative sub-path count", [](StaticMeshFile& f) { f.records.paths[0].subPathCountOverride = -1; }},
        {"point count past the end",
         [](StaticMeshFile& f) { f.records.paths[0].subPaths[0].pointCountOverride = 30000; }},
        {"negative point count",
         [](StaticMeshFile& f) { f.records.paths[0].subPaths[0].pointCountOverride = -2; }},
    };
    for (const CorruptCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StaticMeshFixture fx;
        fx.Texture("MODELS/colour.png");
        // Built anew for each case, so the damage done by one cannot reach the next.
        StaticMeshFile file = FullFile();
        c.spoil(file);
        ExpectRejected(fx.Load(file));
        // The damage has to be found before the first material is requested, so a rejection leaves
        // nothing in the cache to undo.
        EXPECT_EQ(fx.cache->Materials().Size(), 0u);
    }
}

TEST(StaticMeshLoad, AMissingFileLeavesTheEmptyMesh)
{
    StaticMeshFixture fx;
    StaticMesh mesh(fx.cache.get(), &fx.s.settings);
    mesh.Load(fx.device, fx.s.folder.Path() + "MODELS/none.mdl", "", true, true);
    ExpectRejected(mesh);
    // Drops whatever was logged so far, so an empty log below means that none of the three render
    // calls reached the device.
    fx.device->ClearLog();
    mesh.Render(fx.device, MatrixIdentity(), nullptr, Vec3{0, -1, 0});
    mesh.RenderAdditive(fx.device, MatrixIdentity(), Vec3{0, -1, 0});
    mesh.RenderSimple(fx.device, MatrixIdentity());
    EXPECT_TRUE(fx.device->GetLog().empty());
    EXPECT_EQ(mesh.GetMaterialTexture(0), nullptr);
    EXPECT_FALSE(mesh.UsesEnvironmentMap());
}

TEST(StaticMeshLoad, AVertexSplitPastSixteenBitIndicesIsRejected)
{
    // 33,000 positions, each used by two corners with different coordinates: 66,000
    // vertices after the split.
    StaticMeshFile file;
    StaticMeshFile::Object object;
    StaticMeshFile::TexCoords tex;
    // One coordinate for each of the two uses of a position; without this difference the corners
    // would share a vertex and nothing would split.
    tex.coords = {{0, 0}, {1, 1}};
    StaticMeshFile::FaceGroup group;
    // 11,000 triangles with 3 positions each make the 33,000. A 16-bit index reaches 65,535 at
    // most, so 66,000 vertices cannot be addressed.
    constexpr int32_t kTriangles = 11000;
    for (int32_t t = 0; t < kTriangles; ++t)
    {
        for (int k = 0; k < 3; ++k)
            object.positions.push_back({static_cast<float>(t), static_cast<float>(k), 0});
        for (int copy = 0; copy < 2; ++copy)
        {
            const auto corner = static_cast<int32_t>(object.positionIndices.size());
            for (int k = 0; k < 3; ++k)
            {
                object.positionIndices.push_back(3 * t + k);
                tex.indices.push_back(copy);
            }
            group.triangles.push_back({corner, corner + 1, corner + 2});
        }
    }
    object.texCoords = tex;
    object.groups = {group};
    file.objects = {object};
    StaticMeshFixture fx;
    ExpectRejected(fx.Load(file, false));

    // Half as many triangles fit.
    file.objects[0].groups[0].triangles.resize(kTriangles);
    // The arrays are cut together so that indices stay in range. The 11,000 triangles left come
    // from t below 5,500 and use 16,500 positions through 33,000 corners, so splitting each
    // position in two gives 33,000 vertices, which 16-bit indices can address.
    file.objects[0].positions.resize(3 * kTriangles / 2);
    file.objects[0].positionIndices.resize(3 * kTriangles);
    file.objects[0].texCoords->indices.resize(3 * kTriangles);
    for (int32_t& i : file.objects[0].positionIndices)
        i %= 3 * kTriangles / 2;
    EXPECT_TRUE(fx.Load(file, false).IsLoaded());
}

TEST(StaticMeshLoad, AMeshTheOptimiserCannotTakeDrawsInFileOrder)
{
    // 36,000 vertices shared by the triangles of two slots: the optimiser would give each slot
    // its own copies, 72,000 in all.
    constexpr int32_t kTriangles = 12000;
    StaticMeshFile file;
    StaticMeshFile::Object object;
    StaticMeshFile::FaceGroup first, second;
    second.slot = 1;
    for (int32_t t = 0; t < kTriangles; ++t)
        for (int k = 0; k < 3; ++k)
            object.positions.push_back({static_cast<float>(t), static_cast<float>(k), 0});
    // The second round repeats the triangles of the first for the other slot. Their corners differ
    // in nothing, so they share the same 36,000 vertices, a number that still fits 16-bit indices.
    for (int copy = 0; copy < 2; ++copy)
        for (int32_t t = 0; t < kTriangles; ++t)
        {
            const auto corner = static_cast<int32_t>(object.positionIndices.size());
            for (int k = 0; k < 3; ++k)
                object.positionIndices.push_back(3 * t + k);
            (copy == 0 ? first : second).triangles.push_back({corner, corner + 1, corner + 2});
        }
    object.groups = {first, second};
    file.objects = {object};
    file.materials = {MaterialWith("A", 0, {}), MaterialWith("B", 1, {})};
    StaticMeshFixture fx;
    const StaticMesh& mesh = fx.Load(file, false);
    ASSERT_TRUE(mesh.IsLoaded());
    const StaticGeometry& g = *mesh.geometry;
    // Being unable to optimise is not a failure: the mesh counts as loaded and still gets both its
    // buffers.
    EXPECT_NE(g.vertexBuffer.Get(), nullptr);
    EXPECT_NE(g.indexBuffer.Get(), nullptr);
    EXPECT_EQ(g.Vertices().size(), size_t{3 * kTriangles});
    ASSERT_EQ(g.Indices().size(), size_t{6 * kTriangles});
    ASSERT_EQ(g.segments.size(), 2u);
    for (uint32_t s = 0; s < 2; ++s)
    {
        SCOPED_TRACE(s);
        const MeshSegment& segment = *g.segments[s];
        // Slot 0 owns indices 0 to 35,999 and slot 1 the 36,000 after them. Both segments span the
        // whole vertex range, because neither has vertices of its own.
        EXPECT_EQ(segment.startIndex, s * 3 * kTriangles);
        EXPECT_EQ(segment.primitiveCount, uint32_t{kTriangles});
        EXPECT_EQ(segment.firstVertex, 0u);
        EXPECT_EQ(segment.lastVertex, uint32_t{3 * kTriangles - 1});
    }
    // Samples the buffer in steps of 997 instead of testing all 72,000 entries. Each half counts
    // up from 0 to 35,999, so entry 36,889 must hold 889.
    for (size_t i = 0; i < g.Indices().size(); i += 997)
        EXPECT_EQ(g.Indices()[i], i % (3 * kTriangles));
    // Both slots collide, so the repeated triangles count too: 24,000 in all.
    EXPECT_EQ(mesh.collisionMesh->GetTriangleCount(), size_t{2 * kTriangles});
}

TEST(StaticMeshCollision, QueriesTestTheSegmentBoxGrownByTheRadius)
{
    StaticMeshFixture fx;
    const StaticMesh& cube = fx.Load(CubeFile());
    ASSERT_TRUE(cube.IsLoaded());
    struct Case
    {
        const char* name;
        Vec3 start, end;
        float radius; // below 0: a ray
        bool hit;
        Vec3 point, centre;
    };
    // The expected centre of a sphere lies one radius above the contact point: 1 + 1 = 2. The
    // sliding sphere moves at y = 1.5, and its box reaches the face at y = 1 once it has grown to
    // 0.5 to 2.5. The sphere at x = 5 grows only to 4 and stays clear of the cube, which ends at
    // 1.
    const Case cases[] = {
        {"ray down onto the top", {0.25f, 5, -0.5f}, {0.25f, -5, -0.5f}, -1, true, {0.25f, 1, -0.5f}, {}},
        {"ray out of the inside", {0.25f, 0.5f, -0.5f}, {0.25f, 5, -0.5f}, -1, false, {}, {}},
        {"ray beside the cube", {3, 5, 0}, {3, -5, 0}, -1, false, {}, {}},
        {"sphere dropped onto the top", {0, 4, 0}, {0, 1.5f, 0}, 1, true, {0, 1, 0}, {0, 2, 0}},
        // The segment's own box lies above the top face: only the radius brings the face in.
        {"sphere sliding over the top", {-0.5f, 1.5f, 0}, {0.5f, 1.5f, 0}, 1, true, {0, 1, 0}, {0, 2, 0}},
        {"sphere far beside the cube", {5, 0, 0}, {5, 1, 0}, 1, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No expected result contains 7, so a query that writes to its outputs and then reports a
        // miss is noticed.
        Vec3 point{7, 7, 7}, centre{7, 7, 7}, normal{7, 7, 7};
        const bool hit = c.radius < 0 ? cube.Raycast(c.start, c.end, point, normal)
                                      : cube.SweepSphere(c.start, c.end, c.radius, centre, point, normal);
        ASSERT_EQ(hit, c.hit);
        if (!hit)
        {
            EXPECT_EQ(point.x, 7.0f); // outputs untouched
            continue;
        }
        EXPECT_NEAR(point.x, c.point.x, 1e-5f);
        EXPECT_NEAR(point.y, c.point.y, 1e-5f);
        EXPECT_NEAR(point.z, c.point.z, 1e-5f);
        EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
        if (c.radius >= 0)
        {
            EXPECT_NEAR(centre.x, c.centre.x, 1e-5f);
            EXPECT_NEAR(centre.y, c.centre.y, 1e-5f);
            EXPECT_NEAR(centre.z, c.centre.z, 1e-5f);
        }
    }

    // A mesh without a collision mesh hits nothing.
    const StaticMesh& missing = fx.Load(std::vector<uint8_t>{1, 2, 3});
    // Three bytes are too few for a mesh file, so the load was rejected and there is no collision
    // mesh; both queries must cope with that and report a miss.
    Vec3 point, centre, normal;
    EXPECT_FALSE(missing.Raycast({0, 5, 0}, {0, -5, 0}, point, normal));
    EXPECT_FALSE(missing.SweepSphere({0, 5, 0}, {0, -5, 0}, 1, centre, point, normal));
}

TEST(StaticMeshLoad, TheCacheLoadsMeshesThroughTheEngineLoadersItIsGiven)
{
    StaticMeshFixture fx;
    fx.Write("MODELS/cube.mdl", formats::WriteStaticMesh(CubeFile()));
    // The loaders must be in place before the first mesh is requested, because a cache without
    // them answers 0, as the last check shows.
    fx.cache->SetEngineResources(&GetEngineLoaders());
    const ResourceId id = fx.cache->AddStaticMesh(fx.device, "MODELS/cube.mdl", "", true, true, false);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(FromId<StaticMesh>(id)->IsLoaded());
    // Case and the kind of slash make no difference to the lookup, so this finds the entry made
    // above and takes a second reference to it.
    EXPECT_EQ(fx.cache->AddStaticMesh(fx.device, "models\\CUBE.MDL", "", true, true, false), id);
    // A missing file still gives a cached mesh, one that draws nothing.
    const ResourceId missing = fx.cache->AddStaticMesh(fx.device, "MODELS/gone.mdl", "", true, true, false);
    ASSERT_NE(missing, 0u);
    EXPECT_FALSE(FromId<StaticMesh>(missing)->IsLoaded());
    // Both meshes are cached at this point, so the one that failed to load has to come through
    // being invalidated and restored as well.
    fx.cache->InvalidateAll();
    fx.cache->RestoreAll(fx.device);
    // Two releases answer the two adds of the cube, which lets the purge drop it. The one mesh
    // left is that of the missing file, whose reference was not released.
    fx.cache->ReleaseStaticMesh(id);
    fx.cache->ReleaseStaticMesh(id);
    fx.cache->PurgeAll();
    EXPECT_EQ(fx.cache->StaticMeshes().Size(), 1u);

    // Given when the cache is made, the loaders serve it from the start; a cache made without them loads no
    // mesh at all.
    RefManager later(&fx.s.settings, nullptr, fx.s.folder.Path(), &GetEngineLoaders());
    EXPECT_NE(later.AddStaticMesh(fx.device, "MODELS/cube.mdl", "", true, true, false), 0u);
    RefManager without(&fx.s.settings, nullptr, fx.s.folder.Path());
    EXPECT_EQ(without.AddStaticMesh(fx.device, "MODELS/cube.mdl", "", true, true, false), 0u);
}
} // namespace
