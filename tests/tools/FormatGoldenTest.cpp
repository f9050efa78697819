// Golden bytes for every binary format the game reads. Each expected array is written by
// hand from the file layout, with the offsets worked out in the comments, so a writer that
// drifts from the layout fails here even when the game's own reader would agree with it.
#include "tools/formats/AnimatedMeshFile.h"
#include "tools/formats/AnimationClipFile.h"
#include "tools/formats/CollisionFile.h"
#include "tools/formats/SaveGameFile.h"
#include "tools/formats/SceneFile.h"
#include "tools/formats/SkinnedMeshFile.h"
#include "tools/formats/StaticMeshFile.h"
#include "tools/formats/WavWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace formats;

namespace
{
// Hex pairs, any whitespace between them; "|" marks are ignored so rows can show fields.
std::vector<std::uint8_t> Hex(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (const char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string Zeros(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "00 ";
    return text;
}

// Float bits: 1.0 = 0000803F, 2.0 = 00000040, 0.5 = 0000003F, -1.0 = 000080BF, 10.0 = 00002041.
const std::string F1 = "0000803F ";
const std::string F0 = "00000000 ";
const std::string Identity9 = F1 + F0 + F0 + F0 + F1 + F0 + F0 + F0 + F1;

// The default material record named "M" with colour texture 0, 110 bytes:
// 0 name "M" | 2 slot, double-sided, collide 1, visible 1, value 100, key flag 0 (6 x 4)
// | 26 four stage flags 0 | 42 flag L, flag M | 50 twelve colour shorts (255 x 6, 0 x 6)
// | 74 power, specular level | 82 seven texture indices (0, -1 x 6) | 110.
const std::string PlainMaterial = "4D 00 | 00000000 00000000 01000000 01000000 64000000 00000000 |" +
                                  Zeros(16) + "|" + Zeros(8) + "| FF00 FF00 FF00 FF00 FF00 FF00" + Zeros(12) +
                                  "|" + F0 + F0 + "| 00000000" +
                                  " FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF";

MaterialRecord PlainMaterialRecord()
{
    MaterialRecord m;
    m.name = "M";
    m.textures[MaterialRecord::Colour] = 0;
    return m;
}

// Marker "S" at (1, 2, 0), identity rotation, no data, 52 bytes:
// 0 name | 2 position | 14 nine floats | 50 data flag 0 | 52.
const std::string MarkerS = "53 00 |" + F1 + "00000040 " + F0 + "|" + Identity9 + "| 0000";

MarkerRecord MarkerSRecord()
{
    MarkerRecord marker;
    marker.name = "S";
    marker.position = {1, 2, 0};
    return marker;
}

// Light "L", kind 2, at (0, 1, 0), pointing down, white, range 10, data "d", 72 bytes:
// 0 name | 2 kind | 4 position | 16 six ignored floats | 40 direction | 52 colour
// | 64 range | 68 data flag 1 | 70 "d" | 72.
const std::string LightL = "4C 00 | 0200 |" + F0 + F1 + F0 + "|" + Zeros(24) + "|" + F0 + "000080BF " + F0 +
                           "|" + F1 + F1 + F1 + "| 00002041 | 0100 | 64 00";

LightRecord LightLRecord()
{
    LightRecord light;
    light.name = "L";
    light.kind = 2;
    light.position = {0, 1, 0};
    light.direction = {0, -1, 0};
    light.range = 10;
    light.data = "d";
    return light;
}

// Path "P" at the origin with two sub-paths, the first closed through (1, 0, 0) and
// (0, 0, 1), the second open through (0, 1, 0), no data, 60 bytes:
// 0 name | 2 origin | 14 sub-path count 2 | 16 points 2, closed 1 | 19 two points
// | 43 points 1, closed 0 | 46 one point | 58 data flag | 60.
const std::string PathP = "50 00 |" + Zeros(12) + "| 0200 | 0200 01 |" + F1 + F0 + F0 + F0 + F0 + F1 +
                          "| 0100 00 |" + F0 + F1 + F0 + "| 0000";

PathRecord PathPRecord()
{
    PathRecord path;
    path.name = "P";
    path.subPaths.push_back({true, {{1, 0, 0}, {0, 0, 1}}, {}});
    path.subPaths.push_back({false, {{0, 1, 0}}, {}});
    return path;
}
} // namespace

TEST(FormatGoldenTest, SharedRecords)
{
    ByteWriter light, marker, path, material;
    WriteLightRecord(light, LightLRecord());
    WriteMarkerRecord(marker, MarkerSRecord());
    WritePathRecord(path, PathPRecord());
    WriteMaterialRecord(material, PlainMaterialRecord());
    EXPECT_EQ(light.Data(), Hex(LightL));
    EXPECT_EQ(light.Size(), 72u);
    EXPECT_EQ(marker.Data(), Hex(MarkerS));
    EXPECT_EQ(marker.Size(), 52u);
    EXPECT_EQ(path.Data(), Hex(PathP));
    EXPECT_EQ(path.Size(), 60u);
    EXPECT_EQ(material.Data(), Hex(PlainMaterial));
    EXPECT_EQ(material.Size(), 110u);
}

TEST(FormatGoldenTest, MaterialRecordWithEveryOptionalField)
{
    MaterialRecord m;
    m.name = "M";
    m.colourKeyFlag = 1;
    m.keyColour = {255, 0, 128};
    m.stage0Scroll = MaterialRecord::Scroll{0.5f, 0};
    m.stage1Flipbook = MaterialRecord::Flipbook{2, 2, 0.5f};
    m.flagM = 1;
    m.colours = {255, 255, 255, 128, 128, 128, 0, 0, 0, 0, 0, 0};
    m.power = 0.5f;
    m.specularLevel = 1;
    m.textures[MaterialRecord::Colour] = 0;
    // 0 name | 2 slot .. value (5 x 4) | 22 key flag 1 | 26 key 255, 0, 128 | 32 stage-0 scroll
    // flag | 36 u, v | 44 stage-0 flipbook flag 0 | 48 stage-1 scroll flag 0 | 52 stage-1
    // flipbook flag | 56 columns 2, rows 2, time 0.5 | 64 flag L | 68 flag M | 72 colours
    // | 96 power | 100 level | 104 textures | 132.
    const auto expected = Hex(
        "4D 00 | 00000000 00000000 01000000 01000000 64000000 | 01000000 | FF00 0000 8000 |"
        "01000000 | 0000003F 00000000 | 00000000 | 00000000 | 01000000 | 0200 0200 0000003F |"
        "00000000 | 01000000 | FF00 FF00 FF00 8000 8000 8000" +
        Zeros(12) + "| 0000003F |" + F1 + "| 00000000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF");
    ByteWriter out;
    WriteMaterialRecord(out, m);
    EXPECT_EQ(out.Data(), expected);
    EXPECT_EQ(out.Size(), 132u);
}

TEST(FormatGoldenTest, AnimationClip)
{
    AnimationClipFile clip;
    clip.headerValue = 7;
    clip.slowdown = 50;
    clip.tagNames = {"T"};
    clip.boneNames = {"B"};
    const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    clip.frames.push_back({3,
                           {AnimationClipFile::TagKey({1, 0, 0}, identity)},
                           {AnimationClipFile::BoneKey({0, 2, 0}, identity)}});
    // 0 "V1.0" | 5 unused float | 9 header value 7 | 13 slowdown 50 | 17 T = 1 | 21 F = 1
    // | 25 "T" | 27 tag record: position, then row 1 negated (-32767 = 0180), row 3, row 2
    // | 57 frame value 3 | 61 B = 1 | 65 "B" | 67 bone record: translation, rows in order | 97.
    const auto expected =
        Hex("56312E30 00 |" + F0 + "| 07000000 | 32000000 | 01000000 | 01000000 | 54 00 |" + F1 + F0 + F0 +
            "0180 0000 0000 | 0000 0000 FF7F | 0000 FF7F 0000 | 03000000 | 01000000 |" + "42 00 |" + F0 +
            "00000040 " + F0 + "FF7F 0000 0000 0000 FF7F 0000 0000 0000 FF7F");
    const auto bytes = WriteAnimationClip(clip);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 97u);
}

TEST(FormatGoldenTest, StaticMesh)
{
    StaticMeshFile mesh;
    mesh.scale = 2;
    mesh.textures = {{"a", 0}};
    mesh.materials = {PlainMaterialRecord()};
    StaticMeshFile::Object object;
    object.positionIndices = {0, 1, 2};
    object.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    object.texCoords = StaticMeshFile::TexCoords{{0, 1, 2}, {{0, 0}, {1, 0}, {0, 1}}};
    object.normals = StaticMeshFile::Normals{{0, 0, 0}, {EncodeAngleNormal({0, 1, 0})}};
    object.groups = {{0, {{0, 1, 2}}, {}}};
    mesh.objects.push_back(object);
    mesh.records.markers = {MarkerSRecord()};
    // 0 scale 2 | 4 objects 1, lights 0, markers 1, paths 0, materials 1, texture names 1
    // | 28 "a", table position 0 | 34 material (110) | 144 origin | 156 corners 3
    // | 160 position indices | 172 positions 3 | 176 positions | 212 coordinate flag 1
    // | 214 coordinate indices | 226 coordinates 3 | 230 coordinates | 254 normal flag 1
    // | 256 normal indices | 268 normals 1 | 272 angles (0, 0) | 274 colours 0 | 278 ignored
    // | 282 face groups 1 | 286 slot 0, triangles 1 | 292 corners 0, 1, 2 | 304 marker | 356.
    const auto expected =
        Cat({Hex("00000040 | 01000000 00000000 01000000 00000000 01000000 01000000 | 61 00 00000000"),
             Hex(PlainMaterial),
             Hex(Zeros(12) + "| 03000000 | 00000000 01000000 02000000 | 03000000 |" + F0 + F0 + F0 + F1 + F0 +
                 F0 + F0 + F0 + F1 + "| 0100 | 00000000 01000000 02000000 | 03000000 |" + F0 + F0 + F1 + F0 +
                 F0 + F1 +
                 "| 0100 | 00000000 00000000 00000000 | 01000000 | 00 00 | 00000000 | 00000000 | 01000000 |"
                 "0000 01000000 | 00000000 01000000 02000000"),
             Hex(MarkerS)});
    const auto bytes = WriteStaticMesh(mesh);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 356u);
}

TEST(FormatGoldenTest, SkinnedMeshVersion2)
{
    SkinnedMeshFile mesh;
    mesh.tags = {{"TAG", "x"}};
    SkinnedMeshFile::Segment segment;
    segment.name = "S";
    segment.triangles = {{0, 0, 0, 0}};
    segment.texCoords = {{0.5f, 1}};
    segment.vertices = {{{0, {0, 1, 0}, {0, 0}, 1}}};
    mesh.segments.push_back(segment);
    mesh.bones = {{"root", -1, {0, 0, 0}, {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}}};
    // 0 "V2.0" | 5 scale | 9 segments 1 | 13 vertices 1 | 17 tags 1 | 21 materials 0
    // | 25 texture names 0 | 29 "TAG", flag 1, "x" | 37 segment start S: name (72)
    // | S+72 vertices 1 | S+76 triangles 1 | S+80 triangle offset 100 | S+84 not read
    // | S+88 coordinate offset 116 | S+92 skin offset 124 | S+96 size 150 (124 + 26)
    // | S+100 triangle (16) | S+116 u, v | S+124 skin: 1 influence, bone 0, position,
    // angles, weight | 187 bones 1 | 191 "root" | 196 parent -1 | 200 translation
    // | 212 rotation | 230.
    const auto expected = Hex("56322E30 00 |" + F1 + "| 01000000 01000000 01000000 00000000 00000000 |" +
                              "54414700 0100 7800 | 53" + Zeros(71) +
                              "| 01000000 01000000 | 64000000 00000000 74000000 7C000000 96000000 |" +
                              Zeros(16) + "| 0000003F " + F1 + "| 01000000 00000000 " + F0 + F1 + F0 +
                              "00 00 " + F1 + "| 01000000 | 726F6F74 00 | FFFFFFFF |" + Zeros(12) +
                              "| FF7F 0000 0000 0000 FF7F 0000 0000 0000 FF7F");
    const auto bytes = WriteSkinnedMesh(mesh);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 230u);
}

TEST(FormatGoldenTest, SkinnedMeshVersion1HasTagsWithoutData)
{
    SkinnedMeshFile mesh;
    mesh.versionTag = "V1.0";
    mesh.tags = {{"T", "ignored in version 1"}};
    // 0 "V1.0" | 5 scale | 9 segments 0, vertices 0, tags 1, materials 0, texture names 0
    // | 29 "T" (no flag) | 31 bones 0 | 35.
    const auto expected =
        Hex("56312E30 00 |" + F1 + "| 00000000 00000000 01000000 00000000 00000000 | 54 00 |" + "00000000");
    EXPECT_EQ(WriteSkinnedMesh(mesh), expected);
}

TEST(FormatGoldenTest, AnimatedMeshUntagged)
{
    AnimatedMeshFile mesh;
    mesh.version = AnimatedMeshFile::Version::Untagged;
    AnimatedMeshFile::Surface surface;
    surface.name = "S";
    surface.triangles = {{0, 0, 0, 0}};
    surface.texCoords = {{1, 0}};
    surface.vertices = {{64, 0, 0, {64, 0}}};
    mesh.surfaces.push_back(surface);
    // 0 F 1 | 4 reduction 0 | 8 tags 0 | 12 surfaces 1 | 16 vertices 1 | 20 reserved
    // | 24 materials 0 | 28 texture names 0 | 32 surface start S: name (64) | S+64 flags
    // | S+68 frames 1 | S+72 reserved | S+76 vertices 1 | S+80 triangles 1 | S+84 triangle
    // offset 104 | S+88 reserved | S+92 coordinate offset 120 | S+96 vertex offset 128
    // | S+100 size 136 | S+104 triangle | S+120 u, v | S+128 x 64, y, z, angles (64, 0) | 168.
    const auto expected =
        Hex("01000000 00000000 00000000 01000000 01000000 00000000 | 00000000 00000000 | 53" + Zeros(63) +
            "| 00000000 01000000 00000000 01000000 01000000 | 68000000 00000000 78000000 "
            "80000000 88000000 |" +
            Zeros(16) + "|" + F1 + F0 + "| 4000 0000 0000 40 00");
    const auto bytes = WriteAnimatedMesh(mesh);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 168u);
}

TEST(FormatGoldenTest, AnimatedMeshTaggedForms)
{
    AnimatedMeshFile v2;
    v2.version = AnimatedMeshFile::Version::V2;
    v2.sourceFrames = {5}; // not part of this form
    // 0 "V2.0" | 5 scale 1 | 9 divisor 64 | 13 header (6 x 4) | 37 counts (2 x 4) | 45.
    EXPECT_EQ(WriteAnimatedMesh(v2), Hex("56322E30 00 |" + F1 + "| 40000000 | 01000000" + Zeros(28)));

    AnimatedMeshFile v3;
    v3.version = AnimatedMeshFile::Version::V3;
    v3.tags = {{"T", "not in this form"}};
    v3.tagFrames = {{}};
    v3.sourceFrames = {0};
    // 0 "V3.0" | 5 scale | 9 divisor | 13 F 1, reduction 0, tags 1, surfaces 0, vertices 0,
    // reserved | 37 materials 0, texture names 0 | 45 tag name (64) | 109 tag frame: origin,
    // nine floats (48) | 157 source frame 0 | 161.
    EXPECT_EQ(WriteAnimatedMesh(v3),
              Hex("56332E30 00 |" + F1 + "| 40000000 | 01000000 00000000 01000000" + Zeros(12 + 8) + "| 54" +
                  Zeros(63) + "|" + Zeros(12) + Identity9 + "| 00000000"));

    AnimatedMeshFile v4;
    v4.scale = 2;
    v4.stepDivisor = 32;
    v4.frameCount = 2;
    v4.reduction = 50;
    v4.tags = {{"T", "pfx"}};
    v4.tagFrames = {{{1, 0, 0}}, {}};
    v4.sourceFrames = {0, 4};
    // 0 "V4.0" | 5 scale 2 | 9 divisor 32 | 13 F 2 | 17 reduction 50 | 21 tags 1
    // | 25 surfaces 0, vertices 0, reserved, materials 0, texture names 0 | 45 "T", flag 1,
    // "pfx" | 53 frame 0: origin (1, 0, 0), identity | 101 frame 1 | 149 source frames 0, 4 | 157.
    const auto bytes = WriteAnimatedMesh(v4);
    EXPECT_EQ(bytes, Hex("56342E30 00 | 00000040 | 20000000 | 02000000 | 32000000 | 01000000 |" + Zeros(20) +
                         "| 54 00 0100 70667800 |" + F1 + F0 + F0 + Identity9 + "|" + Zeros(12) + Identity9 +
                         "| 00000000 04000000"));
    EXPECT_EQ(bytes.size(), 157u);
}

TEST(FormatGoldenTest, Scene)
{
    SceneFile scene;
    scene.firstColour = {1, 0.5f, 0};
    scene.secondColour = {0, 0, 1};
    SceneFile::Mesh mesh;
    mesh.twoChannel = true;
    mesh.cornerPoints = {0, 1, 2};
    mesh.points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh.texCoords = SceneFile::TexCoords{{0, 0, 0}, {0, 0, 0}, {{0, 0}}};
    mesh.colours = {{255, 0, 0}};
    mesh.groups = {{0, 0, {{0, 1, 2}}, {}}};
    scene.meshes.push_back(mesh);
    scene.records.lights = {LightLRecord()};
    scene.records.paths = {PathPRecord()};
    // 0 first colour | 12 second colour | 24 scale | 28 meshes 1 | 32 lights 1 | 36 markers 0
    // | 40 paths 1 | 44 materials 0 | 48 texture names 0 | 52 origin | 64 two-channel 1
    // | 66 corners 3 | 70 point indices | 82 points 3 | 86 points | 122 coordinate flag 1
    // | 124 two indices per corner | 148 coordinates 1 | 152 (0, 0) | 160 normal flag 0
    // | 162 colours 1 | 166 (255, 0, 0) | 172 triangle total 1 | 176 groups 1
    // | 180 material 0, second material 0 | 184 triangles 1 | 188 corners | 200 light
    // | 272 path | 332.
    const auto expected =
        Cat({Hex(F1 + "0000003F " + F0 + F0 + F0 + F1 + F1 +
                 "| 01000000 01000000 00000000 01000000 00000000 00000000 |" + Zeros(12) +
                 "| 0100 | 03000000 | 00000000 01000000 02000000 | 03000000 |" + F0 + F0 + F0 + F1 + F0 + F0 +
                 F0 + F0 + F1 + "| 0100 |" + Zeros(24) + "| 01000000 |" + F0 + F0 +
                 "| 0000 | 01000000 | FF00 0000 0000 | 01000000 | 01000000 | 0000 0000 |"
                 "01000000 | 00000000 01000000 02000000"),
             Hex(LightL), Hex(PathP)});
    const auto bytes = WriteScene(scene);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 332u);
}

TEST(FormatGoldenTest, CollisionFile)
{
    CollisionFile collision;
    collision.firstColour = {1, 0.5f, 0};
    collision.secondColour = {0, 0, 0};
    collision.surfaceNames = {"a", "b"};
    CollisionFile::Block block;
    block.origin = {0, 0, 1};
    block.vertexPoints = {0, 1, 2};
    block.points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    block.colours = {{300, -5, 0}};
    block.groups = {{-1, {{0, 1, 2}}, {}}};
    collision.blocks.push_back(block);
    collision.records.markers = {MarkerSRecord()};
    // 0 first colour | 12 second colour | 24 scale | 28 blocks 1 | 32 lights 0 | 36 markers 1
    // | 40 paths 0 | 44 surface names 2 | 48 "a", "b" | 52 origin | 64 vertices 3
    // | 68 point indices | 80 points 3 | 84 points | 120 colours 1 | 124 (300, -5, 0)
    // | 130 ignored | 134 groups 1 | 138 surface -1 | 140 triangles 1 | 144 corners
    // | 156 marker | 208.
    const auto expected = Cat({Hex(F1 + "0000003F " + F0 + Zeros(12) + F1 +
                                   "| 01000000 00000000 01000000 00000000 02000000 | 6100 6200 |" + F0 + F0 +
                                   F1 + "| 03000000 | 00000000 01000000 02000000 | 03000000 |" + F0 + F0 +
                                   F0 + F1 + F0 + F0 + F0 + F0 + F1 +
                                   "| 01000000 | 2C01 FBFF 0000 | 00000000 | 01000000 | FFFF | 01000000 |"
                                   "00000000 01000000 02000000"),
                               Hex(MarkerS)});
    const auto bytes = WriteCollision(collision);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 208u);
}

TEST(FormatGoldenTest, Wav)
{
    // 0 "RIFF" | 4 size 40 | 8 "WAVE" | 12 "fmt " | 16 16 | 20 PCM 1 | 22 channels 1
    // | 24 rate 8000 | 28 bytes per second 16000 | 32 block 2 | 34 bits 16 | 36 "data"
    // | 40 size 4 | 44 samples 1, -1 | 48.
    const auto expected =
        Hex("52494646 28000000 57415645 666D7420 10000000 0100 0100 401F0000 803E0000 0200 1000 "
            "64617461 04000000 0100 FFFF");
    EXPECT_EQ(WriteWav({1, -1}, 8000, 1), expected);
}

TEST(FormatGoldenTest, OverriddenCountsAreWrittenAsGiven)
{
    // Corrupt-file fixtures: the header claims more than the file holds.
    AnimationClipFile clip;
    clip.frameCountOverride = 1000;
    const auto bytes = WriteAnimationClip(clip);
    // 0 "V1.0" | 5 unused | 9 header value | 13 slowdown | 17 T | 21 F.
    ASSERT_GE(bytes.size(), 25u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 21, bytes.begin() + 25), Hex("E8030000"));

    StaticMeshFile mesh;
    mesh.objectCountOverride = -1;
    const auto mdl = WriteStaticMesh(mesh);
    ASSERT_GE(mdl.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(mdl.begin() + 4, mdl.begin() + 8), Hex("FFFFFFFF"));
}

TEST(FormatGoldenTest, InnerCountOverridesLandInTheirField)
{
    StaticMeshFile mdl;
    mdl.objects.emplace_back().cornerCountOverride = 9;
    SkinnedMeshFile sms;
    sms.segments.emplace_back().sizeOverride = 9;
    AnimatedMeshFile ams;
    ams.version = AnimatedMeshFile::Version::Untagged;
    ams.surfaces.emplace_back().triangleCountOverride = 9;
    SceneFile scn;
    scn.meshes.emplace_back().pointCountOverride = 9;
    CollisionFile col;
    col.blocks.emplace_back().vertexCountOverride = 9;
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t offset;
    };
    const Case cases[] = {
        // header 28, origin 12
        {"static mesh corner count", WriteStaticMesh(mdl), 40},
        // "V2.0" 5, scale 4, five counts 20; segment size at segment start + 96
        {"skinned mesh segment size", WriteSkinnedMesh(sms), 29 + 96},
        // header 24, counts 8; triangle count at surface start + 80
        {"animated mesh surface triangles", WriteAnimatedMesh(ams), 32 + 80},
        // header 52, origin 12, two-channel flag 2, corner count 4
        {"scene mesh point count", WriteScene(scn), 70},
        // header 48 with no surface names, origin 12
        {"collision block vertex count", WriteCollision(col), 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.bytes.size(), c.offset + 4);
        EXPECT_EQ(std::vector<std::uint8_t>(c.bytes.begin() + c.offset, c.bytes.begin() + c.offset + 4),
                  Hex("09000000"));
    }
}

namespace
{
const std::string F2 = "00000040 ";
const std::string FHalf = "0000003F ";
const std::string Identity16 = F1 + F0 + F0 + F0 + F0 + F1 + F0 + F0 + F0 + F0 + F1 + F0 + F0 + F0 + F0 + F1;

SavedEffect StrengthEffect()
{
    SavedEffect e;
    e.name = "Str";
    e.exclusive = 1;
    e.type = 5;
    e.chanceBonus = 2;
    e.chanceBonusPercent = 3;
    e.duration = -1000;
    e.durationBonus = 4;
    e.durationBonusPercent = 5;
    e.values = {1, 0, 0, 2, 0, 0, 0.5f, 0, 0};
    e.weight = -1;
    return e;
}
// 0 name "Str" | 5 message | 7 exclusive | 8 type 5 | 12 damage type 3 | 16 positive | 17 activation 0
// | 21 chance 100, bonus 2, bonus percent 3 | 33 duration -1000, bonus 4, bonus percent 5
// | 45 value 1 and its bonuses | 57 value2 2 and its bonuses | 69 value3 0.5 and its bonuses | 81 weight -1
// | 85.
const std::string StrengthHex = "0300 537472 | 0000 | 01 | 05000000 | 03000000 | 01 | 00000000 |"
                                "64000000 02000000 03000000 | 18FCFFFF 04000000 05000000 |" +
                                F1 + F0 + F0 + "|" + F2 + F0 + F0 + "|" + FHalf + F0 + F0 + "| 000080BF";

// A plain "Gem" lying nowhere, 135 bytes: 0 name | 5 full name | 7 slot | 11 equipped | 12 value
// | 16 activated | 17 position | 29 orientation | 93 uses left, grade | 101 unique, artifact, identified
// | 104 armour, sockets | 112 unopened, interactive, destructible | 115 trap | 119 pairs 0 | 123 passive 0
// | 127 usage 0 | 131 contents 0 | 135.
const std::string GemHex = "0300 47656D | 0000 | 00000000 | 00 | 00000000 | 00 |" + Zeros(12) + "|" +
                           Identity16 +
                           "| 00000000 00000000 | 000000 | 00000000 00000000 | 000000 | 00000000 |"
                           "00000000 | 00000000 | 00000000 | 00000000";

SavedItem Gem()
{
    SavedItem gem;
    gem.name = "Gem";
    return gem;
}
} // namespace

TEST(FormatGoldenTest, SavedEffectAndItem)
{
    EXPECT_EQ(RecordBytes(StrengthEffect(), WriteSavedEffect), Hex(StrengthHex));

    SavedItem sword;
    sword.name = "Sword";
    sword.slot = 2;
    sword.equipped = 1;
    sword.value = 100;
    sword.position = {1, 2, 0};
    sword.usesLeft = -9999;
    sword.grade = 2;
    sword.identified = 1;
    sword.sockets = 1;
    sword.damageKinds = {{4, 10}};
    sword.passive = {StrengthEffect()};
    sword.contents = {Gem()};
    // 0 name "Sword" | 7 full name | 9 slot 2 | 13 equipped | 14 value 100 | 18 activated
    // | 19 position (1, 2, 0) | 31 orientation | 95 uses left -9999 | 99 grade 2
    // | 103 unique, artifact, identified | 106 armour 0 | 110 sockets 1 | 114 unopened, interactive,
    // destructible | 117 trap 0 | 121 damage pairs 1 | 125 (4, 10) | 133 passive 1 | 137 the effect
    // | 222 usage 0 | 226 contents 1 | 230 the gem | 365.
    const auto expected =
        Hex("0500 53776F7264 | 0000 | 02000000 | 01 | 64000000 | 00 |" + F1 + F2 + F0 + "|" + Identity16 +
            "| F1D8FFFF | 02000000 | 00 00 01 | 00000000 | 01000000 | 000000 |" +
            "00000000 | 01000000 | 04000000 0A000000 | 01000000 |" + StrengthHex + "| 00000000 | 01000000 |" +
            GemHex);
    EXPECT_EQ(RecordBytes(sword, WriteSavedItem), expected);
    EXPECT_EQ(expected.size(), 365u);
    EXPECT_EQ(RecordBytes(Gem(), WriteSavedItem).size(), 135u);
}

TEST(FormatGoldenTest, SavedQuest)
{
    SavedQuest quest;
    quest.depth = 3;
    quest.kind = 3;
    quest.targetPlaced = 1;
    quest.required = {1, 0, 2};
    quest.progress = {0, 0, 1};
    quest.rewardGold = 50;
    quest.rewardExperience = 300;
    quest.rewardFame = 5;
    quest.texts[0] = "T";
    quest.texts[4] = "G";
    quest.rewardItem = Gem();
    // 0 depth 3 | 4 kind 3 | 8 placed, met, announced | 11 required and progress interleaved (1, 0, 0, 0, 2,
    // 1) | 35 gold 50, experience 300, fame 5 | 47 title "T" | 50 target name, template, second target | 56
    // giver "G" | 59 offer, objective, reward, reminder | 67 no required item | 68 a reward item | 69 the gem
    // | 204.
    const auto expected = Hex("03000000 03000000 | 01 00 00 | 01000000 00000000 00000000 00000000 02000000 "
                              "01000000 | 32000000 2C010000 05000000 | 0100 54 | 0000 0000 0000 | 0100 47 |"
                              "0000 0000 0000 0000 | 00 | 01 |" +
                              GemHex);
    EXPECT_EQ(RecordBytes(quest, WriteSavedQuest), expected);
    EXPECT_EQ(expected.size(), 204u);
}

TEST(FormatGoldenTest, SavedSnapshotWithAMonsterAndGold)
{
    SavedCharacter rat;
    rat.templateName = "RAT";
    rat.ownTemplateName = "RAT";
    rat.depth = 2;
    rat.position = {1, 0, 2};
    rat.level = 3;
    rat.life = 5;
    rat.maxLife = 5;
    rat.maxStamina = -1;
    rat.isBoss = 1;
    rat.resistances[7] = 100;
    rat.walkSpeed = 15;
    rat.runSpeed = 20;
    rat.gold = 3;
    SavedItem gold;
    gold.name = "Gold";
    gold.value = 57;
    gold.position = {1, 0, 2};
    SavedSnapshot snapshot;
    snapshot.depth = 2;
    snapshot.width = 3;
    snapshot.height = 2;
    snapshot.timeStamp = 0.5f;
    snapshot.cells = {1, 0, 1, 1, 0, 0};
    snapshot.monsters = {rat};
    snapshot.items = {gold};

    // The rat, 436 bytes: 0 template "RAT" | 5 own template "RAT" | 10 age | 14 hero flag 0, no statistics
    // | 15 transform, summon, town trip | 27 difficulty 1 | 31 scale 1 | 35 bravery 1 | 39 master -1
    // | 43 seed 0 | 47 name, name again | 51 generation | 55 merchant flag | 56 kind | 60 gender
    // | 64 head -1 | 68 hair -1 | 72 depth 2 | 76 portal flag | 77 portal depth | 81 portal point
    // | 93 position (1, 0, 2) | 105 world | 169 level 3, experience | 177 life 5, maximum 5 | 185 fame, rank
    // 1 | 193 stamina, maximum -1, mana, maximum | 209 eight combat values | 241 boss | 242 resistances,
    // UNDEAD 100 | 274 skills | 334 eighteen spell slots | 370 active spell | 372 eight attributes | 404 walk
    // 15, run 20 | 412 gold 3 | 416 effects, effects, items, quests, master quest | 436.
    const std::string ratHex =
        "0300 524154 | 0300 524154 |" + F0 + "| 00 |" + Zeros(12) + "| 01000000 |" + F1 + F1 +
        "| FFFFFFFF | 00000000 | 0000 0000 | 00000000 | 00 | 00000000 | 00000000 |"
        "FFFFFFFF | FFFFFFFF | 02000000 | 00 | 00000000 |" +
        Zeros(12) + "|" + F1 + F0 + F2 + "|" + Identity16 +
        "| 03000000 00000000 | 0000A040 05000000 | 00000000 01000000 |" + F0 + "FFFFFFFF" + F0 +
        "00000000 |" + Zeros(32) + "| 01 |" + Zeros(28) + "64000000 |" + Zeros(60) + "|" + Zeros(36) +
        "| 0000 |" + Zeros(32) + "| 00007041 0000A041 | 03000000 |" + Zeros(20);
    // The gold pile, 136 bytes: name "Gold", value 57 at (1, 0, 2), nothing else.
    const std::string goldHex = "0400 476F6C64 | 0000 | 00000000 | 00 | 39000000 | 00 |" + F1 + F0 + F2 +
                                "|" + Identity16 + "|" + Zeros(42);
    // 0 depth 2 | 4 width 3 | 8 height 2 | 12 time stamp 0.5 | 16 cells, column by column | 22 monsters 1
    // | 26 the rat | 462 items 1 | 466 the gold | 602.
    const auto expected = Hex("02000000 03000000 02000000 " + FHalf + "| 01 00 01 01 00 00 | 01000000 |" +
                              ratHex + "| 01000000 |" + goldHex);
    EXPECT_EQ(RecordBytes(snapshot, WriteSavedSnapshot), expected);
    EXPECT_EQ(expected.size(), 602u);
}

TEST(FormatGoldenTest, MinimalHeroSave)
{
    SaveGameFile game;
    game.mapShown = 1;
    game.mapZoom = 2;
    game.showAllItems = 1;
    game.quickSlots[0] = "Heal";
    game.tipsShown[0] = 1;
    SavedCharacter& hero = game.hero;
    hero.templateName = "PLAYER";
    hero.age = 10;
    hero.isHero = 1;
    hero.statistics[0] = 7;
    hero.gameSeed = 0x12345678;
    hero.name = "H";
    hero.nameCopy = "H";
    hero.headIndex = 0;
    hero.hairIndex = 0;

    // 0 map shown 1 | 1 zoom 2 | 5 always run 0 | 6 show all items 1 | 7 quick slot F1 "Heal", then eleven
    // empty ones | 35 nineteen tip flags, the first set | 54 the hero | 556 followers 0 | 560 snapshots 0 |
    // 564. The hero: 0 template "PLAYER" | 8 own template | 10 age 10 | 14 hero flag | 15 sixteen statistics,
    // the first 7 | 79 transform, summon, town trip | 91 difficulty 1 | 95 scale 1 | 99 bravery 1 | 103
    // master -1 | 107 seed 0x12345678 | 111 name "H" | 114 name again | 117 generation, merchant flag, kind,
    // gender, head 0, hair 0, depth, portal flag, portal depth | 147 portal point, position | 171 world | 235
    // level 1, experience | 243 life, maximum | 251 fame, rank 1 | 259 stamina, maximum, mana, maximum | 275
    // eight combat values | 307 boss | 308 resistances | 340 skills | 400 eighteen spell slots | 436 active
    // spell | 438 eight attributes | 470 walk, run | 478 gold | 482 five empty lists | 502.
    const std::string heroHex = "0600 504C41594552 | 0000 | 00002041 | 01 | 07000000" + Zeros(60) + "|" +
                                Zeros(12) + "| 01000000 |" + F1 + F1 +
                                "| FFFFFFFF | 78563412 | 0100 48 |"
                                "0100 48 |" +
                                Zeros(30) + "|" + Zeros(24) + "|" + Identity16 + "| 01000000 00000000 |" +
                                Zeros(8) + "| 00000000 01000000 |" + Zeros(16) + "|" + Zeros(32) + "| 00 |" +
                                Zeros(32) + "|" + Zeros(60) + "|" + Zeros(36) + "| 0000 |" + Zeros(32) + "|" +
                                Zeros(8) + "|" + Zeros(4) + "|" + Zeros(20);
    const auto expected = Hex("01 | 02000000 | 00 | 01 | 0400 4865616C |" + Zeros(22) + "| 01" + Zeros(18) +
                              "|" + heroHex + "| 00000000 | 00000000");
    EXPECT_EQ(WriteSaveGame(game), expected);
    EXPECT_EQ(expected.size(), 564u);
}
