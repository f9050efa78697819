/*
 * Each test edits a small scene description in memory, writes it out as a scene file in the
 * fixture's folder, loads it back and compares the resulting Scene with hand-worked values.
 * MinimalScene is the common starting point: one mesh of two triangles, one material, a light, a
 * marker and a path, so a test changes just the field it is about. Damaged or absent files go
 * through ExpectRejected, which demands a wholly empty scene. Material reference counts are read
 * at chosen moments, so where a scene's scope ends matters. The last tests go through the cache
 * instead of loading directly and must release what they add.
 */
#include "SceneFixture.h"

#include "engine/EngineLoaders.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace formats;
using scenefixtures::MaterialWith;
using scenefixtures::MinimalScene;
using scenefixtures::Square;

namespace
{
// A load that fails part way must leave nothing behind: no lists, no counts, no trees. The
// function returns void because ASSERT_NE needs that, and a failed ASSERT ends this helper but not
// the test that called it.
void ExpectRejected(const Scene& scene)
{
    EXPECT_FALSE(scene.IsLoaded());
    EXPECT_TRUE(scene.meshes.empty());
    EXPECT_TRUE(scene.materials.empty());
    EXPECT_TRUE(scene.lights.empty());
    EXPECT_TRUE(scene.markers.empty());
    EXPECT_TRUE(scene.paths.empty());
    EXPECT_EQ(scene.materialCount, 0u);
    EXPECT_EQ(scene.partCount, 0u);
    EXPECT_EQ(scene.sceneQuadtree, nullptr);
    EXPECT_EQ(scene.sceneOctree, nullptr);
    EXPECT_EQ(scene.collisionQuadtree, nullptr);
    // The collision mesh is the exception: it stays allocated but empty, so callers can query it
    // without a null check. ASSERT guards the two dereferences that follow.
    ASSERT_NE(scene.collisionMesh, nullptr);
    EXPECT_EQ(scene.collisionMesh->GetVertexCount(), 0u);
    EXPECT_EQ(scene.collisionMesh->GetTriangleCount(), 0u);
}

// Adds up the parts over both levels of the lists, which are indexed by render class and then by
// the material's slot within that class.
std::size_t PartsIn(const ScenePartLists<ScenePart>& lists)
{
    std::size_t n = 0;
    for (const auto& classLists : lists)
        for (const auto& slot : classLists)
            n += slot.size();
    return n;
}
} // namespace

// Walks through everything one good file yields, so that the later tests can check just their own
// difference from it.
TEST(Scene, MinimalSceneLoadsEveryRecord)
{
    SceneFixture f;
    f.Texture("TOWN/grass.png");
    const auto scene = f.Load(f.WriteScene(MinimalScene()));
    // Stops here on a failed load, since the lines below index into lists that would be empty.
    ASSERT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->firstHeaderColour, 0xFF7F00u);
    EXPECT_EQ(scene->secondHeaderColourPacked, 0x007FFFu);
    EXPECT_EQ(scene->materialCount, 1u);
    EXPECT_EQ(scene->materialNames, std::vector<std::string>{"MATERIAL0"});
    ASSERT_NE(scene->materials[0], nullptr);
    // "art\ground\grass.png" keeps its file name, upper-cased, after the scene's folder.
    EXPECT_TRUE(scene->materials[0]->hasMainTexture);
    EXPECT_NE(scene->materials[0]->name.find("TOWN/GRASS.PNG"), std::string::npos)
        << scene->materials[0]->name;

    ASSERT_EQ(scene->meshes.size(), 1u);
    const SceneMesh& mesh = *scene->meshes[0];
    EXPECT_EQ(mesh.vertexFormat, SceneVertexFormat::k36);
    EXPECT_EQ(mesh.vertexStride, 36u);
    EXPECT_EQ(mesh.vertexCount, 4u);
    ASSERT_EQ(mesh.parts.size(), 1u);
    EXPECT_EQ(mesh.parts[0]->triangleCount, 2u);
    EXPECT_TRUE(mesh.parts[0]->enabled);
    EXPECT_EQ(scene->partCount, 1u);
    EXPECT_EQ(scene->triangleCount, 2u);
    // The size of a class list is its number of material slots, not of parts; one material of
    // class 0 gives one slot. The next line counts the parts themselves.
    EXPECT_EQ(scene->partLists[0].size(), 1u);
    EXPECT_EQ(PartsIn(scene->partLists), 1u);
    EXPECT_NE(scene->sceneQuadtree, nullptr);
    EXPECT_EQ(scene->sceneOctree, nullptr);
    EXPECT_NE(scene->collisionQuadtree, nullptr);
    EXPECT_EQ(scene->collisionMesh->GetTriangleCount(), 2u);
    EXPECT_EQ(scene->boundsMaximum, (Vec3{10, 0, 10}));

    ASSERT_EQ(scene->lights.size(), 1u);
    EXPECT_EQ(scene->lights[0]->name, "TORCH");
    EXPECT_EQ(scene->lights[0]->dataText, "flicker");
    EXPECT_EQ(scene->lights[0]->deviceLight.type, LightType::Spot);
    EXPECT_FLOAT_EQ(scene->lights[0]->deviceLight.range, 12.0f);
    ASSERT_EQ(scene->markers.size(), 1u);
    EXPECT_EQ(scene->GetMarker(0)->name, "START");
    EXPECT_EQ(scene->GetMarker(0)->dataText, "facing east");
    EXPECT_EQ(scene->GetMarker(0)->position, (Vec3{4, 0, 5}));
    EXPECT_FLOAT_EQ(scene->GetMarker(0)->matrix.m[0][2], 1.0f);
    EXPECT_FLOAT_EQ(scene->GetMarker(0)->matrix.m[3][3], 1.0f);
    ASSERT_EQ(scene->paths.size(), 1u);
    EXPECT_EQ(scene->GetPath(0)->Name(), "CAMERA");
    EXPECT_TRUE(scene->GetPath(0)->IsClosed());
    EXPECT_EQ(scene->GetPath(0)->PointCount(), 3u);
    EXPECT_FLOAT_EQ(scene->GetPath(0)->TotalLength(), 20.0f + std::sqrt(200.0f));
    EXPECT_EQ(scene->GetPath(0)->DataText(), "slow");
}

// With a scale of 2 the marker at (4, 0, 5) moves to (8, 0, 10) and the bounds grow from 10 to 20,
// while the light's range stays 12. Anyone changing the scaling must keep distances such as the
// range out of it.
TEST(Scene, ScaleMultipliesPositionsNotRanges)
{
    SceneFixture f;
    SceneFile file = MinimalScene();
    file.scale = 2;
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->boundsMaximum, (Vec3{20, 0, 20}));
    EXPECT_EQ(scene->lights[0]->position, (Vec3{2, 4, 6}));
    EXPECT_FLOAT_EQ(scene->lights[0]->deviceLight.range, 12.0f);
    EXPECT_EQ(scene->GetMarker(0)->position, (Vec3{8, 0, 10}));
    EXPECT_EQ(scene->GetPath(0)->Origin(), (Vec3{0, 20, 0}));
}

// A file with no materials is still a valid scene. The material list then holds one null entry, so
// index 0 exists but has to be tested before use.
TEST(Scene, WithoutMaterialsEveryPartIsDisabledAndNothingCollides)
{
    SceneFixture f;
    SceneFile file = MinimalScene();
    file.materials.clear();
    file.textures.clear();
    // This square asks for material 3, which does not exist; its part must come out with index 0,
    // like the first one.
    file.meshes.push_back(Square(20, 0, 5, 3));
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->materialCount, 1u);
    EXPECT_EQ(scene->materials[0], nullptr);
    for (const auto& mesh : scene->meshes)
        for (const auto& part : mesh->parts)
        {
            EXPECT_FALSE(part->enabled);
            EXPECT_EQ(part->materialIndex, 0);
            EXPECT_EQ(part->renderClass, 0);
        }
    // Disabled parts are still sorted into the lists, so code that walks the lists has to look at
    // the enabled flag itself.
    EXPECT_EQ(PartsIn(scene->partLists), 2u);
    EXPECT_EQ(scene->collisionMesh->GetTriangleCount(), 0u);
}

// A corner shares the vertex of its point when its attributes equal those of the first corner that
// used the point; otherwise it gets a new vertex. It is not compared with the vertices added later
// for the same point, so the vertex count can be higher than a full search would give.
TEST(Scene, CornersWeldOnlyWithTheirPointsFirstCorner)
{
    struct Case
    {
        const char* name;
        std::vector<Vec2f> cornerUvs; // one per corner; corner i uses texture coordinate i
        std::uint32_t vertices;
    };
    // Corners: (0, 1, 2), (0, 2, 3), (0, 3, 1) over points 0..3; point 0 is shared three times.
    const std::vector<Case> cases = {
        {"equal corners share", {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 1}, {1, 0}}, 4},
        {"one differing corner", {{0, 0}, {1, 0}, {1, 1}, {5, 5}, {1, 1}, {0, 1}, {0, 0}, {0, 1}, {1, 0}}, 5},
        {"X then Y, Y", {{0, 0}, {1, 0}, {1, 1}, {5, 5}, {1, 1}, {0, 1}, {5, 5}, {0, 1}, {1, 0}}, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneFixture f;
        SceneFile file = MinimalScene();
        SceneFile::Mesh& mesh = file.meshes[0];
        // Without normals the texture coordinates are what tells corners apart, and no normal
        // index list of the old length is left beside the nine new corners.
        mesh.normals.reset();
        mesh.cornerPoints = {0, 1, 2, 0, 2, 3, 0, 3, 1};
        SceneFile::TexCoords tex;
        for (std::int32_t i = 0; i < 9; ++i)
            tex.channel0.push_back(i);
        tex.coords = c.cornerUvs;
        mesh.texCoords = tex;
        // Triangles name corners, not points, hence the plain run from 0 to 8.
        mesh.groups = {{0, 0, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, {}}};
        const auto scene = f.Load(f.WriteScene(file));
        ASSERT_TRUE(scene->IsLoaded());
        // 24 bytes are a position of 12, a colour of 4 and one texture coordinate pair of 8.
        EXPECT_EQ(scene->meshes[0]->vertexFormat, SceneVertexFormat::k24);
        EXPECT_EQ(scene->meshes[0]->vertexCount, c.vertices);
    }
}

// A mesh with two texture channels stores a second coordinate pair per vertex and lets each group
// name a second material. Both vertex layouts are tried, with and without normals.
TEST(Scene, TwoTextureChannelsCarryASecondMaterialPerGroup)
{
    SceneFixture f;
    f.Texture("TOWN/grass.png");
    f.Texture("TOWN/light.png");
    SceneFile file = MinimalScene();
    file.textures.push_back({"light.png", 1});
    file.materials.push_back(MaterialWith(1, 1));
    for (const bool normals : {false, true})
    {
        SCOPED_TRACE(normals ? "with normals" : "without normals");
        SceneFile::Mesh mesh = Square(0, 0, 10, 0, normals);
        mesh.twoChannel = true;
        mesh.texCoords->channel1 = {3, 2, 1, 0};
        mesh.groups[0].secondMaterial = 1;
        file.meshes = {mesh};
        const auto scene = f.Load(f.WriteScene(file));
        ASSERT_TRUE(scene->IsLoaded());
        const SceneMesh& m = *scene->meshes[0];
        EXPECT_EQ(m.vertexFormat, normals ? SceneVertexFormat::k44 : SceneVertexFormat::k32);
        // The second coordinate pair adds 8 bytes to either layout: 24 becomes 32, and 36 with
        // normals becomes 44.
        EXPECT_EQ(m.vertexStride, normals ? 44u : 32u);
        EXPECT_EQ(m.parts[0]->material, scene->materials[0]);
        EXPECT_EQ(m.parts[0]->secondMaterial, scene->materials[1]);
    }
    // Each scene died at the end of its loop pass, so both the first and the second material
    // references of its parts must have been given back.
    EXPECT_EQ(f.MaterialReferences(), 0);
}

// The render class of a part follows from which texture slots its material fills, whether the base
// image has alpha, and three flags. The table pins down which rule wins when several apply.
TEST(Scene, RenderClassesFollowTheMaterialRules)
{
    using S = MaterialRecord;
    struct Case
    {
        const char* name;
        std::vector<std::pair<S::TextureSlot, std::int32_t>> slots; // texture 0 opaque, 1 with alpha
        std::int32_t noDepthWrite;
        std::int32_t earlyAlpha;
        std::int32_t colourKeyFlag;
        std::int32_t expected;
    };
    // Some rows show precedence: a normal map alone gives 8 but yields to a reflection, which
    // gives 4. A reflection mask needs a base or an environment map to count, and an environment
    // map without the mask changes nothing. Turning depth writes off moves alpha from 2 to 3 and
    // reflection from 4 to 10. The colour key row with -1 shows that a nonzero flag is not enough.
    const std::vector<Case> cases = {
        {"base, opaque image", {{S::Colour, 0}}, 0, 0, 0, 0},
        {"base, image with alpha", {{S::Colour, 1}}, 0, 0, 0, 2},
        {"base with alpha, no depth write", {{S::Colour, 1}}, 1, 0, 0, 3},
        {"base with alpha, early", {{S::Colour, 1}}, 0, 1, 0, 1},
        {"alpha slot", {{S::Colour, 0}, {S::Opacity, 0}}, 0, 0, 0, 2},
        {"base, alpha and added layer", {{S::Colour, 0}, {S::Opacity, 0}, {S::AdditiveLayer, 0}}, 0, 0, 0, 0},
        {"added layer only", {{S::AdditiveLayer, 0}}, 0, 0, 0, 6},
        {"multiplied layer only", {{S::MultiplyLayer, 0}}, 0, 0, 0, 7},
        {"reflection with base", {{S::Colour, 0}, {S::ReflectionMask, 0}}, 0, 0, 0, 4},
        {"reflection, no depth write", {{S::Colour, 0}, {S::ReflectionMask, 0}}, 1, 0, 0, 10},
        {"reflection without base", {{S::ReflectionMask, 0}}, 0, 0, 0, 0},
        {"reflection without base, environment",
         {{S::ReflectionMask, 0}, {S::EnvironmentMap, 0}},
         0,
         0,
         0,
         9},
        {"environment-mapped, no depth write",
         {{S::Colour, 0}, {S::ReflectionMask, 0}, {S::EnvironmentMap, 0}},
         1,
         0,
         0,
         12},
        {"environment without reflection", {{S::Colour, 0}, {S::EnvironmentMap, 0}}, 0, 0, 0, 0},
        {"normal map", {{S::Colour, 0}, {S::NormalMap, 0}}, 0, 0, 0, 8},
        {"normal map with reflection",
         {{S::Colour, 0}, {S::NormalMap, 0}, {S::ReflectionMask, 0}},
         0,
         0,
         0,
         4},
        {"colour key", {{S::Colour, 0}}, 0, 0, 1, 2},
        {"colour key flag -1", {{S::Colour, 0}}, 0, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneFixture f;
        f.Texture("TOWN/opaque.png", 0xFF808080u);
        // The left half is fully transparent and the right half opaque, so the image really
        // carries alpha; the other one is opaque throughout.
        f.s.folder.Write(
            "TOWN/alpha.png",
            PngFileBytes(MakeImage(8, 8, true,
                                   [](uint32_t x, uint32_t) { return x < 4 ? 0x00FFFFFFu : 0xFFFFFFFFu; })));
        SceneFile file = MinimalScene();
        file.textures = {{"opaque.png", 0}, {"alpha.png", 1}};
        // A texture of -1 means none, so just the slots named by the case are filled, and a case
        // without a base texture really has none.
        S material = MaterialWith(0, -1);
        for (const auto& [slot, texture] : c.slots)
            material.textures[slot] = texture;
        // These two flags carry the case's depth-write and early-alpha choices.
        material.flagL = c.noDepthWrite;
        material.flagM = c.earlyAlpha;
        material.colourKeyFlag = c.colourKeyFlag;
        // A second material of class 0 before it shows that slots count per class.
        S first = MaterialWith(1, 0);
        file.materials = {first, material};
        const auto scene = f.Load(f.WriteScene(file));
        ASSERT_TRUE(scene->IsLoaded());
        EXPECT_EQ(scene->meshes[0]->parts[0]->renderClass, c.expected);
        // Slots are handed out in file order, not by material index. The material under test has
        // index 0 but is read second, so when it is also of class 0 it gets slot 1; in another
        // class it is the first and gets slot 0.
        EXPECT_EQ(scene->meshes[0]->parts[0]->materialSlot, c.expected == 0 ? 1 : 0);
        EXPECT_EQ(scene->partLists[static_cast<std::size_t>(c.expected)].size(), c.expected == 0 ? 2u : 1u);
    }
}

// Checks how byte colours and the strength values are turned into device material values, and what
// happens when several layers and a reflection meet in one material.
TEST(Scene, MaterialColoursLayersAndReflectionPlane)
{
    SceneFixture f;
    f.Texture("TOWN/grass.png");
    SceneFile file = MinimalScene();
    MaterialRecord& m = file.materials[0];
    // Four colours of three values each. The first is the diffuse one: its 51 becomes 51 / 255 =
    // 0.2 below.
    m.colours = {255, 0, 51, 10, 20, 30, 255, 128, 0, 0, 0, 255};
    // The level multiplies the specular colour (255, 128, 0): 255 gives 0.5, and 128 / 255 * 0.5
    // gives 0.25098.
    m.specularLevel = 0.5f;
    // The file holds the power as a fraction and the device gets it times 100, so 0.25 becomes 25.
    m.power = 0.25f;
    m.materialValue = 77;
    m.textures[MaterialRecord::AdditiveLayer] = 0;
    m.textures[MaterialRecord::MultiplyLayer] = 0;
    m.textures[MaterialRecord::ReflectionMask] = 0;
    m.stage0Scroll = MaterialRecord::Scroll{0.5f, 0.25f};
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    const Material& material = *scene->materials[0];
    EXPECT_FLOAT_EQ(material.deviceMaterial.diffuse.b, 0.2f);
    EXPECT_FLOAT_EQ(material.deviceMaterial.specular.r, 0.5f);
    EXPECT_NEAR(material.deviceMaterial.specular.g, 0.25098f, 1e-5f);
    EXPECT_FLOAT_EQ(material.deviceMaterial.emissive.b, 1.0f);
    EXPECT_FLOAT_EQ(material.deviceMaterial.power, 25.0f);
    EXPECT_EQ(material.sceneValue, 77);
    // Both an added and a multiplied layer are set, and the multiplied one decides the kind.
    EXPECT_EQ(material.secondLayerKind, 7);
    EXPECT_TRUE(material.reflective);
    EXPECT_TRUE(material.HasStageAnimation(0));
    // The reflection outranks both layers when the class is chosen.
    EXPECT_EQ(scene->meshes[0]->parts[0]->renderClass, 4);
    // The plane goes through the mesh origin with the mean of normalize((C - B) x (B - A))
    // over the file's triangles, which for this winding points down.
    EXPECT_NEAR(material.reflectionNormal.y, -1.0f, 1e-6f);
    EXPECT_NEAR(material.reflectionPlane.d, 0.0f, 1e-6f);
}

// Three meshes show the three outcomes for collision: a one-sided material, a two-sided one, and
// one that does not collide. Index offsets and triangle order are checked because the meshes are
// joined into a single collision mesh.
TEST(Scene, CollidableTwoSidedGroupsReachTheCollisionMeshReversedAndOffset)
{
    SceneFixture f;
    SceneFile file = MinimalScene();
    file.materials[0].doubleSided = 1;
    MaterialRecord solidOneSided = MaterialWith(1, -1);
    MaterialRecord ghost = MaterialWith(2, -1);
    // With collide off the third mesh adds no triangles, although its material is otherwise
    // ordinary.
    ghost.collide = 0;
    file.materials.push_back(solidOneSided);
    file.materials.push_back(ghost);
    SceneFile::Mesh big = Square(0, 0, 10, 1);
    // 100 corners, so the next record's corners start at 100.
    big.cornerPoints.resize(100, 0);
    // The texture index list has one entry per corner, so it must grow together with the corner
    // list.
    big.texCoords->channel0.resize(100, 0);
    SceneFile::Mesh second = Square(20, 0, 10, 0);
    SceneFile::Mesh third = Square(40, 0, 10, 2);
    file.meshes = {big, second, third};
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    const CollisionMesh& collision = *scene->collisionMesh;
    // 100 + 4 + 4: the corners of the third mesh are counted even though none of its triangles are
    // kept, so the offset advances for each record.
    EXPECT_EQ(collision.GetVertexCount(), 108u);
    // Two from the first record, four from the two-sided second, none from the third.
    ASSERT_EQ(collision.GetTriangleCount(), 6u);
    std::uint32_t a = 0, b = 0, c = 0;
    collision.GetTriangle(2, a, b, c);
    // The second mesh's triangle (0, 1, 2) is moved by 100 and stored reversed; for a two-sided
    // material the copy in file order follows directly after it.
    EXPECT_EQ((std::array<std::uint32_t, 3>{a, b, c}), (std::array<std::uint32_t, 3>{102, 101, 100}));
    collision.GetTriangle(3, a, b, c);
    EXPECT_EQ((std::array<std::uint32_t, 3>{a, b, c}), (std::array<std::uint32_t, 3>{100, 101, 102}));
    // The surface id of a triangle is its material index: 1 for the first mesh, 0 for the second.
    EXPECT_EQ(collision.GetSurfaceId(0), 1u);
    EXPECT_EQ(collision.GetSurfaceId(2), 0u);
    // Drawn from both sides: each triangle twice.
    EXPECT_EQ(scene->meshes[1]->parts[0]->triangleCount, 4u);
    // Four triangles of three indices each.
    EXPECT_EQ(scene->meshes[1]->indexCount, 12u);
}

// Collision colours are clamped as signed numbers, so -5 becomes 0. The drawn vertices treat a
// negative value differently and turn it white, so the two conversions cannot be merged.
TEST(Scene, SceneCollisionColoursAreClampedLikeTheCollisionFiles)
{
    SceneFixture f;
    SceneFile file = MinimalScene();
    // All four entries are equal, so blending between corners cannot change the result wherever
    // the ray hits.
    file.meshes[0].colours = {{300, -5, 128}, {300, -5, 128}, {300, -5, 128}, {300, -5, 128}};
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    Vec3 point, normal, colour;
    uint32_t surface = 0;
    // The nearest distance so far goes in and out of the raycast; this start value means that
    // nothing has been hit yet.
    float best = CollisionMesh::kNoHit;
    const CollisionMesh& collision = *scene->collisionMesh;
    // The ray runs straight down through (5, 4). The middle of the square, (5, 5), would lie on
    // the edge shared by its two triangles.
    ASSERT_TRUE(collision.RaycastFull({5, 5, 4}, {5, -5, 4}, collision.GetBoxMin(), collision.GetBoxMax(),
                                      point, normal, surface, colour, best));
    EXPECT_NEAR(colour.x, 1.0f, 1e-6f);
    EXPECT_NEAR(colour.y, 0.0f, 1e-6f);
    EXPECT_NEAR(colour.z, 128.0f / 255.0f, 1e-6f);
}

// The file's own triangle total is set to 1 while its groups hold 2 + 1 triangles. The buffer must
// have room for 3 * 3 = 9 indices, or filling it from the groups would run past its end.
TEST(Scene, IndexBufferIsSizedFromTheGroupsNotTheFilesTotal)
{
    SceneFixture f;
    SceneFile file = MinimalScene();
    file.meshes[0].triangleTotalOverride = 1;
    file.meshes[0].groups.push_back({0, 0, {{1, 2, 3}}, {}});
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    const SceneMesh& mesh = *scene->meshes[0];
    EXPECT_EQ(mesh.indexCount, 9u);
    EXPECT_EQ(mesh.parts[0]->triangleCount, 2u);
    EXPECT_EQ(mesh.parts[1]->triangleCount, 1u);
}

// With five materials the last index is 4. Both -1 and 7 end there, so a negative index does not
// fall back to the first material.
TEST(Scene, GroupMaterialIndicesAreClampedToTheLast)
{
    SceneFixture f;
    SceneFile file = MinimalScene();
    for (std::int32_t i = 1; i < 5; ++i)
        file.materials.push_back(MaterialWith(i, -1));
    file.meshes[0].groups[0].material = -1;
    file.meshes[0].groups.push_back({7, 0, {{1, 2, 3}}, {}});
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->meshes[0]->parts[0]->materialIndex, 4);
    EXPECT_EQ(scene->meshes[0]->parts[1]->materialIndex, 4);
}

// Two records claim index 0. The later one takes the place, and the reference held on the earlier
// one has to be dropped at that moment or it would leak.
TEST(Scene, ADuplicateMaterialIndexGivesBackTheFirstMaterial)
{
    SceneFixture f;
    f.Texture("TOWN/grass.png");
    f.Texture("TOWN/other.png");
    SceneFile file = MinimalScene();
    file.textures.push_back({"other.png", 1});
    file.materialCountOverride = 2;
    file.materials = {MaterialWith(0, 0), MaterialWith(0, 1)};
    {
        const auto scene = f.Load(f.WriteScene(file));
        ASSERT_TRUE(scene->IsLoaded());
        EXPECT_NE(scene->materials[0]->name.find("OTHER.PNG"), std::string::npos);
        // The scene's and the part's reference on the second; none left on the first.
        EXPECT_EQ(f.MaterialReferences(), 2);
    }
    EXPECT_EQ(f.MaterialReferences(), 0);
}

// A path keeps its first spline and ignores further ones, and a path without any spline is
// dropped. Indices therefore close up: AFTER is third in the file but second in the scene.
TEST(Scene, PathsKeepTheFirstSplineOnly)
{
    SceneFixture f;
    SceneFile file = MinimalScene();
    PathRecord& path = file.records.paths[0];
    PathRecord::SubPath second;
    second.closed = true;
    second.points = {{1, 1, 1}, {2, 2, 2}};
    path.subPaths.push_back(second);
    PathRecord empty;
    empty.name = "NOTHING";
    // This text belongs to the dropped path. The reader has to consume it to stay in step, yet it
    // must not turn up on the next path, whose text is checked to be empty.
    empty.data = "lost";
    file.records.paths.push_back(empty);
    PathRecord after;
    after.name = "AFTER";
    after.subPaths = {{false, {{0, 0, 0}, {3, 4, 0}}, {}}};
    file.records.paths.push_back(after);
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    ASSERT_EQ(scene->paths.size(), 2u);
    EXPECT_EQ(scene->GetPath(0)->PointCount(), 3u);
    EXPECT_FLOAT_EQ(scene->GetPath(0)->TotalLength(), 20.0f + std::sqrt(200.0f));
    EXPECT_EQ(scene->GetPath(1)->Name(), "AFTER");
    EXPECT_FALSE(scene->GetPath(1)->IsClosed());
    EXPECT_EQ(scene->GetPath(1)->DataText(), "");
    // An open path of one leg from (0, 0, 0) to (3, 4, 0), so its length is 5 with no way back
    // added.
    EXPECT_FLOAT_EQ(scene->GetPath(1)->TotalLength(), 5.0f);
}

// With both switches off the scene gets an octree in place of the quadtree, and the collision mesh
// stays empty, with no tree of either kind.
TEST(Scene, OctreeWhenTheQuadtreeIsNotAskedForAndNoCollisionTreeWithoutCollide)
{
    SceneFixture f;
    const auto scene = f.Load(f.WriteScene(MinimalScene()), false, false);
    ASSERT_TRUE(scene->IsLoaded());
    EXPECT_NE(scene->sceneOctree, nullptr);
    EXPECT_EQ(scene->sceneQuadtree, nullptr);
    EXPECT_EQ(scene->collisionOctree, nullptr);
    EXPECT_EQ(scene->collisionQuadtree, nullptr);
    EXPECT_EQ(scene->collisionMesh->GetVertexCount(), 0u);
}

// A path that leads to no file ends in the same state as a damaged file.
TEST(Scene, MissingFileGivesAnEmptySceneWithAnEmptyCollisionMesh)
{
    SceneFixture f;
    const auto scene = f.Load(f.s.folder.Path() + "TOWN/none.scn");
    ExpectRejected(*scene);
}

// Cuts the file at each length from zero to one byte short of the whole. No part of the format is
// optional at the end, so each of these must be refused, wherever the reader happens to stop.
TEST(Scene, EveryTruncationIsRejectedWhole)
{
    SceneFixture f;
    f.Texture("TOWN/grass.png");
    const std::vector<std::uint8_t> bytes = WriteScene(MinimalScene());
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        const auto scene = f.Load(f.Write("TOWN/cut.scn", cut));
        ExpectRejected(*scene);
        // The rejected scene is still alive here, so the failing load itself must have released
        // the materials it had already taken.
        EXPECT_EQ(f.MaterialReferences(), 0);
    }
    // Shows that the same bytes load when complete, so the refusals above come from the cut and
    // not from the data.
    EXPECT_TRUE(f.Load(f.Write("TOWN/whole.scn", bytes))->IsLoaded());
}

// Each case spoils one count or index and expects the whole file to be refused instead of being
// repaired or loaded in part.
TEST(Scene, CorruptCountsAndIndicesAreRejectedWhole)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, because none of the lambdas in the table captures
        // anything.
        void (*corrupt)(SceneFile&);
    };
    // Many indices lie just one past the end, such as corner or point 4 where there are four, to
    // catch a comparison that is off by one. The huge counts are aimed at size arithmetic:
    // 0x40000000 times 4 is 2^32, which wraps to 0 in 32 bits and would look like a size that
    // fits.
    const std::vector<Case> cases = {
        {"negative mesh count", [](SceneFile& s) { s.meshCountOverride = -1; }},
        {"negative light count", [](SceneFile& s) { s.lightCountOverride = -3; }},
        {"huge marker count", [](SceneFile& s) { s.markerCountOverride = 0x7FFFFFFF; }},
        {"negative material count", [](SceneFile& s) { s.materialCountOverride = -1; }},
        {"texture name slot outside the table", [](SceneFile& s) { s.textures[0].slot = 1; }},
        {"material texture slot outside the table",
         [](SceneFile& s) { s.materials[0].textures[MaterialRecord::NormalMap] = 5; }},
        {"material index outside the materials", [](SceneFile& s) { s.materials[0].slot = 1; }},
        {"negative corner count", [](SceneFile& s) { s.meshes[0].cornerCountOverride = -4; }},
        {"huge corner count", [](SceneFile& s) { s.meshes[0].cornerCountOverride = 0x40000000; }},
        {"corner naming no point", [](SceneFile& s) { s.meshes[0].cornerPoints[2] = 4; }},
        {"negative point index", [](SceneFile& s) { s.meshes[0].cornerPoints[0] = -1; }},
        {"texture index outside the list", [](SceneFile& s) { s.meshes[0].texCoords->channel0[1] = 4; }},
        {"normal index outside the list", [](SceneFile& s) { s.meshes[0].normals->indices[3] = 1; }},
        {"negative colour count", [](SceneFile& s) { s.meshes[0].colourCountOverride = -1; }},
        {"negative group count", [](SceneFile& s) { s.meshes[0].groupCountOverride = -1; }},
        {"huge triangle count",
         [](SceneFile& s) { s.meshes[0].groups[0].triangleCountOverride = 0x7FFFFFF0; }},
        {"triangle corner outside the record",
         [](SceneFile& s) { s.meshes[0].groups[0].triangles[1][2] = 4; }},
        {"negative spline count", [](SceneFile& s) { s.records.paths[0].subPathCountOverride = -1; }},
        {"negative point count",
         [](SceneFile& s) { s.records.paths[0].subPaths[0].pointCountOverride = -2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps material references left by one failure from upsetting
        // the counts of the next.
        SceneFixture f;
        f.Texture("TOWN/grass.png");
        SceneFile file = MinimalScene();
        c.corrupt(file);
        const auto scene = f.Load(f.WriteScene(file));
        ExpectRejected(*scene);
        EXPECT_EQ(f.MaterialReferences(), 0);
    }
}

// 65537 points need indices up to 65536, one more than 16 bits can hold. The mesh is refused
// although its corners name just a few of those points.
TEST(Scene, MeshBeyondSixteenBitIndicesIsRejected)
{
    SceneFixture f;
    SceneFile file = MinimalScene();
    SceneFile::Mesh& mesh = file.meshes[0];
    mesh.normals.reset();
    mesh.points.resize(65537, Vec3f{1, 1, 1});
    const auto scene = f.Load(f.WriteScene(file));
    ExpectRejected(*scene);
}

// The functions that build resources for the cache return an object even when the file is missing,
// with its collision mesh in place. The caller owns the result and hands it to the matching
// destroy function.
TEST(Scene, CacheSeamHandsOutSceneAndCollisionModelAlways)
{
    SceneFixture f;
    Scene* missing = CreateSceneResource(*f.cache, &f.s.settings, f.device, f.s.folder.Path() + "NONE.SCN",
                                         "", true, false, 1);
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(missing->collisionMesh, nullptr);
    DestroySceneResource(missing);
    CollisionModel* model = CreateCollisionModelResource(f.s.folder.Path() + "NONE.COL", 1);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->mesh, nullptr);
    DestroyCollisionModelResource(model);
}

// Two squares far apart share one material, so both parts sit in the same class and slot, and just
// the one below the camera may be collected.
TEST(Scene, VisiblePartsAreThoseInTheFrustum)
{
    SceneFixture f;
    SceneFile file = MinimalScene();
    file.meshes = {Square(-100, -100, 10, 0), Square(100, 100, 10, 0)};
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    Frustum frustum;
    // The camera looks down from a height of 50. The target is shifted by 1 along z because a view
    // exactly parallel to the up vector would leave the look-at matrix undefined.
    const Matrix view = MatrixLookAtLH({-95, 50, -95}, {-95, 0, -94}, {0, 1, 0});
    // A field of view of 0.8 radians reaches about 50 * tan(0.4) = 21 units to each side on the
    // ground, which covers the first square and stays far from the one at 100.
    Camera::UpdateFrustum(frustum, view, MatrixPerspectiveFovLH(0.8f, 1.0f, 1.0f, 100.0f));
    scene->CollectVisibleParts(frustum);
    ASSERT_EQ(scene->visiblePartLists[0].size(), 1u);
    // The visible lists keep the class and slot layout of the full lists; both levels are checked
    // before the part is compared.
    ASSERT_EQ(scene->visiblePartLists[0][0].size(), 1u);
    EXPECT_EQ(scene->visiblePartLists[0][0][0], scene->meshes[0]->parts[0].get());
}

// Reads the vertex buffer back to check the stored bytes, since decoding of colours, normals and
// texture coordinates is finished by the time they are there.
TEST(Scene, CornerAttributesReachTheVerticesDecoded)
{
    SceneFixture f;
    SceneFile file = MinimalScene();
    SceneFile::Mesh& mesh = file.meshes[0];
    mesh.texCoords->coords[0] = {0.25f, 0.75f};
    // Normals are stored as two small numbers each; this pair decodes to a direction close to +x,
    // with y slightly below zero.
    mesh.normals->normals = {{64, 0}};
    // Two colours for four corners: the vertices beyond the end of the list must come out white.
    mesh.colours = {{300, 128, -5}, {0, 0, 0}};
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    const SceneMesh& m = *scene->meshes[0];
    ASSERT_EQ(m.vertexFormat, SceneVertexFormat::k36);
    std::uint8_t* data = nullptr;
    // The lock is paired with the Unlock after the loop. Read-only is enough, as nothing is
    // written.
    ASSERT_TRUE(Succeeded(m.vertexBuffer->Lock(0, 0, &data, LockFlag::kReadOnly)));
    bool found = false;
    for (std::uint32_t v = 0; v < m.vertexCount; ++v)
    {
        // Layout of the 36 bytes: position at 0, normal at 12, colour at 24, texture coordinates
        // at 28.
        const std::uint8_t* at = data + v * 36;
        float position[3], normal[3], uv[2];
        std::uint32_t colour = 0;
        std::memcpy(position, at, 12);
        std::memcpy(normal, at + 12, 12);
        std::memcpy(&colour, at + 24, 4);
        std::memcpy(uv, at + 28, 8);
        // The scene's own copy of the positions must agree with the buffer, vertex by vertex.
        EXPECT_EQ(m.positions[v], (Vec3{position[0], position[1], position[2]}));
        EXPECT_NEAR(normal[0], 1.0f, 1e-3f);
        EXPECT_NEAR(normal[1], -0.006f, 1e-3f);
        // Vertices are recognised by position, so the test does not depend on their order. Exact
        // comparison works because 0 and 10 are stored without rounding.
        if (position[0] == 0.0f && position[2] == 0.0f)
        {
            found = true;
            EXPECT_FLOAT_EQ(uv[0], 0.25f);
            // The second texture coordinate changes sign on loading: 0.75 becomes -0.75.
            EXPECT_FLOAT_EQ(uv[1], -0.75f);
            // 300 is at least 1; 128 stays; -5 counts as 2^32 - 5, so it is white too.
            EXPECT_EQ(colour, 0xFFFF80FFu);
        }
        else if (position[2] == 10.0f && position[0] == 0.0f)
            EXPECT_EQ(colour, 0xFF000000u);
        else
            EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
    m.vertexBuffer->Unlock();
    // Without this the test would pass even if no vertex sat at the corner whose values matter.
    EXPECT_TRUE(found);
}

// One mesh each for a plain, a normal-mapped and a reflective material shows that tangent frames
// and render targets go just to the materials that use them.
TEST(Scene, NormalMappedMeshesGetTangentFramesAndReflectiveMaterialsTheirTargets)
{
    SceneFixture f;
    f.Texture("TOWN/grass.png");
    SceneFile file = MinimalScene();
    MaterialRecord bumped = MaterialWith(1, 0);
    bumped.textures[MaterialRecord::NormalMap] = 0;
    MaterialRecord mirror = MaterialWith(2, 0);
    mirror.textures[MaterialRecord::ReflectionMask] = 0;
    file.materials = {MaterialWith(0, 0), bumped, mirror};
    file.meshes = {Square(0, 0, 10, 0, true), Square(20, 0, 10, 1, true), Square(40, 0, 10, 2, true)};
    const auto scene = f.Load(f.WriteScene(file), true, true, true);
    ASSERT_TRUE(scene->IsLoaded());
    // A mesh without a normal map leaves the list empty, so its size has to be checked before
    // indexing.
    EXPECT_TRUE(scene->meshes[0]->tangents.empty());
    const SceneMesh& mesh = *scene->meshes[1];
    EXPECT_EQ(mesh.parts[0]->renderClass, 8);
    ASSERT_EQ(mesh.tangents.size(), mesh.vertexCount);
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        // u grows along x on the square; the normal is up, so the binormal is up x x.
        EXPECT_NEAR(mesh.tangents[v].x, 1.0f, 1e-5f);
        EXPECT_NEAR(mesh.normals[v].y, 1.0f, 1e-5f);
        // (0, 1, 0) x (1, 0, 0) = (0, 0, -1); swapping the operands of the cross product would
        // flip the sign.
        EXPECT_NEAR(mesh.binormals[v].z, -1.0f, 1e-5f);
    }
    EXPECT_EQ(scene->meshes[2]->parts[0]->renderClass, 4);
    EXPECT_TRUE(scene->materials[2]->reflective);
    EXPECT_TRUE(scene->materials[2]->renderTargetWanted);
    EXPECT_FALSE(scene->materials[0]->renderTargetWanted);
}

// The size of a reflection target comes from the hardware record handed to the cache, so the test
// builds its own cache with a record that says 256.
TEST(Scene, ReflectionTargetsTakeTheirSideFromTheCachesHardwareRecord)
{
    struct SmallTargets : HardwareInfo
    {
        SmallTargets() { capValues[CapValue::ShadowTextureSize] = 256; }
    };
    // Declared before the cache, which is given its address, so that it is destroyed after it.
    const SmallTargets hardware;
    SceneFixture f;
    RefManager cache(&f.s.settings, &hardware, f.s.folder.Path());
    // Set before the scene is added, so that the cache can build it with the engine's loaders.
    cache.SetEngineResources(&GetEngineLoaders());
    f.Texture("TOWN/grass.png");
    SceneFile file = MinimalScene();
    MaterialRecord mirror = MaterialWith(0, 0);
    mirror.textures[MaterialRecord::ReflectionMask] = 0;
    file.materials = {mirror};
    f.WriteScene(file, "TOWN/mirror.scn");
    const ResourceId id = cache.AddScene(f.device, "TOWN/mirror.scn", "", true, true, 1, false);
    const Scene* scene = FromId<Scene>(id);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->materials.size(), 1u);
    EXPECT_TRUE(scene->materials[0]->renderTargetWanted);
    EXPECT_EQ(scene->materials[0]->renderTargetWidth, 256u);
    EXPECT_EQ(scene->materials[0]->renderTargetHeight, 256u);
    // Gives back the reference taken by AddScene while the cache still exists.
    cache.ReleaseScene(id);
}

// Follows shared resources from the first request to an empty cache, including the materials that
// the scenes hold.
TEST(Scene, TheCacheSharesScenesAndCollisionModelsByPathAndGivesBackTheirMaterials)
{
    SceneFixture f;
    f.cache->SetEngineResources(&GetEngineLoaders());
    f.Texture("TOWN/grass.png");
    f.WriteScene(MinimalScene(), "TOWN/town.scn");
    f.Write("TOWN/town.col", WriteCollision(scenefixtures::MinimalCollision()));

    const ResourceId town = f.cache->AddScene(f.device, "TOWN/town.scn", "", true, false, 1, false);
    ASSERT_NE(town, 0u);
    // The same file with other letter case and a backslash must give the same id. It still counts
    // as a second request and needs its own release.
    EXPECT_EQ(f.cache->AddScene(f.device, "town\\TOWN.scn", "", true, false, 1, false), town);
    const Scene* scene = FromId<Scene>(town);
    ASSERT_TRUE(scene->IsLoaded());
    EXPECT_NE(scene->sceneQuadtree, nullptr);
    // A missing file gets a usable id too, so it has to be released like the others.
    const ResourceId missing = f.cache->AddScene(f.device, "TOWN/none.scn", "", true, false, 1, false);
    ASSERT_NE(missing, 0u);
    EXPECT_NE(FromId<Scene>(missing)->collisionMesh, nullptr);

    const ResourceId collision = f.cache->AddCollisionModel("TOWN/town.col", 1, false);
    ASSERT_NE(collision, 0u);
    EXPECT_TRUE(FromId<CollisionModel>(collision)->IsLoaded());
    EXPECT_NE(FromId<CollisionModel>(collision)->quadtree, nullptr);

    // Proves that references exist now, which gives the zero sizes at the end their meaning.
    EXPECT_GT(f.MaterialReferences(), 0);
    f.cache->ReleaseScene(town);
    // The second release matches the second AddScene of the same path.
    f.cache->ReleaseScene(town);
    f.cache->ReleaseScene(missing);
    f.cache->ReleaseCollisionModel(collision);
    f.cache->PurgeAll();
    EXPECT_EQ(f.cache->Scenes().Size(), 0u);
    EXPECT_EQ(f.cache->CollisionModels().Size(), 0u);
    // Materials are not released by the test directly; they can disappear because the scenes gave
    // up their references first.
    EXPECT_EQ(f.cache->Materials().Size(), 0u);
    // The loaders are taken away last, after the cached resources are gone.
    f.cache->SetEngineResources(nullptr);
}
