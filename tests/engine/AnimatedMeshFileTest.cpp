/*
 * Builds animated mesh files in memory, writes them with the format writer, loads them into
 * AnimatedMesh and compares the result with the fields that went in. The tests start from
 * QuadStrip or the richer FullFixture and change a few fields before loading. Damaged files are
 * held to all or nothing: ExpectRejected demands that a refused mesh answers as if it had never
 * been loaded. Material counts are read from the cache in MorphWorld, so cases that run in a loop
 * mostly get a world of their own.
 */
#include "MorphFixtures.h"

#include "app/Material.h"
#include "platform/image/SurfaceCodec.h"
#include "support/TextureFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
using formats::AnimatedMeshFile;
using formats::MaterialRecord;
using Version = AnimatedMeshFile::Version;

// The mesh as the failure handling leaves it: nothing made, every query at its default.
void ExpectRejected(const AnimatedMesh& mesh)
{
    EXPECT_EQ(mesh.GetGeometry(), nullptr);
    EXPECT_EQ(mesh.GetTagCount(), 0u);
    EXPECT_EQ(mesh.GetMaterialCount(), 0u);
    EXPECT_EQ(mesh.GetBoxMin(), Vec3{});
    EXPECT_EQ(mesh.GetBoxMax(), Vec3{});
    EXPECT_FALSE(mesh.UsesEnvironmentMap());
    // Index 0 is already past the end of an empty mesh, so these lookups must return null instead
    // of reading a table.
    EXPECT_EQ(mesh.GetMaterialTexture(0), nullptr);
    EXPECT_EQ(mesh.GetSegmentTexture(0), nullptr);
}

// Current and next frame are equal, so a query gets exactly that stored frame with no
// interpolation.
AnimatedMeshChannel OnFrame(int frame)
{
    AnimatedMeshChannel c;
    c.currentFrame = c.nextFrame = frame;
    return c;
}
} // namespace

TEST(AnimatedMeshFile, EachFormLoadsWithItsScaleStepAndTable)
{
    struct Case
    {
        Version version;
        float scale;
        std::int32_t divisor;
        float unit; // world size of one file unit
        // Whether the form stores the table of source frames.
        bool table;
    };
    // One file unit is the scale divided by the step divisor: 0.5 / 16 for V3. The untagged form
    // is given 5 and 7 on purpose, and since neither reaches the file, the loader must fall back
    // to 1/64.
    const Case cases[] = {
        {Version::Untagged, 5.0f, 7, 1.0f / 64.0f, false}, // scale and divisor are not written untagged
        {Version::V2, 2.0f, 32, 2.0f / 32.0f, false},
        {Version::V3, 0.5f, 16, 0.5f / 16.0f, true},
        {Version::V4, 1.0f, 64, 1.0f / 64.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.version));
        MorphWorld world;
        AnimatedMeshFile file = QuadStrip(c.version, 1, 3);
        file.scale = c.scale;
        file.stepDivisor = c.divisor;
        file.reduction = 50;
        // Set for every version, but only V4 carries tag data, so the others must return an empty
        // text.
        file.tags[0].data = "EMITTER:FIRE";
        AnimatedMesh* mesh = world.Load("M/strip.ams", file);
        ASSERT_NE(mesh->GetGeometry(), nullptr);
        EXPECT_EQ(mesh->GetStoredFrameCount(), 3u);
        // The file stores the percentage taken away, and the mesh reports the share that is left.
        EXPECT_FLOAT_EQ(mesh->GetReductionFactor(), 0.5f);
        EXPECT_EQ(mesh->GetSourceFrames().size(), c.table ? 3u : 0u);
        EXPECT_EQ(mesh->GetGeometry()->name, "STRIP");
        // x runs 0 .. 64 file units plus the frame number (2 at most), y 0 .. 64.
        const float tagScale = c.version == Version::Untagged ? 1.0f : c.scale;
        // The box covers all frames, not just the first. For V2 the right edge is 66 * 2 / 32 =
        // 4.125.
        EXPECT_FLOAT_EQ(mesh->GetBoxMax().x, 66.0f * c.unit);
        EXPECT_FLOAT_EQ(mesh->GetBoxMax().y, 64.0f * c.unit);
        EXPECT_FLOAT_EQ(mesh->GetBoxMin().x, 0.0f);
        ASSERT_EQ(mesh->GetTagCount(), 1u);
        EXPECT_EQ(mesh->GetTagName(0), "HAND");
        EXPECT_EQ(mesh->GetTagData(0), c.version == Version::V4 ? "EMITTER:FIRE" : "");
        Vec3 tag;
        mesh->GetTagPosition(tag, 0, AnimatedChannelQueue{OnFrame(2)});
        // Tags are multiplied by the scale but not divided by the step divisor: with V2 the stored
        // (2, 4, 6) becomes (4, 8, 12).
        EXPECT_EQ(tag, (Vec3{2.0f, 4.0f, 6.0f} * tagScale));
        // The geometry keeps every frame: frame 2 is frame 0 moved two file units along x.
        const MeshMorph& g = *mesh->GetGeometry();
        ASSERT_EQ(g.GetFrameCount(), 3u);
        // Positions lie frame after frame, so vertex v of frame f is at f * vertex count + v.
        for (std::uint32_t v = 0; v < g.GetVertexCount(); ++v)
            EXPECT_FLOAT_EQ(g.Positions()[2 * g.GetVertexCount() + v].x - g.Positions()[v].x, 2.0f * c.unit);
    }
}

TEST(AnimatedMeshFile, ReductionPercentageIsHeldBetweenATenthAndOne)
{
    // The factor is 1 - percentage / 100, held between 0.1 and 1. So 75 gives 0.25, 95 would give
    // 0.05 and is raised to 0.1, and -20 would give 1.2 and is lowered to 1. The two int limits
    // must land on the ends of the range without wrapping around.
    const std::pair<std::int32_t, float> cases[] = {{0, 1.0f},   {50, 0.5f},      {75, 0.25f},    {95, 0.1f},
                                                    {-20, 1.0f}, {INT_MIN, 1.0f}, {INT_MAX, 0.1f}};
    for (const auto& [percentage, factor] : cases)
    {
        SCOPED_TRACE(percentage);
        MorphWorld world;
        AnimatedMeshFile file = QuadStrip(Version::V2, 1, 1);
        file.reduction = percentage;
        EXPECT_FLOAT_EQ(world.Load("r.ams", file)->GetReductionFactor(), factor);
    }
}

TEST(AnimatedMeshFile, RenderClassFollowsTheTexturesAndFlagsOfTheMaterial)
{
    // The values are indices into the texture table, so file.textures below must list its pictures
    // in this order.
    enum Tex
    {
        Base,
        BaseWithAlpha,
        Mask,
        Layer,
        Reflection,
        Environment,
        Normal,
        Cube
    };
    struct Case
    {
        const char* what;
        std::array<std::int32_t, 7> textures; // base, alpha, reflection, add, normal, environment, multiply
        // The next three go into colourKeyFlag, flagL and flagM of the material record.
        int colourKey = 0;
        int noDepthWrite = 0;
        int earlyBlend = 0;
        int expectedClass = 0;
        // For a reflective material with an alpha texture, the base decides the kind of blending:
        // with a base it is alphaBlended, without one it is additive.
        bool alphaBlended = false;
        bool additive = false;
        bool depthWrite = true;
        // 7 when the material has a multiply layer, otherwise 6, even when there is no second
        // layer at all.
        int secondLayerGroup = 6;
    };
    const int n = -1;
    // A normal map wins over a reflection. An environment texture counts only beside a reflection,
    // where a flat picture gives class 9 and a cube class 5. Switching depth writes off turns 2
    // into 3, 4 into 10, 9 into 12 and 5 into 11. A layer decides the class only when there is no
    // base, as in the rows with classes 6 and 7.
    const Case cases[] = {
        {"no textures", {n, n, n, n, n, n, n}, 0, 0, 0, 0},
        {"base", {Base, n, n, n, n, n, n}, 0, 0, 0, 0},
        {"base with alpha", {BaseWithAlpha, n, n, n, n, n, n}, 0, 0, 0, 2},
        {"base with alpha, no depth write", {BaseWithAlpha, n, n, n, n, n, n}, 0, 1, 0, 3},
        {"base with alpha, early blend", {BaseWithAlpha, n, n, n, n, n, n}, 0, 0, 1, 1},
        {"alpha texture", {Base, Mask, n, n, n, n, n}, 0, 0, 0, 2},
        {"colour key", {Base, n, n, n, n, n, n}, 1, 0, 0, 2},
        {"base and added layer", {Base, n, n, Layer, n, n, n}, 0, 0, 0, 0},
        {"added layer alone", {n, n, n, Layer, n, n, n}, 0, 0, 0, 6},
        {"multiply layer alone", {n, n, n, n, n, n, Layer}, 0, 0, 0, 7, false, false, true, 7},
        {"base and multiply layer", {Base, n, n, n, n, n, Layer}, 0, 0, 0, 0, false, false, true, 7},
        {"reflection", {Base, n, Reflection, n, n, n, n}, 0, 0, 0, 4},
        {"reflection, no depth write", {Base, n, Reflection, n, n, n, n}, 0, 1, 0, 10, false, false, false},
        {"alpha and reflection", {Base, Mask, Reflection, n, n, n, n}, 0, 0, 0, 4, true},
        {"alpha and reflection without base", {n, Mask, Reflection, n, n, n, n}, 0, 0, 0, 4, false, true},
        {"reflection and environment", {Base, n, Reflection, n, n, Environment, n}, 0, 0, 0, 9},
        {"reflection and environment, no depth write",
         {Base, n, Reflection, n, n, Environment, n},
         0,
         1,
         0,
         12,
         false,
         false,
         false},
        {"environment alone", {Base, n, n, n, n, Environment, n}, 0, 0, 0, 0},
        {"reflection and cube", {Base, n, Reflection, n, n, Cube, n}, 0, 0, 0, 5},
        {"reflection and cube, no depth write",
         {Base, n, Reflection, n, n, Cube, n},
         0,
         1,
         0,
         11,
         false,
         false,
         false},
        {"normal map", {Base, n, n, n, Normal, n, n}, 0, 0, 0, 8},
        {"normal map after reflection", {Base, n, Reflection, n, Normal, n, n}, 0, 0, 0, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MorphWorld world;
        world.s.folder.Write("M/base.png", PngBytes(4, 4, 0xFF804020u));
        world.s.folder.Write("M/alpha.png", PngFileBytes(MakeImage(
                                                4, 4, true, [](uint32_t, uint32_t) { return 0x80FFFFFFu; })));
        // The mask is fully opaque, so the blended class of a material using it comes from the
        // alpha slot being filled, not from the pixels.
        world.s.folder.Write("M/mask.png", PngBytes(4, 4, 0xFFFFFFFFu));
        world.s.folder.Write("M/layer.png", PngBytes(4, 4, 0xFF202020u));
        world.s.folder.Write("M/refl.png", PngBytes(4, 4, 0xFF808080u));
        world.s.folder.Write("M/env.png", PngBytes(4, 4, 0xFF0000FFu));
        world.s.folder.Write("M/normal.png", PngBytes(4, 4, 0xFF8080FFu));
        world.s.folder.Write("M/cube.dds", DdsFileBytes(surface::kA8R8G8B8, 4, 4, {0xFF112233u}, true));
        AnimatedMeshFile file = QuadStrip(Version::V4, 1, 1);
        file.textures = {{"base.png", 0}, {"alpha.png", 1}, {"mask.png", 2},   {"layer.png", 3},
                         {"refl.png", 4}, {"env.png", 5},   {"normal.png", 6}, {"cube.dds", 7}};
        MaterialRecord m = MaterialWith("SKIN", c.textures);
        m.colourKeyFlag = c.colourKey;
        m.flagL = c.noDepthWrite;
        m.flagM = c.earlyBlend;
        file.materials = {m};
        AnimatedMesh* mesh = world.Load("M/m.ams", file);
        ASSERT_NE(mesh->GetGeometry(), nullptr);
        ASSERT_EQ(mesh->GetGeometry()->Segments().size(), 1u);
        const DrawSegment& segment = *mesh->GetGeometry()->Segments()[0];
        EXPECT_EQ(segment.renderClass, c.expectedClass);
        ASSERT_EQ(mesh->ClassList(c.expectedClass).size(), 1u);
        // The class list must refer to the very segment that the geometry holds, not to a copy.
        EXPECT_EQ(mesh->ClassList(c.expectedClass)[0], &segment);
        const Material* material = segment.GetMaterial();
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->alphaBlended, c.alphaBlended);
        EXPECT_EQ(material->additive, c.additive);
        EXPECT_EQ(material->depthWriteWhenBlended, c.depthWrite);
        EXPECT_EQ(material->secondLayerKind, c.secondLayerGroup);
        // Only 4 and 10 count as reflective and ask for an environment map from outside. Classes
        // 5, 9, 11 and 12 have a reflection too, but bring their own environment texture.
        EXPECT_EQ(material->reflective, c.expectedClass == 4 || c.expectedClass == 10);
        EXPECT_EQ(mesh->UsesEnvironmentMap(), c.expectedClass == 4 || c.expectedClass == 10);
    }
}

TEST(AnimatedMeshFile, MaterialRecordSetsColoursPowerAndStageAnimation)
{
    MorphWorld world;
    AnimatedMeshFile file = QuadStrip(Version::V4, 1, 1);
    MaterialRecord m = MaterialWith("SKIN", {-1, -1, -1, -1, -1, -1, -1});
    // The bytes come in threes, beginning with diffuse, ambient and specular, and each is divided
    // by 255: 51 becomes 0.2 and 102 becomes 0.4.
    m.colours = {255, 0, 51, 102, 102, 102, 255, 255, 255, 0, 0, 0};
    m.power = 0.25f;
    m.specularLevel = 0.5f;
    m.materialValue = 70;
    m.stage0Scroll = MaterialRecord::Scroll{0.5f, -1.0f};
    m.stage1Flipbook = MaterialRecord::Flipbook{4, 2, 0.1f};
    file.materials = {m};
    const Material* material = world.Load("m.ams", file)->GetMaterialTexture(0);
    ASSERT_NE(material, nullptr);
    EXPECT_FLOAT_EQ(material->deviceMaterial.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(material->deviceMaterial.diffuse.b, 0.2f);
    EXPECT_FLOAT_EQ(material->deviceMaterial.ambient.g, 0.4f);
    // The specular colour is also multiplied by specularLevel: 255 / 255 * 0.5.
    EXPECT_FLOAT_EQ(material->deviceMaterial.specular.r, 0.5f);
    // The stored power is a fraction of 100, so 0.25 becomes 25.
    EXPECT_FLOAT_EQ(material->deviceMaterial.power, 25.0f);
    EXPECT_EQ(material->sceneValue, 70);
    // The scroll was set for stage 0 and the flipbook for stage 1, so a mix-up of the stages would
    // show here.
    EXPECT_TRUE(material->stages[0].scrollOn);
    EXPECT_FLOAT_EQ(material->stages[0].scrollSpeedV, -1.0f);
    EXPECT_TRUE(material->stages[1].flipbookOn);
    EXPECT_EQ(material->stages[1].columns, 4u);
    // Only the segment holds the material now.
    EXPECT_EQ(world.cache.Materials().FindId(IdOf(material))->count, 1);
}

TEST(AnimatedMeshFile, TriangleMaterialsPastTheTableBelongToTheLastMaterial)
{
    MorphWorld world;
    AnimatedMeshFile file = QuadStrip(Version::V4, 3, 1);
    file.materials = {MaterialWith("A", {-1, -1, -1, -1, -1, -1, -1}),
                      MaterialWith("B", {-1, -1, -1, -1, -1, -1, -1}),
                      MaterialWith("C", {-1, -1, -1, -1, -1, -1, -1})};
    // The slot gives a material its place in the table, so every record needs its own.
    for (std::int32_t s = 0; s < 3; ++s)
        file.materials[s].slot = s;
    std::vector<AnimatedMeshFile::Triangle4>& t = file.surfaces[0].triangles;
    t[0].material = 0, t[1].material = 0;
    t[2].material = 6; // M + 3
    // A negative index is treated like one that is too large: both triangles go to material 2,
    // which thus has four, numbers 2 to 5.
    t[3].material = -1;
    t[4].material = 2, t[5].material = 2;
    file.materials[2].visible = 0;
    AnimatedMesh* mesh = world.Load("m.ams", file);
    ASSERT_NE(mesh->GetGeometry(), nullptr);
    EXPECT_EQ(mesh->GetMaterialCount(), 3u);
    EXPECT_EQ(mesh->GetMaterialName(1), "B");
    const auto& segments = mesh->GetGeometry()->Segments();
    ASSERT_EQ(segments.size(), 2u); // material 1 has no triangle, so no segment
    EXPECT_EQ(segments[0]->materialIndex, 0);
    EXPECT_EQ(segments[0]->triangleCount, 2u);
    // Segment numbers and material numbers part ways here: material 1 has no segment, so segment 1
    // belongs to material 2.
    EXPECT_EQ(segments[1]->materialIndex, 2);
    EXPECT_EQ(segments[1]->triangleCount, 4u);
    EXPECT_TRUE(segments[0]->enabled);
    EXPECT_FALSE(segments[1]->enabled); // invisible: there, counted, not drawn by the passes
    // The material exists by name, but its texture is found through a segment, and it has none.
    EXPECT_EQ(mesh->GetMaterialTexture(1), nullptr);
    EXPECT_NE(mesh->GetMaterialTexture(2), nullptr);
    // One lookup goes by segment and the other by material, and both must arrive at the same
    // object.
    EXPECT_EQ(mesh->GetSegmentTexture(1), mesh->GetMaterialTexture(2));
    EXPECT_EQ(mesh->GetSegmentTexture(2), nullptr);
}

TEST(AnimatedMeshFile, WithoutMaterialsOneMaterialNoneHoldsEveryTriangle)
{
    MorphWorld world;
    AnimatedMeshFile file = QuadStrip(Version::Untagged, 2, 1);
    // Without a material table this index refers to nothing. The triangle must still join the
    // others, so the single segment has all four triangles of the two quads.
    file.surfaces[0].triangles[1].material = 7;
    AnimatedMesh* mesh = world.Load("m.ams", file);
    ASSERT_EQ(mesh->GetMaterialCount(), 1u);
    EXPECT_EQ(mesh->GetMaterialName(0), "NONE");
    ASSERT_EQ(mesh->GetGeometry()->Segments().size(), 1u);
    EXPECT_EQ(mesh->GetGeometry()->Segments()[0]->triangleCount, 4u);
    EXPECT_EQ(mesh->GetGeometry()->Segments()[0]->GetMaterial(), nullptr);
    // A segment without a material is filed under class 0 and so is still drawn as opaque.
    EXPECT_EQ(mesh->ClassList(0).size(), 1u);
    EXPECT_EQ(world.MaterialCount(), 0);
}

TEST(AnimatedMeshFile, TextureNamesKeepThePartAfterTheLastBackslashUpperCased)
{
    // Only a backslash separates folders from the name. The first entry loses art and maps, while
    // the second has no backslash and keeps its folders. The whole path ends up in upper case,
    // including the M of the texture folder.
    const std::pair<const char*, const char*> cases[] = {
        {"art\\maps\\Wood.png", "/M/WOOD.PNG"},
        {"art/maps/wood.png", "/M/ART/MAPS/WOOD.PNG"},
        {"plain.png", "/M/PLAIN.PNG"},
    };
    for (const auto& [stored, ending] : cases)
    {
        SCOPED_TRACE(stored);
        MorphWorld world;
        AnimatedMeshFile file = QuadStrip(Version::V4, 1, 1);
        file.textures = {{stored, 0}};
        file.materials = {MaterialWith("A", {0, -1, -1, -1, -1, -1, -1})};
        const std::string path = world.Write("M/m.ams", formats::WriteAnimatedMesh(file));
        const Material* material =
            FromId<AnimatedMesh>(
                world.cache.AddAnimatedMesh(world.device, "M/m.ams", world.s.folder.Path() + "M/"))
                ->GetMaterialTexture(0);
        // No picture was written, so the material has to exist even though its texture file is
        // missing.
        ASSERT_NE(material, nullptr);
        const std::string name = material->name;
        // Checked first because a shorter name would make the subtraction below wrap around and
        // substr throw.
        ASSERT_GE(name.size(), std::string(ending).size());
        // Only the ending is compared, since the front of the name is the path of the temporary
        // folder.
        EXPECT_EQ(name.substr(name.size() - std::string(ending).size()), ending);
    }
}

TEST(AnimatedMeshFile, NormalBytesDecodeToAngles)
{
    struct Case
    {
        std::uint8_t a, b;
        Vec3 normal;
    };
    // The first byte is the angle away from +y and the second the turn around the y axis, with 64
    // as a quarter turn. So {64, 0} tips the normal over to +x, {64, 64} turns it on to +z, and
    // {128, 0} points straight down.
    const Case cases[] = {{0, 0, {0, 1, 0}}, {64, 0, {1, 0, 0}}, {64, 64, {0, 0, 1}}, {128, 0, {0, -1, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.a) * 1000 + c.b);
        MorphWorld world;
        AnimatedMeshFile file = QuadStrip(Version::V4, 1, 1);
        for (auto& v : file.surfaces[0].vertices)
            v.normal = {c.a, c.b};
        const AnimatedMesh* mesh = world.Load("m.ams", file);
        const Vec3 n = mesh->GetGeometry()->Normals()[0];
        // The tolerance covers the coarse steps of a byte angle. The length is held much closer,
        // because the decoded vector must be a unit vector whatever the angles are.
        EXPECT_NEAR(n.x, c.normal.x, 0.02f);
        EXPECT_NEAR(n.y, c.normal.y, 0.02f);
        EXPECT_NEAR(n.z, c.normal.z, 0.02f);
        EXPECT_NEAR(Vec3Length(n), 1.0f, 1e-5f);
    }
}

TEST(AnimatedMeshFile, FindSourceFrameGivesTheLastEntryNotAbove)
{
    MorphWorld world;
    AnimatedMeshFile file = QuadStrip(Version::V3, 1, 4);
    file.sourceFrames = {0, 5, 10, 20};
    const AnimatedMesh* mesh = world.Load("m.ams", file);
    // Between entries the lower one counts: 12 lies between 10 and 20 and gives index 2. An exact
    // hit gives its own index, -3 lies below the first entry and gives 0, and 25 lies above the
    // last and gives 3.
    const std::pair<int, std::uint32_t> cases[] = {{12, 2}, {-3, 0}, {25, 3}, {0, 0},
                                                   {5, 1},  {19, 2}, {20, 3}};
    for (const auto& [n, index] : cases)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(mesh->FindSourceFrame(n), index);
    }
    MorphWorld other;
    // V2 has no table of source frames, and the answer is then 0 for any frame.
    EXPECT_EQ(other.Load("m.ams", QuadStrip(Version::V2, 1, 4))->FindSourceFrame(3), 0u);
}

TEST(AnimatedMeshFile, MissingFileLeavesTheMeshEmpty)
{
    MorphWorld world;
    AnimatedMesh mesh(world.cache, world.s.settings);
    EXPECT_FALSE(mesh.LoadFile(world.device, world.s.folder.Path() + "nothing.ams", ""));
    ExpectRejected(mesh);
    // Both draws also get an empty channel queue; they must return before they touch the device.
    mesh.Render(world.device, MatrixIdentity(), {}, Vec3{0, 0, 1}, true);
    mesh.RenderSimple(world.device, MatrixIdentity(), {}, true);
    EXPECT_TRUE(world.device->GetLog().empty());
}

namespace
{
// A file with something in every section: textures, two materials (one with a colour key,
// scrolls and flipbooks), tags with data, the table, two surfaces.
AnimatedMeshFile FullFixture(Version version)
{
    AnimatedMeshFile file = QuadStrip(version, 2, 3);
    file.textures = {{"a.png", 0}, {"b.png", 1}};
    MaterialRecord keyed = MaterialWith("KEYED", {0, -1, -1, -1, -1, -1, 1});
    keyed.colourKeyFlag = 1;
    keyed.keyColour = {255, 0, 255};
    keyed.stage0Scroll = MaterialRecord::Scroll{1, 2};
    keyed.stage1Flipbook = MaterialRecord::Flipbook{2, 2, 0.5f};
    MaterialRecord plain = MaterialWith("PLAIN", {1, -1, -1, -1, -1, -1, -1});
    plain.slot = 1;
    file.materials = {keyed, plain};
    file.tags.push_back({"FOOT", std::string("DUST")});
    // Tag frames are stored frame by frame with one entry per tag. With a second tag, the new
    // entry of frame f belongs at 2f + 1, that is at 1, 3 and 5. Going upwards keeps those
    // positions right, because the earlier insertions have already moved the later entries.
    for (int f = 0; f < 3; ++f)
        file.tagFrames.insert(file.tagFrames.begin() + 2 * f + 1, AnimatedMeshFile::TagFrame{});
    // The copy has its own vertices and triangles; giving its triangles material 1 makes sure that
    // both materials get a segment.
    AnimatedMeshFile::Surface second = file.surfaces[0];
    second.name = "SECOND";
    for (auto& t : second.triangles)
        t.material = 1;
    file.surfaces.push_back(second);
    return file;
}
} // namespace

TEST(AnimatedMeshFile, EveryTruncationIsRefusedWhole)
{
    for (const Version version : {Version::Untagged, Version::V2, Version::V4})
    {
        MorphWorld world;
        const std::vector<std::uint8_t> bytes = formats::WriteAnimatedMesh(FullFixture(version));
        {
            // The uncut file must load first, otherwise a broken fixture would make every cut
            // below look correctly refused. The inner block destroys this mesh before the purge at
            // the end, so that its materials are no longer held.
            AnimatedMesh whole(world.cache, world.s.settings);
            ASSERT_TRUE(whole.LoadFile(world.device, world.Write("whole.ams", bytes), ""));
            ASSERT_EQ(whole.GetGeometry()->Segments().size(), 2u);
        }
        // Tries every shorter length, from the empty file to one byte missing, so each field is
        // cut off somewhere.
        for (size_t size = 0; size < bytes.size(); ++size)
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(version)) + " cut at " + std::to_string(size));
            const std::string path =
                world.Write("cut.ams", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(size)));
            AnimatedMesh mesh(world.cache, world.s.settings);
            EXPECT_FALSE(mesh.LoadFile(world.device, path, ""));
            ExpectRejected(mesh);
            // Stops at the first bad length, as the following ones would probably repeat the same
            // failure.
            if (HasFailure())
                return;
        }
        // Nothing was made for the refused files; the whole one's materials are given back.
        world.cache.PurgeAll();
        EXPECT_EQ(world.MaterialCount(), 0);
    }
}

TEST(AnimatedMeshFile, InconsistentFilesAreRefusedWhole)
{
    struct Case
    {
        const char* what;
        // The lambdas below capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*spoil)(AnimatedMeshFile&);
    };
    // FullFixture has two textures and two materials, so slot 2 is the first one past the end.
    // Each surface has 6 vertices, 12 in all, so totals of 6 and 13 miss on either side. Corner 6
    // would still fit the total and must be checked against its own surface. A count of 1 << 28
    // times 16 bytes is 1 << 32, which wraps to 0 in 32 bits, so a check of the product alone
    // could miss it.
    const Case cases[] = {
        {"step divisor 0", [](AnimatedMeshFile& f) { f.stepDivisor = 0; }},
        {"scale not finite", [](AnimatedMeshFile& f) { f.scale = INFINITY; }},
        {"texture slot past the table", [](AnimatedMeshFile& f) { f.textures[1].slot = 2; }},
        {"texture slot negative", [](AnimatedMeshFile& f) { f.textures[0].slot = -1; }},
        {"material slot past the table", [](AnimatedMeshFile& f) { f.materials[1].slot = 2; }},
        {"material slot negative", [](AnimatedMeshFile& f) { f.materials[0].slot = -1; }},
        {"texture index past the table", [](AnimatedMeshFile& f) { f.materials[0].textures[3] = 2; }},
        {"texture index below -1", [](AnimatedMeshFile& f) { f.materials[1].textures[0] = -2; }},
        {"surface frame count", [](AnimatedMeshFile& f) { f.surfaces[1].frameCountOverride = 2; }},
        {"surface vertex count", [](AnimatedMeshFile& f) { f.surfaces[0].vertexCountOverride = 5; }},
        {"surface vertex count negative",
         [](AnimatedMeshFile& f) { f.surfaces[0].vertexCountOverride = -1; }},
        {"surface triangle count huge",
         [](AnimatedMeshFile& f) { f.surfaces[0].triangleCountOverride = 1 << 30; }},
        {"surface size past the file", [](AnimatedMeshFile& f) { f.surfaces[0].sizeOverride = 1 << 30; }},
        {"surface size negative", [](AnimatedMeshFile& f) { f.surfaces[0].sizeOverride = -8; }},
        {"vertex total too small", [](AnimatedMeshFile& f) { f.vertexCountOverride = 6; }},
        {"vertex total too large", [](AnimatedMeshFile& f) { f.vertexCountOverride = 13; }},
        {"vertex total past 16 bits", [](AnimatedMeshFile& f) { f.vertexCountOverride = 70000; }},
        {"corner past the surface", [](AnimatedMeshFile& f) { f.surfaces[1].triangles[0].c = 6; }},
        {"corner negative", [](AnimatedMeshFile& f) { f.surfaces[0].triangles[2].a = -1; }},
        {"frame count negative", [](AnimatedMeshFile& f) { f.frameCount = -3; }},
        {"tag count huge", [](AnimatedMeshFile& f) { f.tagCountOverride = 1 << 28; }},
        {"tag count negative", [](AnimatedMeshFile& f) { f.tagCountOverride = -1; }},
        {"surface count huge", [](AnimatedMeshFile& f) { f.surfaceCountOverride = 1 << 28; }},
        {"surface count one more", [](AnimatedMeshFile& f) { f.surfaceCountOverride = 3; }},
        {"material count huge", [](AnimatedMeshFile& f) { f.materialCountOverride = INT_MAX; }},
        {"texture count negative", [](AnimatedMeshFile& f) { f.textureCountOverride = -5; }},
        {"frame count huge", [](AnimatedMeshFile& f) { f.frameCount = INT_MAX; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MorphWorld world;
        AnimatedMeshFile file = FullFixture(Version::V4);
        c.spoil(file);
        AnimatedMesh mesh(world.cache, world.s.settings);
        EXPECT_FALSE(
            mesh.LoadFile(world.device, world.Write("bad.ams", formats::WriteAnimatedMesh(file)), ""));
        ExpectRejected(mesh);
        // Counted while the refused mesh still exists, so the materials must not have been made at
        // all, rather than made and released.
        EXPECT_EQ(world.MaterialCount(), 0);
    }
}

// Without tags or source frames only the vertex frames bound the frame count: the tables are sized
// from it, so it must be checked before anything is allocated.
TEST(AnimatedMeshFile, HugeFrameCountWithoutTagsIsRejected)
{
    MorphWorld world;
    // V2 stores no source frames, and the tags are removed below, so the false count can only be
    // caught against the surfaces.
    AnimatedMeshFile file = FullFixture(Version::V2);
    file.tags.clear();
    file.tagFrames.clear();
    file.frameCount = INT_MAX;
    AnimatedMesh mesh(world.cache, world.s.settings);
    EXPECT_FALSE(mesh.LoadFile(world.device, world.Write("bad.ams", formats::WriteAnimatedMesh(file)), ""));
    ExpectRejected(mesh);
}

TEST(AnimatedMeshFile, ZeroStoredFramesLoadsWithoutGeometryToDraw)
{
    MorphWorld world;
    // No stored frames is a valid file, unlike a negative count, which is refused.
    AnimatedMeshFile file = QuadStrip(Version::V4, 1, 0);
    AnimatedMesh* mesh = world.Load("m.ams", file);
    ASSERT_NE(mesh->GetGeometry(), nullptr);
    EXPECT_EQ(mesh->GetStoredFrameCount(), 0u);
    // The geometry object is there, but without vertices there is no buffer.
    EXPECT_EQ(mesh->GetGeometry()->GetVertexBuffer(), nullptr);
    world.device->ClearLog();
    // Asks for frame 0, which does not exist here; the draw has to give up before its first device
    // call.
    mesh->Render(world.device, MatrixIdentity(), {OnFrame(0)}, Vec3{0, 0, 1}, true);
    EXPECT_TRUE(world.device->GetLog().empty());
}

TEST(AnimatedMeshFile, DeviceResetLeavesTheManagedBuffersAlone)
{
    MorphWorld world;
    AnimatedMesh* mesh = world.Load("m.ams", QuadStrip(Version::V4, 2, 3));
    // The addresses are kept to show later that the buffers are the same objects, not new ones
    // with equal contents.
    VertexBuffer* vertices = mesh->GetGeometry()->GetVertexBuffer();
    IndexBuffer* indices = mesh->GetGeometry()->GetIndexBuffer();
    ASSERT_NE(vertices, nullptr);
    // Direct3D keeps its own copy of managed resources and restores them after a reset, so the
    // mesh has nothing to release or rebuild.
    EXPECT_EQ(vertices->GetPool(), MemoryPool::Managed);
    EXPECT_EQ(indices->GetPool(), MemoryPool::Managed);
    world.cache.InvalidateAll();
    world.cache.RestoreAll(world.device);
    EXPECT_EQ(mesh->GetGeometry()->GetVertexBuffer(), vertices);
    EXPECT_EQ(mesh->GetGeometry()->GetIndexBuffer(), indices);
}

TEST(AnimatedMeshFile, SetMaterialTextureMovesTheReferenceOnlyWhenTheMaterialChanges)
{
    MorphWorld world;
    AnimatedMeshFile file = QuadStrip(Version::V4, 2, 1);
    file.textures = {{"a.png", 0}, {"b.png", 1}};
    file.materials = {MaterialWith("A", {0, -1, -1, -1, -1, -1, -1})};
    AnimatedMesh* mesh = world.Load("M/m.ams", file);
    Material* old = mesh->GetMaterialTexture(0);
    ASSERT_NE(old, nullptr);
    // Looks the entry up afresh on each call, so it reports the count of that moment.
    const auto count = [&](const Material* m) { return world.cache.Materials().FindId(IdOf(m))->count; };
    // Setting the material already in place must leave the count at 1, neither adding a reference
    // nor dropping the last one.
    mesh->SetMaterialTexture(0, old);
    EXPECT_EQ(count(old), 1);
    Material* other = FromId<Material>(world.cache.AddTexture(world.device, "M/b.png", "", false, false));
    mesh->SetMaterialTexture(0, other);
    EXPECT_EQ(mesh->GetMaterialTexture(0), other);
    // At count 0 the old material stays in the cache until a purge, which is why it can still be
    // looked up and passed on below.
    EXPECT_EQ(count(old), 0);
    EXPECT_EQ(count(other), 2); // ours and the segment's
    // The new material has the same class, and the segment must be listed there once, not a second
    // time.
    EXPECT_EQ(mesh->ClassList(0).size(), 1u);
    mesh->SetMaterialTexture(5, old); // no segment of that material: nothing happens
    EXPECT_EQ(count(other), 2);
    // Gives back the reference that AddTexture handed to this test; the one of the segment remains
    // with the mesh.
    world.cache.ReleaseTexture(IdOf(other));
}
