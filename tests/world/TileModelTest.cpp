/*
 * Checks TileModel::Load from the file on disk to the fields of the loaded model. The tests
 * describe a model as a StaticMeshFile, serialise it into the folder of the base fixture, load it
 * with that fixture's device and cache, and compare the result with values worked out by hand. The
 * texture files a case needs are written before the load, since materials are looked up during it.
 * The models hold references in the shared cache, so tests that look at the cache's size first let
 * their models go. Files that are cut short, inconsistent or absent must leave an empty model and
 * no cached material.
 */
#include "world/style/TileModel.h"

#include "app/Material.h"
#include "app/StringUtils.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/render/SceneLight.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Path.h"
#include "tests/engine/StaticMeshFixtures.h"
#include "tests/support/TestVideo.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using formats::MaterialRecord;
using formats::StaticMeshFile;

// The cache and folder of the static mesh tests, loading tile models instead.
class TileFixture : public StaticMeshFixture
{
  public:
    // The file name comes from the number of models held, so two live models never share a file,
    // and after tiles.clear() the numbering starts again at tile0.mdl and overwrites it. The
    // returned reference is good until tiles is cleared or the fixture ends.
    TileModel& LoadTile(const std::vector<uint8_t>& bytes, bool ignoreOffsets = true,
                        const std::string& textureFolder = "")
    {
        const std::string path = Write("MODELS/tile" + std::to_string(tiles.size()) + ".mdl", bytes);
        tiles.push_back(std::make_unique<TileModel>(cache.get()));
        tiles.back()->Load(device, path, textureFolder, ignoreOffsets, true);
        return *tiles.back();
    }
    // Serialises the description and goes through the byte overload, so the loader reads a real
    // file here too. It takes no texture folder; a test that needs one calls the byte overload
    // itself.
    TileModel& LoadTile(const StaticMeshFile& file, bool ignoreOffsets = true)
    {
        return LoadTile(formats::WriteStaticMesh(file), ignoreOffsets);
    }
    // The models hold references to materials in the cache, which belongs to the base class, so
    // they have to be destroyed while the base still exists.
    ~TileFixture() { tiles.clear(); }
    // Declaring the deleted copy constructor below suppresses the implicit default constructor, so
    // it has to be asked for.
    TileFixture() = default;
    TileFixture(const TileFixture&) = delete;
    TileFixture& operator=(const TileFixture&) = delete;

    // Held by pointer so that a reference returned by LoadTile stays valid when a later load makes
    // the vector grow.
    std::vector<std::unique_ptr<TileModel>> tiles;
};

// Uses EXPECT throughout, so a single run reports all of these fields that a failed load left
// filled instead of stopping at the first.
void ExpectEmpty(const TileModel& model)
{
    EXPECT_TRUE(model.positions.empty());
    EXPECT_TRUE(model.cornerVertices.empty());
    EXPECT_TRUE(model.triangles.empty());
    EXPECT_TRUE(model.materials.empty());
    EXPECT_TRUE(model.materialNames.empty());
    EXPECT_TRUE(model.lights.empty());
    EXPECT_TRUE(model.markers.empty());
    EXPECT_TRUE(model.paths.empty());
    EXPECT_EQ(model.collision, nullptr);
    EXPECT_EQ(model.materialCount, 0);
}

// With the default tolerance of 0 the match must be exact, which suits small whole numbers and
// binary fractions. Values that went through a division by 255 or through trigonometry pass a
// tolerance.
void ExpectVec3(const Vec3& v, float x, float y, float z, float tolerance = 0.0f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// One triangle (corners 0, 1, 2 over three positions) in a segment of its own.
StaticMeshFile::Object TriangleObject(int16_t slot = 0)
{
    // The triangle lies flat in the plane y = 0, so its face normal can only point straight up or
    // down, which lets a test read the winding from the sign of y. Coordinates, normals and
    // colours are left unset for the caller to add.
    StaticMeshFile::Object object;
    object.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    object.positionIndices = {0, 1, 2};
    StaticMeshFile::FaceGroup group;
    group.slot = slot;
    group.triangles = {{0, 1, 2}};
    object.groups = {group};
    return object;
}

// The six faces have four corners each, which gives 24 corners, while the six normals are shared
// through cornerNormals. Two triangles a face make 12.
TEST(TileModelLoad, ACubeWithoutMaterialsKeepsItsCornerListsAndOneCollideableNoneSlot)
{
    TileFixture fx;
    const TileModel& model = fx.LoadTile(CubeFile());
    EXPECT_EQ(model.positions.size(), 24u);
    EXPECT_EQ(model.cornerVertices.size(), 24u);
    EXPECT_EQ(model.cornerUVs.size(), 24u);
    EXPECT_EQ(model.cornerNormals.size(), 24u);
    EXPECT_EQ(model.normals.size(), 6u);
    // Stops the test when the list is short, because the next line reads its last element. The
    // file gives no colours here, and the corner is expected to be white.
    ASSERT_EQ(model.cornerColours.size(), 24u);
    ExpectVec3(model.cornerColours[23], 1, 1, 1);
    EXPECT_EQ(model.triangles.size(), 12u);
    EXPECT_EQ(model.triangleCount, 12);
    EXPECT_EQ(model.groupCount, 1);
    ExpectVec3(model.boundsMin, -1, -1, -1);
    ExpectVec3(model.boundsMax, 1, 1, 1);
    // A file without material records still gets one slot, named NONE and holding a null material,
    // so a triangle's slot number has an entry to refer to. Code that walks the materials must
    // therefore expect null.
    EXPECT_EQ(model.materialCount, 1);
    EXPECT_EQ(model.materialNames, std::vector<std::string>{"NONE"});
    EXPECT_EQ(model.materials, std::vector<Material*>{nullptr});
    EXPECT_EQ(model.materialUsed, std::vector<bool>{true});
    ASSERT_NE(model.collision, nullptr);
    EXPECT_EQ(model.collision->GetTriangleCount(), 12u);
    // The render lists keep 24 corners, but the collision mesh joins corners at the same position,
    // leaving the 8 points of the cube.
    EXPECT_EQ(model.collision->GetVertexCount(), 8u);
}

// Three segments of three corners each are loaded together, so the results show how indexes are
// shifted when segments are joined and what fills in for data a segment lacks. Corners 0 to 2
// belong to the first segment, 3 to 5 to the second and 6 to 8 to the third.
TEST(TileModelLoad, CornerValuesFollowTheFileRules)
{
    StaticMeshFile file;
    file.materials = {MaterialWith("A", 0, {}), MaterialWith("B", 1, {}), MaterialWith("C", 2, {})};
    // Turns collision off for slot 1, which the third segment uses.
    file.materials[1].collide = 0;
    // Segment 0: coordinates, angle normals, two corner colours, offset (5, 0, 5).
    StaticMeshFile::Object first = TriangleObject(0);
    first.origin = {5, 0, 5};
    // The first list holds one index per corner and the second the values they point at, so
    // corners 1 and 2 share (0.25, 0.75). The normals on the next line are laid out the same way,
    // with two angle bytes for each value.
    first.texCoords = StaticMeshFile::TexCoords{{0, 1, 1}, {{0.5f, 0.5f}, {0.25f, 0.75f}}};
    first.normals = StaticMeshFile::Normals{{0, 0, 1}, {{0, 9}, {64, 0}}};
    // Two colours for three corners: a list shorter than the corners is accepted, and the last
    // corner falls back to white.
    first.colours = {{255, 0, 51}, {0, 255, 0}};
    // Segment 1: no coordinates and no normals, a group past the last slot.
    StaticMeshFile::Object second = TriangleObject(7);
    // Segment 2: a slot whose triangles do not collide.
    StaticMeshFile::Object third = TriangleObject(1);
    file.objects = {first, second, third};

    // The file is the same in both rounds; just the positions, in the render lists and in the
    // collision mesh, depend on the flag.
    for (const bool ignoreOffsets : {true, false})
    {
        SCOPED_TRACE(ignoreOffsets ? "offsets ignored" : "offsets kept");
        TileFixture fx;
        const TileModel& model = fx.LoadTile(file, ignoreOffsets);
        ASSERT_EQ(model.positions.size(), 9u);
        // Corner 1 is (1, 0, 0) in the file. With the origin (5, 0, 5) added it becomes (6, 0, 5);
        // with offsets ignored it stays as written.
        ExpectVec3(model.positions[1], ignoreOffsets ? 1 : 6, 0, ignoreOffsets ? 0 : 5);
        ExpectVec3(model.positions[4], 1, 0, 0); // later segments carry no offset of their own

        // (u, v) is kept as (u, -v, 0); a segment without coordinates appends (0, 0, 0) for its corners.
        ASSERT_EQ(model.uvs.size(), 4u);
        ExpectVec3(model.uvs[1], 0.25f, -0.75f, 0);
        // The first segment brings two values, so its indexes stay 0, 1, 1. The second appends a
        // zero entry at index 2 and the third another at index 3, which makes four values in all.
        EXPECT_EQ(model.cornerUVs, (std::vector<int32_t>{0, 1, 1, 2, 2, 2, 3, 3, 3}));
        ExpectVec3(model.uvs[2], 0, 0, 0);

        // Bytes (0, any) point straight up and (64, 0) almost along x; corners without normals take the
        // last normal read.
        ASSERT_EQ(model.normals.size(), 2u);
        ExpectVec3(model.normals[0], 0, 1, 0, 1e-6f);
        // The expected value fits 255 steps to a full turn: 64 x 360 / 255 is 90.35 degrees, a
        // little past horizontal, so y is its cosine, about -0.0061. With 256 steps the angle
        // would be exactly 90 degrees and y would be 0, outside the tolerance.
        ExpectVec3(model.normals[1], 0.99998f, -0.0061f, 0, 1e-4f);
        // Corners 0 and 1 use normal 0 and corner 2 uses normal 1. That was the last one read, so
        // the six corners of the later segments repeat it, even across a segment boundary.
        EXPECT_EQ(model.cornerNormals, (std::vector<int32_t>{0, 0, 1, 1, 1, 1, 1, 1, 1}));

        // Colour bytes are divided by 255, so 51 becomes 0.2.
        ExpectVec3(model.cornerColours[0], 1, 0, 0.2f, 1e-6f);
        ExpectVec3(model.cornerColours[1], 0, 1, 0);
        ExpectVec3(model.cornerColours[2], 1, 1, 1);

        // Corners number the model's corner lists; slot 7 of three is slot 2.
        ASSERT_EQ(model.triangles.size(), 3u);
        // The second segment's own corners 0, 1, 2 become 3, 4, 5 because three corners come
        // before them.
        EXPECT_EQ(model.triangles[1].a, 3u);
        EXPECT_EQ(model.triangles[1].c, 5u);
        // The slot is clamped to the last one, not wrapped: 7 modulo 3 would give 1.
        EXPECT_EQ(model.triangles[1].slot, 2u);
        EXPECT_EQ(model.triangles[2].slot, 1u);
        // The groups land in slots 0, 2 and 1, so all three count as used. Slot 1 does so although
        // its triangle does not collide.
        EXPECT_EQ(model.materialUsed, (std::vector<bool>{true, true, true}));
        EXPECT_EQ(model.materialNames, (std::vector<std::string>{"A", "B", "C"}));

        // Collideable triangles (a, b, c) enter as (c, b, a), so the front faces down; slot 1 stays out.
        ASSERT_NE(model.collision, nullptr);
        ASSERT_EQ(model.collision->GetTriangleCount(), 2u);
        uint32_t a = 0, b = 0, c = 0;
        model.collision->GetTriangle(0, a, b, c);
        const Vec3 start = model.collision->GetVertex(a);
        // The winding is reversed, so the first collision vertex is the file's corner 2, (0, 0,
        // 1), or (5, 0, 6) with the offset. The third is the file's corner 0. Comparing positions
        // instead of indexes keeps the check independent of how the collision mesh numbers its
        // vertices.
        ExpectVec3(start, ignoreOffsets ? 0 : 5, 0, ignoreOffsets ? 1 : 6);
        ExpectVec3(model.collision->GetVertex(c), ignoreOffsets ? 0 : 5, 0, ignoreOffsets ? 0 : 5);
        EXPECT_NEAR(model.collision->GetNormal(0).y, -1.0f, 1e-6f);
    }
}

// One row of the table below: what the material record contains, then what the loaded material
// must show. Rows are filled by position, so a row that changes a late field has to spell out the
// defaults before it, and reordering the fields would change the meaning of the rows.
struct MaterialCase
{
    const char* name;
    // Pairs of a texture use in the record and a position in the texture table.
    std::vector<std::pair<int, int32_t>> textures;
    // Any colourKey other than 0 keys the picture, -1 included. In the table, flagL = 1 turns
    // depthWrite off just in the rows that have a reflection mask; the opacity and normal map rows
    // keep it on.
    int32_t colourKey = 0, flagL = 0;
    // The cache call: a keyed picture, or the five names of a material (colour, alpha, second,
    // normal, environment), as indexes of the texture table (-1 none).
    bool keyed;
    // The alpha name is the opacity picture until there is a mask, which then takes its place. A
    // colour key drops the alpha name altogether.
    std::array<int, 5> names;
    // In these rows reflective needs a mask with neither a normal map nor an environment map, and
    // alphaBlended needs a mask and an opacity picture together.
    bool reflective = false, depthWrite = true, additive = false, alphaBlended = false;
    // Becomes 7 when the record has a multiply layer. With both layers present, as in "all seven",
    // the kind is still 7 while the second name is the additive layer's picture.
    int32_t secondLayer = 6;
};

TEST(TileModelLoad, MaterialRecordsAskTheCacheAndSetTheFlagsOfTheirRenderType)
{
    using M = MaterialRecord;
    // Table: 0 colour, 1 opacity, 2 mask, 3 layer, 4 normal map, 5 environment, 6 multiply layer.
    const std::vector<MaterialCase> cases = {
        {"colour", {{M::Colour, 0}}, 0, 0, false, {0, -1, -1, -1, -1}},
        {"opacity", {{M::Colour, 0}, {M::Opacity, 1}}, 0, 1, false, {0, 1, -1, -1, -1}},
        {"colour key", {{M::Colour, 0}, {M::Opacity, 1}}, 1, 0, true, {0, -1, -1, -1, -1}},
        {"negative colour key keys too", {{M::Colour, 0}}, -1, 0, true, {0, -1, -1, -1, -1}},
        {"additive layer", {{M::Colour, 0}, {M::AdditiveLayer, 3}}, 0, 0, false, {0, -1, 3, -1, -1}},
        {"multiply layer",
         {{M::MultiplyLayer, 6}},
         0,
         0,
         false,
         {-1, -1, 6, -1, -1},
         false,
         true,
         false,
         false,
         7},
        {"mask reflects", {{M::Colour, 0}, {M::ReflectionMask, 2}}, 0, 0, false, {0, 2, -1, -1, -1}, true},
        {"mask with opacity blends",
         {{M::Colour, 0}, {M::Opacity, 1}, {M::ReflectionMask, 2}},
         0,
         0,
         false,
         {0, 2, -1, -1, -1},
         true,
         true,
         false,
         true},
        {"mask without depth writes",
         {{M::Colour, 0}, {M::Opacity, 1}, {M::ReflectionMask, 2}},
         0,
         1,
         false,
         {0, 2, -1, -1, -1},
         true,
         false,
         false,
         true},
        {"mask and environment",
         {{M::Colour, 0}, {M::ReflectionMask, 2}, {M::EnvironmentMap, 5}},
         0,
         1,
         false,
         {0, 2, -1, -1, 5},
         false,
         false},
        {"normal map", {{M::Colour, 0}, {M::NormalMap, 4}}, 0, 1, false, {0, -1, -1, 4, -1}},
        // A loaded normal map beside a mask is type 5: no reflection, but the blend rules of a mask.
        {"normal map and mask",
         {{M::Colour, 0}, {M::Opacity, 1}, {M::ReflectionMask, 2}, {M::NormalMap, 4}},
         0,
         1,
         false,
         {0, 2, -1, 4, -1},
         false,
         false,
         false,
         true},
        {"all seven",
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}},
         0,
         0,
         false,
         {0, 2, 3, 4, 5},
         false,
         true,
         false,
         true,
         7},
    };
    const std::vector<std::string> pictures = {"colour.png", "opacity.png", "mask.png",    "layer.png",
                                               "normal.png", "env.png",     "multiply.png"};
    for (const MaterialCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each row starts with its own cache, so a material cached by one row
        // cannot answer for the next.
        TileFixture fx;
        for (const std::string& picture : pictures)
            fx.Texture("MODELS/" + picture);
        StaticMeshFile file = CubeFile();
        // Gives each picture the table position that equals its place in the list, so the numbers
        // in the rows serve both the records and the expected names.
        for (size_t i = 0; i < pictures.size(); ++i)
            file.textures.push_back({pictures[i], static_cast<int32_t>(i)});
        MaterialRecord m = MaterialWith("M", 0, c.textures);
        m.colourKeyFlag = c.colourKey;
        m.flagL = c.flagL;
        file.materials = {m};
        const TileModel& model = fx.LoadTile(file);
        ASSERT_EQ(model.materials.size(), 1u);
        const Material* material = model.materials[0];
        ASSERT_NE(material, nullptr);
        // The loader upper-cases the file's texture names, while the pictures were written in
        // lower case, so the expected path is upper-cased too and then passed through the cache's
        // own naming. An index below 0 expects an empty name.
        const auto expectName = [&](const std::string& actual, int index)
        {
            EXPECT_EQ(actual, index < 0 ? std::string()
                                        : fx.cache->CanonicalName(
                                              fx.s.folder.Path() + "MODELS/" +
                                              StringToUpper(pictures[static_cast<size_t>(index)])));
        };
        expectName(material->name, c.names[0]);
        expectName(material->alphaName, c.names[1]);
        expectName(material->secondName, c.names[2]);
        expectName(material->normalMapName, c.names[3]);
        expectName(material->environmentName, c.names[4]);
        EXPECT_EQ(material->mainColorKeyed, c.keyed);
        EXPECT_EQ(material->reflective, c.reflective);
        EXPECT_EQ(material->depthWriteWhenBlended, c.depthWrite);
        EXPECT_EQ(material->additive, c.additive);
        EXPECT_EQ(material->alphaBlended, c.alphaBlended);
        EXPECT_EQ(material->secondLayerKind, c.secondLayer);
    }
}

// Opacity and mask together would make a still picture alpha blended, as in the table above. With
// a video as the colour texture the same record must come out additive instead, and not both.
TEST(TileModelLoad, AVideoBehindAMaskDrawsAdditive)
{
    TileFixture fx;
    fx.Texture("MODELS/mask.png");
    ASSERT_TRUE(WriteTestVideo(fx.s.folder.Path() + "MODELS/flow.avi", TestVideoSpec{}));
    StaticMeshFile file = CubeFile();
    file.textures = {{"flow.avi", 0}, {"mask.png", 1}};
    file.materials = {MaterialWith(
        "M", 0,
        {{MaterialRecord::Colour, 0}, {MaterialRecord::Opacity, 1}, {MaterialRecord::ReflectionMask, 1}})};
    const TileModel& model = fx.LoadTile(file);
    ASSERT_NE(model.materials[0], nullptr);
    ASSERT_NE(model.materials[0]->GetMainVideo(), nullptr);
    EXPECT_TRUE(model.materials[0]->additive);
    EXPECT_FALSE(model.materials[0]->alphaBlended);
}

TEST(TileModelLoad, MaterialValuesAndStageAnimationsReachTheMaterial)
{
    TileFixture fx;
    fx.Texture("MODELS/colour.png");
    StaticMeshFile file = CubeFile();
    file.textures = {{"colour.png", 0}};
    MaterialRecord m = MaterialWith("M", 0, {{MaterialRecord::Colour, 0}});
    m.materialValue = 7;
    // Four red, green, blue triples. The last one supplies the emissive colour, where 51 / 255
    // gives 0.2.
    m.colours = {255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0, 51};
    m.power = 0.5f;
    m.specularLevel = 0.5f;
    m.stage0Flipbook = MaterialRecord::Flipbook{4, 2, 0.25f};
    m.stage1Scroll = MaterialRecord::Scroll{0.5f, -1.0f};
    file.materials = {m};
    const TileModel& model = fx.LoadTile(file);
    const Material& material = *model.materials[0];
    EXPECT_EQ(material.sceneValue, 7);
    EXPECT_FLOAT_EQ(material.deviceMaterial.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(material.deviceMaterial.ambient.g, 1.0f);
    // The specular colour is scaled by specularLevel: 255 / 255 x 0.5 = 0.5.
    EXPECT_NEAR(material.deviceMaterial.specular.b, 0.5f, 1e-6f);
    EXPECT_NEAR(material.deviceMaterial.emissive.b, 0.2f, 1e-6f);
    // The record's power is a fraction that is multiplied by 100, so 0.5 becomes 50.
    EXPECT_FLOAT_EQ(material.deviceMaterial.power, 50.0f);
    // The flipbook and the scroll sit on different stages, so a value written to the wrong stage
    // shows up here.
    EXPECT_TRUE(material.stages[0].flipbookOn);
    EXPECT_EQ(material.stages[0].columns, 4u);
    EXPECT_TRUE(material.stages[1].scrollOn);
    EXPECT_FLOAT_EQ(material.stages[1].scrollSpeedV, -1.0f);
}

// The same file is loaded twice. Without a texture folder the names are looked up beside the
// model, and with one they are looked up there. A wall.png exists in both places, so the resulting
// name tells which folder was used.
TEST(TileModelLoad, TextureNamesKeepTheirLastPartBehindTheFolder)
{
    TileFixture fx;
    fx.Texture("MODELS/wall.png");
    fx.Texture("ART/wall.png");
    StaticMeshFile file = CubeFile();
    file.textures = {{"A\\B\\wall.png", 0}, {"../outside.png", 1}};
    file.materials = {MaterialWith("M", 0, {{MaterialRecord::Colour, 0}}),
                      MaterialWith("N", 1, {{MaterialRecord::Colour, 1}})};
    // Repeats the cube's triangles in slot 1, so that the second material also has triangles of
    // its own.
    file.objects[0].groups.push_back(file.objects[0].groups[0]);
    file.objects[0].groups[1].slot = 1;

    const TileModel& own = fx.LoadTile(file);
    ASSERT_NE(own.materials[0], nullptr);
    EXPECT_EQ(own.materials[0]->name, fx.cache->CanonicalName(fx.s.folder.Path() + "MODELS/WALL.PNG"));
    EXPECT_TRUE(own.materials[0]->hasTexture);
    // A name that climbs out of the folder loads nothing.
    ASSERT_NE(own.materials[1], nullptr);
    EXPECT_EQ(own.materials[1]->name, "");
    EXPECT_FALSE(own.materials[1]->hasTexture);

    // The texture folder is passed with its closing slash. This load goes through the byte
    // overload, which is the one that accepts a folder.
    const TileModel& given = fx.LoadTile(formats::WriteStaticMesh(file), true, fx.s.folder.Path() + "ART/");
    EXPECT_EQ(given.materials[0]->name, fx.cache->CanonicalName(fx.s.folder.Path() + "ART/WALL.PNG"));
    EXPECT_TRUE(given.materials[0]->hasTexture);
}

// The slot count follows the number of records, so two records for slot 0 give two slots and the
// second stays null. The reference count of 1 shows that the model holds the shared material once,
// not once per record.
TEST(TileModelLoad, TheModelHoldsOneReferencePerFilledSlotUntilItGoes)
{
    TileFixture fx;
    fx.Texture("MODELS/colour.png");
    StaticMeshFile file = CubeFile();
    file.textures = {{"colour.png", 0}};
    // Two records for one slot: the later one holds it.
    file.materials = {MaterialWith("FIRST", 0, {}), MaterialWith("SECOND", 0, {{MaterialRecord::Colour, 0}})};
    file.materials[1].slot = 0;
    {
        // Built here and not with LoadTile, which would keep the model alive in tiles. Its
        // reference has to be gone at the end of this block, before the purge and the size check.
        TileModel model(fx.cache.get());
        model.Load(fx.device, fx.Write("MODELS/twice.mdl", formats::WriteStaticMesh(file)), "", true, true);
        ASSERT_EQ(model.materialCount, 2);
        ASSERT_NE(model.materials[0], nullptr);
        EXPECT_TRUE(model.materials[0]->hasTexture);
        EXPECT_EQ(model.materials[1], nullptr);
        EXPECT_EQ(fx.cache->Materials().FindId(IdOf(model.materials[0]))->count, 1);
    }
    fx.cache->PurgeAll();
    EXPECT_EQ(fx.cache->Materials().Size(), 0u);
}

// The file's scale of 2 applies to positions: the light's z goes from 3 to 6, the marker's x from
// 1 to 2 and the path origin's y from 1 to 2. The light's range is not scaled and stays 12.
TEST(TileModelLoad, RecordsBecomeLightsMarkersAndPaths)
{
    TileFixture fx;
    StaticMeshFile file = CubeFile();
    file.scale = 2.0f;
    formats::LightRecord lamp;
    lamp.name = "LAMP";
    lamp.kind = 1;
    lamp.position = {1, 2, 3};
    lamp.range = 12.0f;
    lamp.data = "FLICKER";
    file.records.lights = {lamp};
    formats::MarkerRecord marker;
    marker.name = "TORCH";
    marker.position = {1, 0, 0};
    // Nine values, row by row, of a quarter turn about y. The third must arrive at m[0][2] as 1;
    // read column by column, that element would be -1.
    marker.rotation = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    marker.data = "LEFT";
    file.records.markers = {marker};
    formats::PathRecord path;
    path.name = "DRIP";
    path.origin = {0, 1, 0};
    path.subPaths = {{true, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {}}, {false, {{9, 9, 9}}, {}}};
    path.data = "SLOW";
    file.records.paths = {path};

    const TileModel& model = fx.LoadTile(file);
    ASSERT_EQ(model.lights.size(), 1u);
    EXPECT_EQ(model.lights[0]->name, "LAMP");
    EXPECT_EQ(model.lights[0]->range, 12.0f);
    EXPECT_EQ(model.lights[0]->position.z, 6.0f);
    EXPECT_EQ(model.lights[0]->dataText, "FLICKER");
    ASSERT_EQ(model.markers.size(), 1u);
    EXPECT_EQ(model.markers[0]->position.x, 2.0f);
    EXPECT_EQ(model.markers[0]->matrix.m[0][2], 1.0f);
    EXPECT_EQ(model.markers[0]->matrix.m[3][3], 1.0f);
    // The marker's position is kept apart from its matrix: x is 2 in position, while the
    // translation row stays 0.
    EXPECT_EQ(model.markers[0]->matrix.m[3][0], 0.0f);
    EXPECT_EQ(model.markers[0]->dataText, "LEFT");
    // Only the first line of a path record is kept.
    ASSERT_EQ(model.paths.size(), 1u);
    EXPECT_EQ(model.paths[0]->Name(), "DRIP");
    EXPECT_TRUE(model.paths[0]->IsClosed());
    EXPECT_EQ(model.paths[0]->PointCount(), 3u);
    EXPECT_EQ(model.paths[0]->Origin().y, 2.0f);
    EXPECT_EQ(model.paths[0]->DataText(), "SLOW");
}

// Cuts a complete file at each length from 0 to one byte short of the whole. Since not even the
// longest cut may leave a material in the cache, materials must not be requested until the whole
// file has been read.
TEST(TileModelLoad, EveryTruncationLeavesTheEmptyModelAndAsksNoMaterial)
{
    TileFixture fx;
    fx.Texture("MODELS/colour.png");
    const std::vector<uint8_t> bytes = formats::WriteStaticMesh(FullFile());
    {
        // Loads the uncut bytes first, which proves that the later failures come from the cut and
        // not from the file itself.
        const TileModel& whole = fx.LoadTile(bytes);
        ASSERT_EQ(whole.paths.size(), 1u);
        ASSERT_NE(whole.materials[0], nullptr);
        fx.tiles.clear();
    }
    // The models were cleared above, so their references are gone and the size checks in the loop
    // start from an empty cache.
    fx.cache->PurgeAll();
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        ExpectEmpty(
            fx.LoadTile(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size))));
        EXPECT_EQ(fx.cache->Materials().Size(), 0u);
        // Lets the model go before the next length, which also makes the next load reuse the same
        // file name instead of leaving one file for each length.
        fx.tiles.clear();
    }
}

struct BadTileCase
{
    const char* name;
    // Changes one thing in an otherwise valid description before it is written, so a failure can
    // be tied to that change.
    std::function<void(StaticMeshFile&)> spoil;
};

TEST(TileModelLoad, BadCountsAndIndexesLeaveTheEmptyModel)
{
    // The bad indexes sit mostly at the edge of the valid range: 24 is one past corners 0 to 23,
    // and -1 is one before the first. The two override fields write a count that disagrees with
    // the data that follows. A material record with a slot out of range fails the load, unlike a
    // triangle group's slot, which is clamped.
    const std::vector<BadTileCase> cases = {
        {"material slot outside the slots", [](StaticMeshFile& f) { f.materials[0].slot = 1; }},
        {"texture index outside the table",
         [](StaticMeshFile& f) { f.materials[0].textures[MaterialRecord::NormalMap] = 1; }},
        {"texture table position outside the table", [](StaticMeshFile& f) { f.textures[0].slot = 3; }},
        {"corner outside the segment's vertices",
         [](StaticMeshFile& f) { f.objects[0].positionIndices[2] = 24; }},
        {"coordinate index outside the segment",
         [](StaticMeshFile& f) { f.objects[0].texCoords->indices[1] = 24; }},
        {"normal index outside the segment",
         [](StaticMeshFile& f) { f.objects[0].normals->indices[0] = -1; }},
        {"triangle corner outside the segment",
         [](StaticMeshFile& f) { f.objects[0].groups[0].triangles[0][2] = 24; }},
        {"more colours than corners",
         [](StaticMeshFile& f) {
             // One more than the segment's 24 corners. Fewer colours than corners are accepted, so
             // this is the nearest count that has to fail.
             f.objects[0].colours.assign(25, formats::Colour16{1, 1, 1});
         }},
        {"vertex count past the end",
         [](StaticMeshFile& f) { f.objects[0].positionCountOverride = 1 << 28; }},
        {"negative segment count", [](StaticMeshFile& f) { f.objectCountOverride = -1; }},
        {"path record without a line", [](StaticMeshFile& f) { f.records.paths[0].subPaths.clear(); }},
    };
    for (const BadTileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TileFixture fx;
        fx.Texture("MODELS/colour.png");
        StaticMeshFile file = FullFile();
        c.spoil(file);
        ExpectEmpty(fx.LoadTile(file));
        EXPECT_EQ(fx.cache->Materials().Size(), 0u);
    }
}

// The model is built directly because LoadTile would write the file first. materialsLoaded is
// still true after the failed load, so it does not tell whether there are materials.
TEST(TileModelLoad, AMissingFileLeavesTheEmptyModel)
{
    TileFixture fx;
    TileModel model(fx.cache.get());
    model.Load(fx.device, fx.s.folder.Path() + "MODELS/none.mdl", "", true, true);
    ExpectEmpty(model);
    EXPECT_TRUE(model.materialsLoaded);
}
} // namespace
