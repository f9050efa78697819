/*
 * Writes small skinned mesh files, loads them through SkinnedMesh and checks the bone tree, the
 * vertex buffer, the materials and the render groups against values worked out by hand. Most tests
 * start from TwoBoneTriangle and alter the part they are about. Posing runs from bone matrices
 * through BuildPose or SetPoseAtTime to ApplyPose, which writes the skinned positions into the
 * mesh's vertex buffer, where PositionsByU or a direct read picks them up. Bone transforms use row
 * vectors, with the translation in row 3.
 */
#include "engine/skinned/SkinnedMesh.h"

#include "app/Material.h"
#include "engine/skinned/AnimationClip.h"
#include "engine/skinned/SkinnedModel.h"
#include "tests/engine/SkinnedFixtures.h"
#include "tools/formats/AnimationList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using formats::SkinnedMeshFile;

namespace
{
// Bone A at the origin, bone B two units along x; one triangle whose vertex 0 hangs half on
// each bone, vertex 1 on no bone and vertex 2 on A alone. The u coordinate names the vertex,
// since the optimisation may reorder them.
SkinnedMeshFile TwoBoneTriangle()
{
    SkinnedMeshFile file;
    SkinnedMeshFile::Segment segment;
    segment.name = "BODY";
    // Three corners, then the material slot.
    segment.triangles = {{0, 1, 2, 0}};
    segment.texCoords = {{0, 0}, {1, 0}, {2, 0}};
    // Positions are relative to their bone. Vertex 0 is (1, 0, 0) from A at the origin and (-1, 0,
    // 0) from B at (2, 0, 0), so at rest both halves agree on the point (1, 0, 0).
    segment.vertices = {
        {Influence(0, {1, 0, 0}, 0.5f), Influence(1, {-1, 0, 0}, 0.5f)}, {}, {Influence(0, {0, 1, 0}, 1.0f)}};
    file.segments = {segment};
    // A parent of -1 makes a bone top level, so A and B move independently of each other.
    file.bones = {{"A", -1, {0, 0, 0}, IdentityRotation()}, {"B", -1, {2, 0, 0}, IdentityRotation()}};
    return file;
}

// Vertex positions of the skin's buffer, keyed by u.
std::map<int, Vec3> PositionsByU(const MeshSkin& skin)
{
    // If the optimisation has duplicated a vertex, its copies share one u and the last one read
    // wins, so this suits meshes whose vertices are not split.
    std::map<int, Vec3> out;
    const std::uint8_t* data = skin.GetVertexBuffer()->GetData();
    for (std::uint32_t v = 0; v < skin.vertexCount; ++v)
    {
        // The first three floats are the position and the seventh is u. The copy through memcpy
        // avoids reading the byte buffer through a float pointer.
        float f[8];
        std::memcpy(f, data + v * MeshSkin::kVertexStride, sizeof f);
        out[static_cast<int>(f[6])] = {f[0], f[1], f[2]};
    }
    return out;
}

// Compares with a tolerance because rotations are stored as 16-bit integers and need not come back
// exact.
void ExpectMatrixNear(const float (&expected)[4][4], const Matrix& actual)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected[r][c], actual.m[r][c], 1e-4f) << "row " << r << " column " << c;
}

class SkinnedMeshTest : public ::testing::Test
{
  protected:
    // Returns the path that Write gives, ready to hand to Load.
    std::string Save(const std::string& name, const SkinnedMeshFile& file)
    {
        return world.Write(name, formats::WriteSkinnedMesh(file));
    }

    // Each test gets a new fixture object, and with it an empty cache, folder and device.
    SkinnedWorld world;
};
} // namespace

TEST_F(SkinnedMeshTest, AChainListedChildFirstLoadsWithTheHandWorkedBindPose)
{
    // C hangs on B, B on A; B turns a quarter about z. Listed child first, so the tree only
    // completes in the third pass.
    SkinnedMeshFile file;
    // The second field is the parent's index in this same list: C points at 1, which is B, and B
    // at 2, which is A.
    file.bones = {{"C", 1, {0, 0, 3}, IdentityRotation()},
                  {"B", 2, {0, 2, 0}, {0, 32767, 0, -32767, 0, 0, 0, 0, 32767}},
                  {"A", -1, {1, 0, 0}, IdentityRotation()}};
    SkinnedMesh mesh(world.cache, &world.settings);
    ASSERT_TRUE(mesh.Load(world.device, Save("chain.sms", file), world.files.Path()));
    BoneHierarchy& bones = *mesh.GetHierarchy();
    ASSERT_EQ(3u, bones.BoneCount());
    // Bones keep the order of the file whatever order they joined the tree in, so index 2 is still
    // A.
    EXPECT_EQ(&bones.Root(), bones.bones[2]->parent);
    EXPECT_EQ(bones.bones[2], bones.bones[1]->parent);
    EXPECT_EQ(bones.bones[1], bones.bones[0]->parent);
    // Returns an index into the file's order. A is the one bone directly under the root.
    EXPECT_EQ(2, bones.FindFirstTopLevelBone());

    // Each bone's own transform comes before its parent's. A is at (1, 0, 0), and B adds (0, 2, 0)
    // to make (1, 2, 0). C takes over B's quarter turn, which leaves z alone, so its (0, 0, 3)
    // ends at (1, 2, 3).
    const float a[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}};
    const float b[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 0, 1}};
    const float c[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    ExpectMatrixNear(a, bones.bones[2]->combinedTransform);
    ExpectMatrixNear(b, bones.bones[1]->combinedTransform);
    ExpectMatrixNear(c, bones.bones[0]->combinedTransform);
}

TEST_F(SkinnedMeshTest, ParentNamesFindTheFirstBoneOfTheirNameDepthFirst)
{
    // X(3) hangs on A and X(2) on B, so X(3) comes first depth first although X(2) went in
    // first; C names X and hangs on X(3). E's parent has no name, which means the root, even
    // with the nameless D in the tree; F hangs on a bone named as the root.
    SkinnedMeshFile file;
    // The numbers are indices, but the tree is built by looking up the parent's name, so repeated
    // and empty names decide where a bone ends up.
    file.bones = {{"A", -1, {}, IdentityRotation()}, {"B", -1, {}, IdentityRotation()},
                  {"X", 1, {}, IdentityRotation()},  {"X", 0, {}, IdentityRotation()},
                  {"C", 2, {}, IdentityRotation()},  {"", -1, {}, IdentityRotation()},
                  {"E", 5, {}, IdentityRotation()},  {"SCRoot", 0, {}, IdentityRotation()},
                  {"F", 7, {}, IdentityRotation()}};
    SkinnedMesh mesh(world.cache, &world.settings);
    ASSERT_TRUE(mesh.Load(world.device, Save("names.sms", file), world.files.Path()));
    const BoneHierarchy& bones = *mesh.GetHierarchy();
    ASSERT_EQ(9u, bones.BoneCount());
    EXPECT_EQ(bones.bones[1], bones.bones[2]->parent);
    EXPECT_EQ(bones.bones[0], bones.bones[3]->parent);
    // C was given parent index 2 and still hangs on bone 3: both are called X, and A's branch is
    // searched before B's.
    EXPECT_EQ(bones.bones[3], bones.bones[4]->parent);
    EXPECT_EQ(&bones.Root(), bones.bones[6]->parent);
    EXPECT_EQ(bones.bones[0], bones.bones[7]->parent);
    // The search starts at the root itself, so its name matches there before bone 7, further down,
    // is reached.
    EXPECT_EQ(&bones.Root(), bones.bones[8]->parent);
}

TEST_F(SkinnedMeshTest, ALongChainListedChildFirstEqualsTheSameChainParentFirst)
{
    constexpr int kBones = 400;
    // Bone k of the chain hangs on bone k - 1 and stands k units along z; the child-first file
    // lists bone k at index kBones - 1 - k.
    SkinnedMeshFile childFirst, parentFirst;
    // Bone k's parent k - 1 stands one place later in the child-first list, hence i + 1. At i =
    // 399, k is 0 and the bone is top level.
    for (int i = 0; i < kBones; ++i)
    {
        const int k = kBones - 1 - i;
        childFirst.bones.push_back({"B" + std::to_string(k), k == 0 ? -1 : i + 1,
                                    formats::Vec3f{0, 0, static_cast<float>(k)}, IdentityRotation()});
        parentFirst.bones.push_back({"B" + std::to_string(i), i - 1,
                                     formats::Vec3f{0, 0, static_cast<float>(i)}, IdentityRotation()});
    }
    SkinnedMesh a(world.cache, &world.settings), b(world.cache, &world.settings);
    ASSERT_TRUE(a.Load(world.device, Save("child.sms", childFirst), world.files.Path()));
    ASSERT_TRUE(b.Load(world.device, Save("parent.sms", parentFirst), world.files.Path()));
    for (int i = 0; i < kBones; ++i)
    {
        SCOPED_TRACE(i);
        // Index 399 - i in the child-first mesh and index i in the other are the same bone.
        const Bone& x = *a.GetHierarchy()->bones[kBones - 1 - i];
        const Bone& y = *b.GetHierarchy()->bones[i];
        ASSERT_EQ(x.name, y.name);
        ASSERT_EQ(x.parent->name, y.parent->name);
        // Compared bit for bit: load order must not change how the matrices are multiplied.
        // Offsets add up along the chain, so bone 399 sits at z = 1 + 2 + ... + 399 = 79800, which
        // a float holds exactly.
        EXPECT_EQ(0, std::memcmp(&x.combinedTransform, &y.combinedTransform, sizeof(Matrix)));
    }
}

TEST_F(SkinnedMeshTest, RestPoseComesFromTheFirstInfluenceAndAHalfAndHalfVertexFollowsBothBones)
{
    SkinnedMesh mesh(world.cache, &world.settings);
    ASSERT_TRUE(mesh.Load(world.device, Save("tri.sms", TwoBoneTriangle()), world.files.Path()));
    const MeshSkin& skin = *mesh.GetSkin();
    ASSERT_EQ(3u, skin.vertexCount);
    ASSERT_EQ(3u, skin.Influences().size());
    // Read before any pose is applied, so these are the positions that loading itself wrote.
    std::map<int, Vec3> rest = PositionsByU(skin);
    EXPECT_TRUE(Near({1, 0, 0}, rest[0]));
    EXPECT_TRUE(Near({0, 0, 0}, rest[1])); // given weight 0 on the first top-level bone
    EXPECT_TRUE(Near({0, 1, 0}, rest[2]));
    // The bounds enclose the rest positions (1, 0, 0), (0, 0, 0) and (0, 1, 0).
    EXPECT_TRUE(Near({0, 0, 0}, mesh.boundsMin));
    EXPECT_TRUE(Near({1, 1, 0}, mesh.boundsMax));

    // Frame 1 lifts A by 2 and pushes B 4 along z; halfway, A sits at (0, 1, 0) and B at
    // (2, 0, 2): the half-and-half vertex lands at 0.5 (1, 1, 0) + 0.5 (1, 0, 2).
    formats::AnimationClipFile clip;
    clip.boneNames = {"A", "B"};
    // Frame 0 repeats the rest pose. Keys replace a bone's rest translation rather than adding to
    // it, so B's keys keep the 2 along x.
    clip.frames = {{0, {}, {Moved({0, 0, 0}), Moved({2, 0, 0})}},
                   {1, {}, {Moved({0, 2, 0}), Moved({2, 0, 4})}}};
    world.Write("MODEL/move.clp", formats::WriteAnimationClip(clip));
    world.Write("MODEL/tri.sms", formats::WriteSkinnedMesh(TwoBoneTriangle()));
    // The list lies in the model's folder and names the clip relative to it; the model picks it up
    // from there without being given a path.
    formats::AnimationListWriter list;
    list.Skinned("MOVE", "move.clp", 30);
    world.WriteText("MODEL/animation.dat", list.Str());
    std::string listPath;
    auto* model =
        FromId<SkinnedModel>(world.cache.CreateSkinnedModel(world.device, "MODEL/tri.sms", "", listPath));
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(1u, model->clips.size());
    // The 0.5 is measured in frames, halfway from frame 0 to frame 1, not in seconds.
    model->SetPoseAtTime(0, 0.5f);
    // Setting the pose leaves the vertex buffer as it was; this call writes the new positions.
    model->mesh->GetSkin()->ApplyPose(*model->pose);
    std::map<int, Vec3> posed = PositionsByU(*model->mesh->GetSkin());
    EXPECT_TRUE(Near({1, 0.5f, 1}, posed[0])) << posed[0].x << " " << posed[0].y << " " << posed[0].z;
    // With weight 0 the vertex follows no bone and stays at the origin.
    EXPECT_TRUE(Near({0, 0, 0}, posed[1]));
    // Vertex 2 is (0, 1, 0) from A, and A has risen by 1.
    EXPECT_TRUE(Near({0, 2, 0}, posed[2]));
}

TEST_F(SkinnedMeshTest, AnUnchangedPoseWritesNoVertexBytes)
{
    SkinnedMesh mesh(world.cache, &world.settings);
    ASSERT_TRUE(mesh.Load(world.device, Save("tri.sms", TwoBoneTriangle()), world.files.Path()));
    MeshSkin& skin = *mesh.GetSkin();
    // Sized to the bone count, with one matrix for each bone in file order.
    SkeletonPose pose(2);
    mesh.GetHierarchy()->BuildPose(pose, {MatrixTranslation(0, 1, 0), MatrixTranslation(3, 0, 0)});
    skin.ApplyPose(pose);
    // The content version changes when the buffer is written, so an equal version after the second
    // call shows that the skinning was skipped.
    const std::uint64_t version = skin.GetVertexBuffer()->GetContentVersion();
    skin.ApplyPose(pose);
    EXPECT_EQ(version, skin.GetVertexBuffer()->GetContentVersion());
    EXPECT_FALSE(skin.GetVertexBuffer()->IsLocked());
    // A second model in another pose re-skins the shared buffer.
    SkeletonPose other(2);
    mesh.GetHierarchy()->BuildPose(other, {MatrixTranslation(0, 2, 0), MatrixTranslation(3, 0, 0)});
    skin.ApplyPose(other);
    EXPECT_NE(version, skin.GetVertexBuffer()->GetContentVersion());
    // Worked out afresh from the position relative to the bone: (0, 1, 0) lifted by 2 gives y = 3.
    // Moving the already skinned y = 2 would have given 4.
    EXPECT_TRUE(Near({0, 3, 0}, PositionsByU(skin)[2]));
}

TEST_F(SkinnedMeshTest, AFileWithoutMaterialsLoadsWithItsNoneSlotAndDrawsNothing)
{
    SkinnedMesh mesh(world.cache, &world.settings);
    ASSERT_TRUE(mesh.Load(world.device, Save("tri.sms", TwoBoneTriangle()), world.files.Path()));
    // A file with no materials still gets one slot, so the triangles' slot numbers have something
    // to refer to, but no draw segment is made for it.
    EXPECT_EQ((std::vector<std::string>{"NONE"}), mesh.materialNames);
    EXPECT_EQ(1u, mesh.materialSlotCount);
    EXPECT_TRUE(mesh.GetSkin()->Segments().empty());
    for (const auto& group : mesh.renderGroups)
        EXPECT_TRUE(group.empty());
    EXPECT_EQ(nullptr, mesh.GetMaterialTexture(0));

    // Loading has already made device calls, so the log is emptied to leave just those of
    // RenderPlain.
    world.device->ClearLog();
    SkeletonPose pose(2);
    mesh.RenderPlain(world.device, MatrixIdentity(), pose, false, {0, -1, 0});
    for (const std::string& call : world.device->TakeLog())
        EXPECT_NE(0u, call.rfind("DrawIndexedPrimitive", 0)) << call;
}

TEST_F(SkinnedMeshTest, TagsMaterialsAndSlotsAreReadAsStored)
{
    SkinnedMeshFile file = TwoBoneTriangle();
    // The picture itself is not written to the folder: a mesh loads even when a texture file it
    // names is absent.
    file.textures = {{"ART\\SKIN\\fur.png", 0}};
    formats::MaterialRecord fur;
    fur.name = "FUR";
    // An index into the file's texture table, not a slot.
    fur.textures[formats::MaterialRecord::Colour] = 0;
    formats::MaterialRecord hidden = fur;
    hidden.name = "HIDDEN";
    hidden.slot = 1;
    hidden.visible = 0;
    file.materials = {fur, hidden};
    // A negative slot and one past the slots both land in the last slot.
    file.segments[0].triangles = {{0, 1, 2, -3}, {0, 2, 1, 7}};
    // The second tag has no data at all, which reads back as an empty string.
    file.tags = {{"PARTICLE_FIRE", std::string("EMBERS")}, {"GLOW", std::nullopt}};

    SkinnedMesh mesh(world.cache, &world.settings);
    ASSERT_TRUE(mesh.Load(world.device, Save("v2.sms", file), world.files.Path()));
    EXPECT_EQ((std::vector<std::string>{"FUR", "HIDDEN"}), mesh.materialNames);
    // Segments exist for slots that have triangles, so segment 0 belongs to slot 1 here; the two
    // numberings must not be mixed.
    ASSERT_EQ(1u, mesh.GetSkin()->Segments().size());
    const DrawSegment& segment = *mesh.GetSkin()->Segments()[0];
    EXPECT_EQ(1, segment.materialIndex);
    EXPECT_EQ(2u, segment.triangleCount);
    // Takes its value from the material's visible field. A hidden segment is still built, with its
    // triangles and material.
    EXPECT_FALSE(segment.enabled);
    ASSERT_NE(nullptr, segment.GetMaterial());
    EXPECT_EQ(segment.GetMaterial(), mesh.GetMaterialTexture(1));
    EXPECT_EQ(nullptr, mesh.GetMaterialTexture(0)); // slot 0 has no triangles: no segment
    EXPECT_EQ(nullptr, mesh.GetSegmentTexture(1));
    EXPECT_EQ((std::vector<std::string>{"EMBERS", ""}), mesh.tagData);
    // Tag names match by exact case, and -1 means not found.
    EXPECT_EQ(1, mesh.FindTag("GLOW"));
    EXPECT_EQ(-1, mesh.FindTag("glow"));

    // In a V1.0 file the tags have names but no data. The data list still gets an empty entry for
    // each name, so one index serves both lists.
    file.versionTag = "V1.0";
    SkinnedMesh old(world.cache, &world.settings);
    ASSERT_TRUE(old.Load(world.device, Save("v1.sms", file), world.files.Path()));
    EXPECT_EQ((std::vector<std::string>{"PARTICLE_FIRE", "GLOW"}), old.tagNames);
    EXPECT_EQ((std::vector<std::string>{"", ""}), old.tagData);
}

// An environment-mapped reflection drawn without depth writes goes to the last group; it once
// landed past the groups and was never drawn.
TEST_F(SkinnedMeshTest, ALateEnvironmentReflectionIsInTheLastRenderGroup)
{
    SkinnedMeshFile file = TwoBoneTriangle();
    file.textures = {{"chrome.png", 0}, {"mask.png", 1}, {"sky.png", 2}};
    formats::MaterialRecord chrome;
    chrome.name = "CHROME";
    chrome.textures[formats::MaterialRecord::Colour] = 0;
    chrome.textures[formats::MaterialRecord::ReflectionMask] = 1;
    chrome.textures[formats::MaterialRecord::EnvironmentMap] = 2;
    chrome.flagL = 1;
    file.materials = {chrome};

    SkinnedMesh mesh(world.cache, &world.settings);
    ASSERT_TRUE(mesh.Load(world.device, Save("chrome.sms", file), world.files.Path()));
    ASSERT_EQ(1u, mesh.GetSkin()->Segments().size());
    // The class doubles as the index into renderGroups, as the next two checks show.
    EXPECT_EQ(12, mesh.GetSkin()->Segments()[0]->renderClass);
    ASSERT_EQ(1u, mesh.renderGroups[12].size());
    // The group refers to the skin's own segment rather than a copy, so the skin has to outlive
    // any use of the groups.
    EXPECT_EQ(mesh.GetSkin()->Segments()[0].get(), mesh.renderGroups[12][0]);
}

TEST_F(SkinnedMeshTest, AFileThatBreaksTheFormatIsRejectedWhole)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, which is enough because the lambdas below capture nothing.
        void (*spoil)(SkinnedMeshFile&);
        std::size_t cut = 0; // bytes taken off the end
    };
    const Case cases[] = {
        {"texture index outside the table",
         [](SkinnedMeshFile& f)
         {
             f.textures = {{"a.png", 0}};
             formats::MaterialRecord m;
             // The table has one texture, so index 0 is the only valid one.
             m.textures[formats::MaterialRecord::Colour] = 4;
             f.materials = {m};
         }},
        {"texture table position outside the table",
         [](SkinnedMeshFile& f) {
             // A texture's position must also fall inside the table: 3 is outside a table of one.
             f.textures = {{"a.png", 3}};
         }},
        {"material slot outside the slots",
         [](SkinnedMeshFile& f)
         {
             formats::MaterialRecord m;
             // One material makes one slot, so slot 2 does not exist.
             m.slot = 2;
             f.materials = {m};
         }},
        {"triangle corner outside its segment", [](SkinnedMeshFile& f) { f.segments[0].triangles[0].c = 3; }},
        {"influence on a bone the file lacks",
         [](SkinnedMeshFile& f) { f.segments[0].vertices[2][0].bone = 2; }},
        {"segment vertex counts that do not add up", [](SkinnedMeshFile& f) { f.vertexCountOverride = 4; }},
        {"more vertices than 16-bit indices reach",
         [](SkinnedMeshFile& f) { f.vertexCountOverride = 70000; }},
        {"vertices without any bone", [](SkinnedMeshFile& f) { f.bones.clear(); }},
        {"a parent chain that never reaches the top",
         [](SkinnedMeshFile& f)
         {
             // A and B name each other as parent. Both indices are valid, so the loader has to
             // notice that neither bone ever joins the tree instead of retrying without end.
             f.bones[0].parent = 1;
             f.bones[1].parent = 0;
         }},
        {"a parent index outside the bones", [](SkinnedMeshFile& f) { f.bones[1].parent = 5; }},
        {"a segment count past the end of the file", [](SkinnedMeshFile& f) { f.segmentCountOverride = 40; }},
        {"a truncated bone section", [](SkinnedMeshFile&) {}, 7},
        {"a truncated skin block", [](SkinnedMeshFile& f) { f.bones.clear(); }, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SkinnedMeshFile file = TwoBoneTriangle();
        // Starts from a new, valid triangle each time, so the cases do not build on one another.
        c.spoil(file);
        std::vector<std::uint8_t> bytes = formats::WriteSkinnedMesh(file);
        // A cut of 0 leaves the bytes as written; the others end the file in the middle of a
        // block.
        bytes.resize(bytes.size() - c.cut);
        SkinnedMesh mesh(world.cache, &world.settings);
        EXPECT_FALSE(mesh.Load(world.device, world.Write("bad.sms", bytes), world.files.Path()));
        // A failed load leaves nothing behind: no skin, no bones, no names. The cache is shared by
        // all the cases, so a material kept by one would also fail the cases after it.
        EXPECT_EQ(nullptr, mesh.GetSkin());
        EXPECT_EQ(nullptr, mesh.GetHierarchy());
        EXPECT_TRUE(mesh.materialNames.empty());
        EXPECT_EQ(0u, world.cache.Materials().Size());
    }
    SkinnedMesh missing(world.cache, &world.settings);
    EXPECT_FALSE(missing.Load(world.device, world.files.Path() + "none.sms", world.files.Path()));
}

TEST_F(SkinnedMeshTest, OptimisingGivesEveryDuplicatedVertexItsOwnInfluences)
{
    // Two slots share every vertex of a strip, so the optimisation must split them.
    SkinnedMeshFile file = TwoBoneTriangle();
    // Default materials without textures are enough to make two slots.
    file.materials = {formats::MaterialRecord{}, formats::MaterialRecord{}};
    file.materials[1].slot = 1;
    SkinnedMeshFile::Segment& segment = file.segments[0];
    // The same three corners in both slots, wound the other way in the second.
    segment.triangles = {{0, 1, 2, 0}, {0, 2, 1, 1}};
    SkinnedMesh mesh(world.cache, &world.settings);
    ASSERT_TRUE(mesh.Load(world.device, Save("split.sms", file), world.files.Path()));
    const MeshSkin& skin = *mesh.GetSkin();
    // Three vertices for each of two slots make 6, and each copy needs an influence record of its
    // own at the same index.
    ASSERT_EQ(6u, skin.vertexCount);
    ASSERT_EQ(skin.vertexCount, skin.Influences().size());
    const auto& segments = skin.Segments();
    ASSERT_EQ(2u, segments.size());
    EXPECT_EQ(1u, segments[0]->triangleCount);
    EXPECT_EQ(1u, segments[1]->triangleCount);
    // A span of 2 means that the segment draws from three neighbouring vertices.
    EXPECT_EQ(2u, segments[0]->maximumVertex - segments[0]->minimumVertex);
    EXPECT_EQ(2u, segments[1]->maximumVertex - segments[1]->minimumVertex);

    // Every vertex of the optimised buffer skins from its own record exactly as the
    // brute-force sum says.
    SkeletonPose pose(2);
    // The two bones move quite differently, so a vertex paired with another's record would land in
    // the wrong place.
    mesh.GetHierarchy()->BuildPose(pose, {MatrixTranslation(0, 0, 5), MatrixRotationY(1.0f)});
    mesh.GetSkin()->ApplyPose(pose);
    const std::uint8_t* data = skin.GetVertexBuffer()->GetData();
    for (std::uint32_t v = 0; v < skin.vertexCount; ++v)
    {
        const SkinVertex& influences = skin.Influences()[v];
        Vec3 expected;
        // Sums each bone's view of the point by weight. Vertex 2 hangs on A alone, so (0, 1, 0)
        // becomes (0, 1, 5); vertex 1 has weight 0 and stays at the origin.
        for (std::size_t k = 0; k < influences.InfluenceCount(); ++k)
            expected += Vec3TransformCoord(influences.positions[k], pose.matrices[influences.bones[k]]) *
                        influences.weights[k];
        Vec3 actual;
        // The position takes up the first bytes of each stride.
        std::memcpy(&actual, data + v * MeshSkin::kVertexStride, sizeof actual);
        EXPECT_TRUE(Near(expected, actual)) << "vertex " << v;
    }
}
