/*
 * Loads a skinned mesh from a file and answers queries about its materials and tags. Load first
 * parses and checks the whole file into a ParsedMesh and links the bones into a tree; a failure
 * there leaves the object as it was. It then replaces the members, resolves the materials, and
 * builds, segments and optimises the skin. The skin keeps a raw pointer to the hierarchy, and
 * renderGroups holds raw pointers to the skin's segments, so these must be replaced together.
 * Later texture queries and changes go through the segments.
 */
#include "engine/skinned/SkinnedMesh.h"

#include "app/BinaryReader.h"
#include "app/Geometry.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/StringUtils.h"
#include "engine/mesh/DrawSegment.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshMaterialRecord.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace
{
// 72 bytes of name and seven 4-byte fields, one of which ReadSegments skips.
constexpr std::size_t kSegmentHeaderSize = 100;
constexpr std::size_t kSegmentNameSize = 72;
constexpr std::size_t kTriangleRecordSize = 16;
constexpr std::size_t kTexCoordRecordSize = 8;
// 4 + 12 + 2 + 4 = 22 bytes.
constexpr std::size_t kInfluenceRecordSize = 22;            // bone, position, two angle bytes, weight
constexpr std::size_t kBoneRecordMinimum = 1 + 4 + 12 + 18; // empty name, parent, translation, rotation
constexpr std::size_t kTextureNameMinimum = 1 + 4;
// A stored 32767 becomes 1.0, and -32768 falls just below -1.0.
constexpr float kRotationScale = 1.0f / 32767.0f;

struct ParsedBone
{
    std::string name;
    // Position of the parent in the file's bone list, which may be later than the bone itself; -1
    // puts the bone under the root.
    std::int32_t parent = -1;
    Matrix matrix;
};

// Everything a file says, checked, before any object is built from it.
struct ParsedMesh
{
    float scale = 1.0f;
    bool version2 = false;
    // Kept at 1 or more, so that slotCount - 1 is a valid slot for ReadSegments to clamp to.
    std::uint32_t slotCount = 1;
    std::vector<std::string> textureNames;
    std::vector<MeshMaterialRecord> materials;
    std::vector<std::string> tagNames;
    std::vector<std::string> tagData;
    std::string geometryName;
    std::vector<SegmentTriangle> triangles;
    // Marked for each slot a triangle uses; Load makes no segment for the others.
    std::vector<bool> slotUsed;
    std::vector<Vec2> texCoords;
    std::vector<SkinVertex> vertices;
    std::vector<ParsedBone> bones;
};

// Vertex positions and bone translations both pass through here, so skin and skeleton share one
// scale.
Vec3 ReadScaledVec3(ByteReader& in, float scale)
{
    const float x = in.ReadFloat();
    const float y = in.ReadFloat();
    const float z = in.ReadFloat();
    return {x * scale, y * scale, z * scale};
}

// Joins the file's segments into one vertex list. Corner indices are local to their segment and
// get shifted by the vertices before it: after a first segment of 100 vertices, corner 7 of the
// second becomes 107. Header offsets count from the segment's own start. On false, mesh may be
// partly filled.
bool ReadSegments(ByteReader& in, std::int32_t segmentCount, std::int32_t vertexTotal, ParsedMesh& mesh)
{
    std::size_t start = in.Position();
    std::int32_t vertexBase = 0;
    for (std::int32_t s = 0; s < segmentCount && in.Ok(); ++s)
    {
        if (!in.Seek(start) || !in.CheckCount(1, kSegmentHeaderSize))
            return false;
        std::string name = in.ReadPaddedString(kSegmentNameSize);
        if (s == 0)
            mesh.geometryName = std::move(name);
        const std::int32_t vertexCount = in.ReadInt();
        const std::int32_t triangleCount = in.ReadInt();
        const std::int32_t triangleOffset = in.ReadInt();
        in.Skip(4);
        const std::int32_t texCoordOffset = in.ReadInt();
        const std::int32_t skinOffset = in.ReadInt();
        const std::int32_t size = in.ReadInt();
        // vertexBase cannot exceed vertexTotal, because earlier counts passed this same test.
        // Subtracting avoids the overflow that vertexBase + vertexCount could cause with a huge
        // count.
        if (vertexCount < 0 || triangleCount < 0 || triangleOffset < 0 || texCoordOffset < 0 ||
            skinOffset < 0 || vertexCount > vertexTotal - vertexBase)
            return false;

        if (!in.Seek(start + static_cast<std::size_t>(triangleOffset)) ||
            !in.CheckCount(triangleCount, kTriangleRecordSize))
            return false;
        for (std::int32_t t = 0; t < triangleCount; ++t)
        {
            std::int32_t corner[3];
            for (std::int32_t& c : corner)
            {
                c = in.ReadInt();
                // Checked against the segment's own count before the shift, so a corner cannot
                // reach into another segment's vertices.
                if (c < 0 || c >= vertexCount)
                    return false;
            }
            auto slot = static_cast<std::uint32_t>(in.ReadInt());
            // Unsigned, so a negative slot lands in the last slot too.
            if (slot >= mesh.slotCount)
                slot = mesh.slotCount - 1;
            mesh.slotUsed[slot] = true;
            // Indices travel as floats, which hold whole numbers exactly up to 16777216; the
            // vertex total has to stay below that.
            mesh.triangles.push_back({static_cast<float>(corner[0] + vertexBase),
                                      static_cast<float>(corner[1] + vertexBase),
                                      static_cast<float>(corner[2] + vertexBase), static_cast<float>(slot)});
        }

        if (!in.Seek(start + static_cast<std::size_t>(texCoordOffset)) ||
            !in.CheckCount(vertexCount, kTexCoordRecordSize))
            return false;
        for (std::int32_t v = 0; v < vertexCount; ++v)
        {
            const float u = in.ReadFloat();
            const float w = in.ReadFloat();
            mesh.texCoords.push_back({u, w});
        }

        // Influence lists vary in length, so the check ahead can demand no more than the 4-byte
        // count every vertex has.
        if (!in.Seek(start + static_cast<std::size_t>(skinOffset)) || !in.CheckCount(vertexCount, 4))
            return false;
        for (std::int32_t v = 0; v < vertexCount && in.Ok(); ++v)
        {
            SkinVertex vertex;
            const std::int32_t influenceCount = in.ReadCount(kInfluenceRecordSize);
            for (std::int32_t k = 0; k < influenceCount; ++k)
            {
                // The bone table comes later in the file, so this index is stored unchecked and
                // ReadBones tests it.
                const std::int32_t bone = in.ReadInt();
                const Vec3 position = ReadScaledVec3(in, mesh.scale);
                const int a = in.ReadByte();
                const int b = in.ReadByte();
                const float weight = in.ReadFloat();
                // Decoded components 1 and 2 trade places on the way into y and z.
                const Vec3 normal{DecodeAngleNormal(a, b, 0), DecodeAngleNormal(a, b, 2),
                                  DecodeAngleNormal(a, b, 1)};
                vertex.AddInfluence(bone, weight, position, normal);
            }
            mesh.vertices.push_back(std::move(vertex));
        }
        vertexBase += vertexCount;
        // The size field is the distance to the next segment, so the last segment's value is not
        // looked at.
        if (s + 1 < segmentCount)
        {
            if (size < 0)
                return false;
            start += static_cast<std::size_t>(size);
        }
    }
    // Too many vertices were refused above; too few are refused here. After a segment the reader
    // stands just past its skin lists, which is where ReadBones carries on.
    return in.Ok() && vertexBase == vertexTotal;
}

bool ReadBones(ByteReader& in, ParsedMesh& mesh)
{
    const std::int32_t boneCount = in.ReadCount(kBoneRecordMinimum);
    for (std::int32_t i = 0; i < boneCount && in.Ok(); ++i)
    {
        ParsedBone bone;
        bone.name = in.ReadCString();
        bone.parent = in.ReadInt();
        const Vec3 translation = ReadScaledVec3(in, mesh.scale);
        // The identity supplies the last column; the other twelve cells are overwritten below.
        bone.matrix = MatrixIdentity();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                bone.matrix.m[row][column] = static_cast<float>(in.ReadShort()) * kRotationScale;
        bone.matrix.m[3][0] = translation.x;
        bone.matrix.m[3][1] = translation.y;
        bone.matrix.m[3][2] = translation.z;
        // A parent listed later, or a loop of parents, passes this range test; BuildHierarchy
        // deals with both.
        if (bone.parent < -1 || bone.parent >= boneCount)
            return false;
        mesh.bones.push_back(std::move(bone));
    }
    if (!in.Ok())
        return false;
    // The influences were read before the bone count was known, so their indices are tested now.
    for (const SkinVertex& vertex : mesh.vertices)
        for (const std::int32_t bone : vertex.bones)
            if (bone < 0 || bone >= boneCount)
                return false;
    // Vertices without any bone are refused even if they have no influences, because Load needs a
    // bone to attach those to.
    return mesh.vertices.empty() || boneCount > 0;
}

// Reads strictly in file order: all counts, then textures, materials, tags, segments and bones. It
// writes to nothing but mesh, so a false return costs the caller only that object.
bool ParseSkinnedMesh(const std::vector<std::uint8_t>& bytes, ParsedMesh& mesh)
{
    ByteReader in(bytes);
    // Any other string is accepted as well; the flag just decides whether tags carry data.
    mesh.version2 = in.ReadCString() == "V2.0";
    mesh.scale = in.ReadFloat();
    const std::int32_t segmentCount = in.ReadCount(kSegmentHeaderSize);
    const std::int32_t vertexTotal = in.ReadInt();
    const std::int32_t tagCount = in.ReadCount(1);
    const std::int32_t materialCount = in.ReadCount(kMeshMaterialRecordMin);
    const std::int32_t textureCount = in.ReadCount(kTextureNameMinimum);
    if (!in.Ok() || vertexTotal < 0 || static_cast<std::uint32_t>(vertexTotal) > Mesh::kMaxVertices)
        return false;
    // A file without materials still gets one slot, so its triangles have somewhere to point.
    mesh.slotCount = materialCount == 0 ? 1u : static_cast<std::uint32_t>(materialCount);
    mesh.slotUsed.assign(mesh.slotCount, false);

    mesh.textureNames.assign(static_cast<std::size_t>(textureCount), std::string());
    for (std::int32_t i = 0; i < textureCount && in.Ok(); ++i)
    {
        std::string name = in.ReadCString();
        // Names may come in any order. A repeated index overwrites the earlier name, and an index
        // that is not listed keeps an empty one.
        const std::int32_t index = in.ReadInt();
        if (index < 0 || index >= textureCount)
            return false;
        mesh.textureNames[index] = MeshTextureTableName(name);
    }
    for (std::int32_t i = 0; i < materialCount && in.Ok(); ++i)
    {
        MeshMaterialRecord record;
        ReadMeshMaterialRecord(in, textureCount, record);
        // Load indexes its slot table with this value without another test.
        if (record.slot < 0 || static_cast<std::uint32_t>(record.slot) >= mesh.slotCount)
            return false;
        mesh.materials.push_back(std::move(record));
    }
    for (std::int32_t i = 0; i < tagCount && in.Ok(); ++i)
    {
        mesh.tagNames.push_back(in.ReadCString());
        std::string data;
        // The short-circuit matters: other versions have no such short, and reading one would
        // shift all that follows. An entry is pushed in either case, keeping tagData parallel to
        // tagNames.
        if (mesh.version2 && in.ReadShort() != 0)
            data = in.ReadCString();
        mesh.tagData.push_back(std::move(data));
    }
    if (!in.Ok() || !ReadSegments(in, segmentCount, vertexTotal, mesh))
        return false;
    return ReadBones(in, mesh);
}

struct ResolvedMaterial
{
    Material* material = nullptr;
    std::uint32_t kind = MeshMaterialKind::kPlain;
};

// The slot's material with one reference the caller gives back, and its render group.
ResolvedMaterial ResolveMaterial(RefManager& cache, GraphicsDevice* device, const MeshMaterialRecord& record,
                                 const std::vector<std::string>& textureNames,
                                 const std::string& textureFolder)
{
    std::array<std::string, MeshMaterialRecord::kTextureSlotCount> paths;
    for (std::size_t t = 0; t < paths.size(); ++t)
        if (record.textures[t] >= 0)
            paths[t] = textureFolder + textureNames[static_cast<std::size_t>(record.textures[t])];
    const MeshMaterialTextures textures = ChooseMeshMaterialTextures(record, paths);
    // A colour-keyed material is requested by its colour path alone; the other chosen paths are
    // not passed on.
    const ResourceId id =
        record.ColourKeyed()
            ? cache.AddColorKeyedTexture(device, textures.colour, true, record.keyColour, false, true)
            : cache.AddMaterial(device, textures.colour, textures.alpha, textures.second, textures.normal,
                                textures.environment, false, true);
    Material* material = FromId<Material>(id);
    // There is nothing to refine without a material, so the kind chosen from the textures goes
    // back as it is, and Load still makes a segment for the slot.
    if (!material)
        return {nullptr, textures.kind};
    // Refining takes the loaded material as well as the record, so it cannot be done before the
    // cache call.
    std::uint32_t kind = RefineMeshMaterialKind(record, textures.kind, *material);
    ApplyMeshMaterialSettings(record, *material);
    kind = FinishMeshMaterialKind(record, kind, *material);
    return {material, kind};
}

// Adds the bones in passes until every one hangs in the tree: a bone goes in once its parent
// (found by name, so file order does not matter) is there. A pass that adds nothing means a
// parent chain that never reaches the top.
// True when a comes before b in the depth-first order of their tree (a bone before its
// children, children in order).
bool DepthFirstBefore(const Bone& a, const Bone& b)
{
    // Walking up the parent pointers costs the depth of the two bones, not the size of the tree.
    // Both must already hang under the same root.
    std::vector<const Bone*> pathA, pathB; // from the root down
    for (const Bone* bone = &a; bone; bone = bone->parent)
        pathA.push_back(bone);
    for (const Bone* bone = &b; bone; bone = bone->parent)
        pathB.push_back(bone);
    std::reverse(pathA.begin(), pathA.end());
    std::reverse(pathB.begin(), pathB.end());
    std::size_t k = 0;
    while (k < pathA.size() && k < pathB.size() && pathA[k] == pathB[k])
        ++k;
    // One path is a prefix of the other. For a bone compared with itself the lengths are equal and
    // the answer is false.
    if (k == pathA.size() || k == pathB.size())
        return pathA.size() < pathB.size(); // an ancestor comes first
    // The shared root makes k at least 1, so pathA[k - 1] is the deepest common ancestor. For
    // root-A-B and root-A-C, k is 2 and the order of B and C among A's children decides.
    for (const std::unique_ptr<Bone>& child : pathA[k - 1]->children)
    {
        if (child.get() == pathA[k])
            return true;
        if (child.get() == pathB[k])
            return false;
    }
    return false;
}

// The bone each name finds in the tree, the first of that name depth first as
// Bone::FindByName finds it, kept up to date as bones are added: asking the tree for every
// parent test walked all of it, and a long chain listed child first asks once per bone and
// pass.
class FirstBoneByName
{
  public:
    // The root is registered as well, so a parent name equal to the root's finds it.
    explicit FirstBoneByName(Bone& root) { Added(root); }
    // Call it after the bone has been placed, since the comparison follows its parent pointers. A
    // bone added late can still come first depth first, for instance below an earlier branch, and
    // then replaces the stored one.
    void Added(Bone& bone)
    {
        const auto [it, inserted] = first.try_emplace(bone.name, &bone);
        if (!inserted && DepthFirstBefore(bone, *it->second))
            it->second = &bone;
    }
    Bone* Find(const std::string& name) const
    {
        const auto it = first.find(name);
        return it == first.end() ? nullptr : it->second;
    }

  private:
    std::unordered_map<std::string, Bone*> first;
};

// Passes over the bones in file order until one adds nothing: a bone goes in once its parent
// is -1 or a bone of its parent's name is in the tree, under the first such bone.
bool BuildHierarchy(const std::vector<ParsedBone>& bones, BoneHierarchy& hierarchy)
{
    // A named string of the same type as a bone's name lets parentName bind by reference without a
    // copy.
    static const std::string kNoParentName;
    FirstBoneByName byName(hierarchy.Root());
    std::vector<bool> added(bones.size(), false);
    for (;;)
    {
        bool allAdded = true;
        bool progress = false;
        // With a chain listed child first as C, B, A, pass one adds A, pass two B and pass three
        // C. A fourth pass finds all added and returns true, since allAdded turns false on any
        // bone that was still waiting when its pass reached it.
        for (std::size_t i = 0; i < bones.size(); ++i)
        {
            if (added[i])
                continue;
            allAdded = false;
            const ParsedBone& bone = bones[i];
            const std::string& parentName = bone.parent == -1 ? kNoParentName : bones[bone.parent].name;
            Bone* parent = bone.parent == -1 ? &hierarchy.Root() : byName.Find(parentName);
            if (!parent)
                continue;
            // An empty parent name means the root, even where a bone of no name exists.
            if (parentName.empty())
                parent = &hierarchy.Root();
            auto made = std::make_unique<Bone>(bone.name, bone.matrix);
            // Taken before the move, which leaves made null.
            Bone& placed = *made;
            // The file position i goes along as the bone's index, because vertex influences refer
            // to bones by that number whichever pass adds them.
            hierarchy.AddBone(std::move(made), static_cast<int>(i), *parent);
            byName.Added(placed);
            added[i] = true;
            progress = true;
        }
        if (allAdded)
            return true;
        // Two bones that name each other as parent end here: neither can go in first.
        if (!progress)
            return false;
    }
}
} // namespace

SkinnedMesh::SkinnedMesh(RefManager& cacheIn, Settings* settingsIn) : cache(cacheIn), settings(settingsIn) {}

SkinnedMesh::~SkinnedMesh() = default;

// Returns false before any member changes if there are no settings, the file cannot be read or its
// contents fail the checks. Past that point it returns true, even when a material could not be
// obtained.
bool SkinnedMesh::Load(GraphicsDevice* device, const std::string& path, const std::string& textureFolder)
{
    std::vector<std::uint8_t> bytes;
    if (!settings || !ReadWholeFile(path, bytes))
        return false;
    ParsedMesh parsed;
    if (!ParseSkinnedMesh(bytes, parsed))
        return false;
    auto bones = std::make_unique<BoneHierarchy>();
    if (!BuildHierarchy(parsed.bones, *bones))
        return false;
    // Needed before BuildBuffers, which works out the rest pose from the bone of each vertex's
    // first influence.
    bones->UpdateTransforms();
    const int firstTopLevel = bones->FindFirstTopLevelBone();
    // BuildBuffers takes every vertex's first influence, so a vertex with none gets one of weight
    // 0. ParseSkinnedMesh has made sure a bone exists whenever there are vertices.
    for (SkinVertex& vertex : parsed.vertices)
        if (vertex.InfluenceCount() == 0)
            vertex.AddInfluence(firstTopLevel, 0.0f, Vec3{}, Vec3{});

    // The file is sound: from here on nothing is refused.
    scale = parsed.scale;
    materialSlotCount = parsed.slotCount;
    materialNames.assign(materialSlotCount, std::string());
    // These point at segments of the previous skin, which is destroyed further down when a mesh is
    // loaded again.
    for (std::vector<DrawSegment*>& group : renderGroups)
        group.clear();
    tagNames = std::move(parsed.tagNames);
    tagData = std::move(parsed.tagData);
    hierarchy = std::move(bones);

    struct Slot
    {
        Material* material = nullptr;
        int kind = 0;
        bool doubleSided = false;
        bool visible = false;
    };
    std::vector<Slot> slots(materialSlotCount);
    for (std::size_t k = 0; k < parsed.materials.size(); ++k)
    {
        // Names are kept by record position k, while the slot data goes by the number stored in
        // the record.
        const MeshMaterialRecord& record = parsed.materials[k];
        materialNames[k] = record.name;
        const ResolvedMaterial resolved =
            ResolveMaterial(cache, device, record, parsed.textureNames, textureFolder);
        Slot& slot = slots[record.slot];
        // When two records name one slot, the later wins and the earlier material's reference is
        // given back here.
        if (slot.material)
            cache.ReleaseTexture(IdOf(slot.material));
        slot.material = resolved.material;
        slot.kind = static_cast<int>(resolved.kind);
        slot.doubleSided = record.doubleSided != 0;
        slot.visible = record.visible != 0;
    }
    if (parsed.materials.empty())
        materialNames[0] = "NONE";

    skin = std::make_unique<MeshSkin>();
    skin->name = parsed.geometryName;
    skin->SetHierarchy(hierarchy.get());
    // The vertices are moved away, but the triangles stay in parsed because AddSegment still needs
    // them below.
    skin->BuildBuffers(device, static_cast<std::uint32_t>(parsed.triangles.size()),
                       std::move(parsed.vertices), parsed.texCoords);
    boundsMin = skin->boundsMin;
    boundsMax = skin->boundsMax;
    // Only slots a material record names get segments: the single slot of a file without
    // materials has none, and such a mesh draws nothing.
    for (std::uint32_t s = 0; s < parsed.materials.size(); ++s)
    {
        if (!parsed.slotUsed[s])
            continue;
        // Unused slots are skipped, so segment index and slot number can differ: with slots 0 and
        // 2 in use, slot 2 becomes segment 1. Use the returned index for the calls that follow.
        const int index = skin->AddSegment(cache, *settings, parsed.triangles, static_cast<int>(s),
                                           slots[s].kind, slots[s].doubleSided);
        skin->SetSegmentMaterial(slots[s].material, static_cast<std::size_t>(index));
        // An invisible slot still gets its segment, just disabled, so its material can be looked
        // up and replaced.
        if (!slots[s].visible)
            skin->SetSegmentEnabled(static_cast<std::size_t>(index), false);
    }
    // Must follow the last AddSegment, as it sorts the faces by segment.
    skin->Optimize(device);
    // The kind doubles as the group index. A segment whose class is out of range joins no group
    // but stays in the skin's list.
    for (const std::unique_ptr<DrawSegment>& segment : skin->Segments())
        if (segment->renderClass >= 0 && segment->renderClass < kRenderGroupCount)
            renderGroups[segment->renderClass].push_back(segment.get());
    // Gives back the references ResolveMaterial obtained, once the segments have been handed their
    // materials.
    for (Slot& slot : slots)
        if (slot.material)
            cache.ReleaseTexture(IdOf(slot.material));
    return true;
}

void SkinnedMesh::InvalidateDeviceObjects()
{
    // There is no skin until a Load has succeeded.
    if (skin)
        skin->InvalidateDeviceObjects();
}

void SkinnedMesh::RestoreDeviceObjects(GraphicsDevice* device)
{
    if (skin)
        skin->RestoreDeviceObjects(device);
}

bool SkinnedMesh::UsesEnvironmentMap() const
{
    // Groups are numbered by kind, so this asks for a segment of kind 4 or 10, whether enabled or
    // not.
    return !renderGroups[4].empty() || !renderGroups[10].empty();
}

Material* SkinnedMesh::GetMaterialTexture(int slot) const
{
    // Null also comes back for a slot that no triangle uses, since it has no segment.
    if (!skin)
        return nullptr;
    for (const std::unique_ptr<DrawSegment>& segment : skin->Segments())
        if (segment->materialIndex == slot)
            return segment->GetMaterial();
    return nullptr;
}

Material* SkinnedMesh::GetSegmentTexture(std::uint32_t segmentIndex) const
{
    // Counts segments, not material slots; the two differ once an unused slot was skipped.
    if (!skin || segmentIndex >= skin->Segments().size())
        return nullptr;
    return skin->Segments()[segmentIndex]->GetMaterial();
}

// Replaces the material on the segments of one slot; a null material is ignored, so this cannot
// clear a slot. The segments stay in the render groups chosen at load, whatever the new material
// looks like.
void SkinnedMesh::SetMaterialTexture(int slot, Material* material)
{
    if (!skin || !material)
        return;
    for (const std::unique_ptr<DrawSegment>& segment : skin->Segments())
    {
        // A segment already holding this material is skipped, as releasing first could drop the
        // last reference to the very material about to be set.
        if (segment->materialIndex != slot || segment->GetMaterial() == material)
            continue;
        segment->ReleaseMaterial();
        segment->SetMaterial(material);
    }
}

// Matches the exact name, case included, and returns the first of any duplicates or -1. The index
// is equally valid for tagData.
int SkinnedMesh::FindTag(const std::string& name) const
{
    for (std::size_t i = 0; i < tagNames.size(); ++i)
        if (tagNames[i] == name)
            return static_cast<int>(i);
    return -1;
}
