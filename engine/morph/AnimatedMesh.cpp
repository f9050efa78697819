/*
 * Loads one mesh file into a drawable mesh and answers lookups on the result. Loading has two
 * stages: the bytes are first parsed and checked into a plain ParsedFile, and only when that
 * succeeds are members set and materials, tag tracks and geometry made. In the second stage order
 * matters: materials come before the segments that take them, and the render-class lists are
 * filled last because they hold raw pointers to segments the geometry owns. The lookups then walk
 * those segments or tracks.
 */
#include "engine/morph/AnimatedMesh.h"

#include "app/BinaryReader.h"
#include "app/CacheList.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/StringUtils.h"
#include "engine/mesh/MeshMaterialRecord.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
// The tag decides the layout. Tagged files add a scale and a divisor, V3 and V4 add a source frame
// table, and V4 stores tags as variable-length strings instead of padded names.
enum class Dialect
{
    Untagged,
    V2,
    V3,
    V4
};

// The render classes are the shared mesh material kinds.
static_assert(MorphRenderClass::Count == static_cast<int>(MeshMaterialKind::kCount) &&
              MorphRenderClass::BlendedNoDepthWrite ==
                  static_cast<int>(MeshMaterialKind::kAlphaNoDepthWrite) &&
              MorphRenderClass::ReflectiveEnvironmentNoDepthWrite ==
                  static_cast<int>(MeshMaterialKind::kReflectEnvironmentLate));

constexpr std::size_t kTextureRecordMin = 5; // empty name, slot
// Three floats of origin and nine of rotation: 12 x 4 bytes.
constexpr std::size_t kTagFrameSize = 48;
constexpr std::size_t kFixedNameSize = 64;
// The padded name of 64 bytes and ten 4-byte integers, as ReadSurfaces reads them.
constexpr std::size_t kSurfaceHeaderSize = 104;
// Three corner indices and a material slot, 4 bytes apiece.
constexpr std::size_t kTriangleSize = 16;
constexpr std::size_t kTexCoordSize = 8;
// Three 16-bit coordinates and two angle bytes.
constexpr std::size_t kFrameVertexSize = 8;
// 16-bit indices must never wrap.
constexpr std::int32_t kMaxVertices = 65536;
// Radians per step of an angle byte; byte 255 gives about 6.28318, roughly a full turn.
constexpr double kNormalStep = 0.02463992156862745;

// Settings of one material slot. filled stays false for a slot that no record names; LoadFile then
// makes no material for it and leaves it in the opaque class.
struct MaterialSettings
{
    bool filled = false;
    bool twoSided = false;
    bool visible = true;
    MeshMaterialRecord record;
};

struct ParsedTag
{
    std::string name;
    std::string data;
};

// Everything a file says, checked, before anything is made from it.
struct ParsedFile
{
    float scale = 1.0f;
    // Size of one stored coordinate unit before scaling; a tagged file replaces it with 1 /
    // divisor.
    float step = 1.0f / 64.0f;
    std::int32_t frameCount = 0;
    float reduction = 1.0f;
    std::int32_t vertexCount = 0;
    // Indexed by the slot in the texture record, not by the record's place in the file.
    std::vector<std::string> textureNames;
    // In record order, whereas materials below is indexed by slot.
    std::vector<std::string> materialNames;
    std::vector<MaterialSettings> materials;
    std::vector<ParsedTag> tags;
    std::vector<Vec3> tagOrigins;   // frame-major
    std::vector<Quat> tagRotations; // frame-major
    std::vector<int> sourceFrames;
    std::string name;
    std::vector<SegmentTriangle> triangles;
    // Slots with no triangle stay false and get no segment.
    std::vector<bool> materialUsed;
    std::vector<Vec2> texCoords;
    // Frame-major over the whole mesh: vertex v of frame f is at f * vertexCount + v. The normals
    // match.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
};

Dialect ReadDialect(const std::vector<std::uint8_t>& bytes)
{
    // A tag is four characters and a zero byte. In an untagged file the fifth byte belongs to the
    // second integer and may also be zero, so the text below still has to match.
    if (bytes.size() < 5 || bytes[4] != 0)
        return Dialect::Untagged;
    const std::string tag(reinterpret_cast<const char*>(bytes.data()), 4);
    if (tag == "V2.0")
        return Dialect::V2;
    if (tag == "V3.0")
        return Dialect::V3;
    if (tag == "V4.0")
        return Dialect::V4;
    // An unknown tag is not an error here: its bytes are then read as the frame count.
    return Dialect::Untagged;
}

// The two angle bytes of a stored normal; every byte's sine and cosine are worked out once.
Vec3 DecodeNormal(std::uint8_t a, std::uint8_t b)
{
    struct Table
    {
        float sine[256];
        float cosine[256];
    };
    // Built on the first call and shared by later ones; the language makes this initialisation
    // happen once even with several threads.
    static const Table table = []
    {
        Table t{};
        for (int i = 0; i < 256; ++i)
        {
            t.sine[i] = static_cast<float>(std::sin(i * kNormalStep));
            t.cosine[i] = static_cast<float>(std::cos(i * kNormalStep));
        }
        return t;
    }();
    // Byte a is the angle from the y axis and b the turn around it, so the length is 1 up to
    // rounding. With a = 0 the result is (0, 1, 0) whatever b is.
    return {table.sine[a] * table.cosine[b], table.cosine[a], table.sine[a] * table.sine[b]};
}

// Fills the outputs before it tests the slot, so on false they may already be overwritten; the
// caller then refuses the whole file.
bool ReadMaterial(ByteReader& in, std::int32_t textureCount, std::int32_t materialCount, std::string& name,
                  std::int32_t& slot, MaterialSettings& m)
{
    ReadMeshMaterialRecord(in, textureCount, m.record);
    name = m.record.name;
    slot = m.record.slot;
    m.filled = true;
    m.twoSided = m.record.doubleSided != 0;
    m.visible = m.record.visible != 0;
    return in.Ok() && slot >= 0 && slot < materialCount;
}

// Walks the surfaces one after another and merges them into mesh-wide arrays. start is the byte
// offset of the current surface and base the mesh-wide index of its first vertex.
bool ReadSurfaces(ByteReader& in, const std::vector<std::uint8_t>& bytes, std::int32_t surfaceCount,
                  ParsedFile& file)
{
    // At least 1, because ParseFile adds a stand-by entry when the file has no materials; the
    // materialCount - 1 below depends on it.
    const auto materialCount = static_cast<std::uint32_t>(file.materialNames.size());
    const std::size_t frames = static_cast<std::size_t>(file.frameCount);
    const std::size_t total = static_cast<std::size_t>(file.vertexCount);
    // Sized for the whole mesh up front, since one surface writes a separate stretch in every
    // frame and cannot simply append.
    file.positions.assign(frames * total, Vec3{});
    file.normals.assign(frames * total, Vec3{});
    file.texCoords.assign(total, Vec2{});
    file.materialUsed.assign(materialCount, false);

    std::size_t start = in.Position();
    std::size_t base = 0;
    for (std::int32_t s = 0; s < surfaceCount; ++s)
    {
        // The next surface is found by the stored size, not by where the last read ended.
        if (!in.Seek(start) || !in.CheckCount(1, kSurfaceHeaderSize))
            return false;
        const std::string name = in.ReadPaddedString(kFixedNameSize);
        if (s == 0)
            file.name = name;
        // The unused integers must still be read to keep the following fields in place.
        in.ReadInt();
        const std::int32_t surfaceFrames = in.ReadInt();
        in.ReadInt();
        const std::int32_t vertices = in.ReadInt();
        const std::int32_t triangles = in.ReadInt();
        const std::int32_t triangleOffset = in.ReadInt();
        in.ReadInt();
        const std::int32_t texCoordOffset = in.ReadInt();
        const std::int32_t vertexOffset = in.ReadInt();
        const std::int32_t size = in.ReadInt();
        // Keeps base <= total, so the unsigned subtraction cannot wrap: with total 100 and base
        // 60, a surface of 41 vertices is refused. A differing frame count would break the
        // frame-major layout.
        if (!in.Ok() || surfaceFrames != file.frameCount || vertices < 0 || triangles < 0 || size < 0 ||
            triangleOffset < 0 || texCoordOffset < 0 || vertexOffset < 0 ||
            static_cast<std::size_t>(vertices) > total - base || start + std::size_t(size) > bytes.size())
            return false;

        // The three block offsets count from the start of the surface, not of the file.
        if (!in.Seek(start + std::size_t(triangleOffset)) || !in.CheckCount(triangles, kTriangleSize))
            return false;
        for (std::int32_t t = 0; t < triangles; ++t)
        {
            std::int32_t corner[3];
            for (std::int32_t& c : corner)
            {
                // Corners are local to the surface, so they are checked against its own vertex
                // count.
                c = in.ReadInt();
                if (c < 0 || c >= vertices)
                    return false;
            }
            // As an unsigned value, -1 becomes 4294967295, so one comparison catches negative and
            // too large slots. Both go to the last slot: with three slots, -1 becomes 2.
            std::uint32_t material = static_cast<std::uint32_t>(in.ReadInt());
            if (material >= materialCount)
                material = materialCount - 1;
            file.materialUsed[material] = true;
            // base turns a local corner into a mesh-wide one: corner 5 of a surface with base 100
            // is vertex 105. Indices stay below 65536, which a float holds exactly.
            file.triangles.push_back({static_cast<float>(base + std::size_t(corner[0])),
                                      static_cast<float>(base + std::size_t(corner[1])),
                                      static_cast<float>(base + std::size_t(corner[2])),
                                      static_cast<float>(material)});
        }

        if (!in.Seek(start + std::size_t(texCoordOffset)) || !in.CheckCount(vertices, kTexCoordSize))
            return false;
        for (std::int32_t v = 0; v < vertices; ++v)
        {
            const float u = in.ReadFloat();
            file.texCoords[base + std::size_t(v)] = {u, in.ReadFloat()};
        }

        // The product is taken in 64 bits, as frames times vertices can exceed 32.
        if (!in.Seek(start + std::size_t(vertexOffset)) ||
            !in.CheckCount(static_cast<std::int64_t>(frames) * vertices, kFrameVertexSize))
            return false;
        // With a step of 1/64 and a scale of 1, a stored 128 becomes 2.0.
        const float unit = file.step * file.scale;
        for (std::size_t f = 0; f < frames; ++f)
            for (std::int32_t v = 0; v < vertices; ++v)
            {
                const float x = in.ReadShort();
                const float y = in.ReadShort();
                const float z = in.ReadShort();
                const std::uint8_t a = in.ReadByte();
                const std::uint8_t b = in.ReadByte();
                // With total 100, base 60, frame 2 and v = 5, this is 200 + 60 + 5 = 265.
                const std::size_t at = f * total + base + std::size_t(v);
                file.positions[at] = {x * unit, y * unit, z * unit};
                file.normals[at] = DecodeNormal(a, b);
            }
        if (!in.Ok())
            return false;
        base += std::size_t(vertices);
        start += std::size_t(size);
    }
    // The surfaces must fill the declared vertex count exactly; a shortfall would leave vertices
    // at zero in every frame.
    return base == total;
}

// Reads the sections strictly in file order, as each begins where the one before ended; only the
// surfaces are reached by offset. On false the ParsedFile may be half filled and must be dropped.
bool ParseFile(const std::vector<std::uint8_t>& bytes, ParsedFile& file)
{
    ByteReader in(bytes);
    const Dialect dialect = ReadDialect(bytes);
    if (dialect != Dialect::Untagged)
    {
        in.Skip(5);
        file.scale = in.ReadFloat();
        const std::int32_t divisor = in.ReadInt();
        // A divisor of 0 has no step; a scale that is not finite gives no position.
        if (divisor == 0 || !std::isfinite(file.scale))
            return false;
        file.step = 1.0f / static_cast<float>(divisor);
    }
    file.frameCount = in.ReadInt();
    const std::int32_t reduction = in.ReadInt();
    // A stored 30 gives 0.7, 95 gives 0.05 and is raised to 0.1, and a negative value is held at
    // 1. Subtracting from a double keeps extreme integers from overflowing.
    file.reduction = static_cast<float>(std::clamp((100.0 - reduction) * 0.01, 0.1, 1.0));
    const std::int32_t tagCount = in.ReadInt();
    const std::int32_t surfaceCount = in.ReadInt();
    file.vertexCount = in.ReadInt();
    in.ReadInt();
    const std::int32_t materialCount = in.ReadInt();
    const std::int32_t textureCount = in.ReadInt();
    // Counts are held against the file before anything is sized by them, so a bad count cannot ask
    // for a huge allocation. A V4 tag takes at least three bytes: an empty name's terminator and
    // the 16-bit flag.
    if (!in.Ok() || file.frameCount < 0 || file.vertexCount < 0 || file.vertexCount > kMaxVertices ||
        !in.CheckCount(tagCount, dialect == Dialect::V4 ? 3 : kFixedNameSize) ||
        !in.CheckCount(surfaceCount, kSurfaceHeaderSize) || !in.CheckCount(textureCount, kTextureRecordMin) ||
        !in.CheckCount(materialCount, kMeshMaterialRecordMin) ||
        !in.CheckCount(static_cast<std::int64_t>(file.frameCount) * tagCount, kTagFrameSize) ||
        !in.CheckCount(static_cast<std::int64_t>(file.frameCount) * file.vertexCount, kFrameVertexSize))
        return false;

    file.textureNames.assign(static_cast<std::size_t>(textureCount), std::string());
    for (std::int32_t t = 0; t < textureCount; ++t)
    {
        const std::string name = in.ReadCString();
        const std::int32_t slot = in.ReadInt();
        if (!in.Ok() || slot < 0 || slot >= textureCount)
            return false;
        // When two records share a slot the later one wins; a slot without a record keeps an empty
        // name.
        file.textureNames[static_cast<std::size_t>(slot)] = MeshTextureTableName(name);
    }

    // A file without materials gets one unfilled entry named NONE, so that its triangles have a
    // slot to fall into.
    const std::size_t materials = materialCount == 0 ? 1 : static_cast<std::size_t>(materialCount);
    file.materialNames.assign(materials, "NONE");
    file.materials.assign(materials, MaterialSettings{});
    for (std::int32_t m = 0; m < materialCount; ++m)
    {
        std::int32_t slot = 0;
        MaterialSettings settings;
        if (!ReadMaterial(in, textureCount, materialCount, file.materialNames[static_cast<std::size_t>(m)],
                          slot, settings))
            return false;
        // Stored by the record's own slot, so records may come in any order and a repeated slot
        // takes the last one.
        file.materials[static_cast<std::size_t>(slot)] = settings;
    }

    for (std::int32_t n = 0; n < tagCount; ++n)
    {
        ParsedTag tag;
        if (dialect == Dialect::V4)
        {
            tag.name = in.ReadCString();
            // A nonzero flag announces a data string; reading it when the flag is zero would
            // swallow the next tag.
            if (in.ReadShort() != 0)
                tag.data = in.ReadCString();
        }
        else
            tag.name = in.ReadPaddedString(kFixedNameSize);
        file.tags.push_back(std::move(tag));
    }
    // Checked again because the textures, materials and tags read since the first check have used
    // up bytes.
    if (!in.CheckCount(static_cast<std::int64_t>(file.frameCount) * tagCount, kTagFrameSize))
        return false;
    for (std::int64_t r = 0; r < static_cast<std::int64_t>(file.frameCount) * tagCount; ++r)
    {
        const float x = in.ReadFloat();
        const float y = in.ReadFloat();
        const float z = in.ReadFloat();
        // Origins are stored as floats, so they take the scale but not the step.
        file.tagOrigins.push_back(Vec3{x, y, z} * file.scale);
        Matrix rows = MatrixIdentity();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rows.m[i][j] = in.ReadFloat();
        file.tagRotations.push_back(QuatRotationMatrix(rows));
    }

    if (dialect == Dialect::V3 || dialect == Dialect::V4)
    {
        if (!in.CheckCount(file.frameCount, 4))
            return false;
        for (std::int32_t f = 0; f < file.frameCount; ++f)
            file.sourceFrames.push_back(in.ReadInt());
    }
    // The surfaces need the raw bytes as well, to test each stored size against the end of the
    // file.
    return in.Ok() && ReadSurfaces(in, bytes, surfaceCount, file);
}
} // namespace

// Only references are kept, so the cache and the settings must outlive the mesh.
AnimatedMesh::AnimatedMesh(RefManager& cacheIn, const Settings& settingsIn)
    : cache(cacheIn), settings(settingsIn)
{
}

AnimatedMesh::~AnimatedMesh()
{
    if (geometry)
        geometry->InvalidateDeviceObjects();
}

void AnimatedMesh::InvalidateDeviceObjects()
{
    if (geometry)
        geometry->InvalidateDeviceObjects();
}

void AnimatedMesh::RestoreDeviceObjects()
{
    if (geometry)
        geometry->RestoreDeviceObjects();
}

// Works once per object: a second call returns false and leaves the loaded mesh alone. No member
// changes until parsing has succeeded. The folder is put straight before the texture name, so it
// must bring its own separator.
bool AnimatedMesh::LoadFile(GraphicsDevice* device, const std::string& path, const std::string& folder)
{
    std::vector<std::uint8_t> bytes;
    if (geometry || !ReadWholeFile(path, bytes))
        return false;
    ParsedFile file;
    if (!ParseFile(bytes, file))
        return false;
    // The parsed data holds its own copies, so the file's bytes are freed before the larger build
    // begins.
    bytes.clear();
    bytes.shrink_to_fit();

    reductionFactor = file.reduction;
    storedFrameCount = static_cast<std::uint32_t>(file.frameCount);
    sourceFrames = std::move(file.sourceFrames);
    materialNames = std::move(file.materialNames);
    materialCount = static_cast<std::uint32_t>(materialNames.size());
    if (device)
    {
        // Read later by RenderAdditive; without a device the flag stays false.
        DeviceCaps caps;
        modulate2x =
            Succeeded(device->GetDeviceCaps(caps)) && (caps.textureOpCaps & TextureOpCap::kModulate2x);
    }

    // Render class and material of every slot, from its record.
    std::vector<int> classes(materialCount, MorphRenderClass::Opaque);
    std::vector<Material*> created(materialCount, nullptr);
    for (std::uint32_t slot = 0; slot < materialCount; ++slot)
    {
        // Such a slot keeps a null material and the opaque class.
        const MaterialSettings& settingsOfSlot = file.materials[slot];
        if (!settingsOfSlot.filled)
            continue;
        const MeshMaterialRecord& m = settingsOfSlot.record;
        std::array<std::string, MeshMaterialRecord::kTextureSlotCount> paths;
        // A negative index means no texture, which leaves that path empty.
        for (std::size_t t = 0; t < paths.size(); ++t)
            if (m.textures[t] >= 0)
                paths[t] = folder + file.textureNames[static_cast<size_t>(m.textures[t])];
        const MeshMaterialTextures textures = ChooseMeshMaterialTextures(m, paths);
        int renderClass = static_cast<int>(textures.kind);
        const ResourceId id =
            m.ColourKeyed()
                ? cache.AddColorKeyedTexture(device, textures.colour, true, m.keyColour, false, true)
                : cache.AddMaterial(device, textures.colour, textures.alpha, textures.second, textures.normal,
                                    textures.environment, false, true);
        Material* material = FromId<Material>(id);
        created[slot] = material;
        if (!material)
            continue;
        renderClass = static_cast<int>(RefineMeshMaterialKind(m, textures.kind, *material));

        // Our own colour scale: a division, not the shared factor, so stored colours keep their values.
        DeviceMaterial& d = material->deviceMaterial;
        // Maps 0..255 to 0..1: a stored 51 becomes 0.2.
        const auto unit = [&](int i)
        { return static_cast<float>(m.colours[static_cast<size_t>(i)]) / 255.0f; };
        d.diffuse.r = unit(0), d.diffuse.g = unit(1), d.diffuse.b = unit(2);
        d.ambient.r = unit(3), d.ambient.g = unit(4), d.ambient.b = unit(5);
        d.specular.r = unit(6) * m.specularLevel, d.specular.g = unit(7) * m.specularLevel;
        d.specular.b = unit(8) * m.specularLevel;
        d.emissive.r = unit(9), d.emissive.g = unit(10), d.emissive.b = unit(11);
        d.power = m.power * 100.0f;
        material->sceneValue = m.value;
        for (int stage = 0; stage < 2; ++stage)
        {
            const MeshMaterialRecord::Stage& animation = m.stages[static_cast<size_t>(stage)];
            if (animation.scroll)
                material->SetStageScroll(stage, animation.scrollU, animation.scrollV);
            // A negative grid counts as none.
            if (animation.flipbook)
                material->SetStageFlipbook(
                    stage, static_cast<std::uint32_t>(std::max<std::int16_t>(animation.columns, 0)),
                    static_cast<std::uint32_t>(std::max<std::int16_t>(animation.rows, 0)),
                    animation.frameTime);
        }
        // Settles the class that picks the draw list; it runs after the record's values and
        // animation are on the material.
        renderClass =
            static_cast<int>(FinishMeshMaterialKind(m, static_cast<std::uint32_t>(renderClass), *material));
        classes[slot] = renderClass;
    }

    for (size_t n = 0; n < file.tags.size(); ++n)
    {
        auto track = std::make_unique<TagTrack>(file.tags[n].name);
        track->data = file.tags[n].data;
        tagTracks.push_back(std::move(track));
    }
    for (size_t r = 0; r < file.tagOrigins.size(); ++r)
    {
        // Rows are frame-major: with three tags, row 7 is frame 2 of tag 1. Keys therefore arrive
        // in frame order. Without tags there are no rows, so the modulo never sees zero.
        TagTrack& track = *tagTracks[r % tagTracks.size()];
        track.AddPositionKey(file.tagOrigins[r]);
        track.AddRotationKey(file.tagRotations[r]);
    }

    geometry = std::make_unique<MeshMorph>();
    geometry->name = file.name;
    if (!file.positions.empty())
    {
        // Starts from a real vertex, so the box does not take in the origin by accident.
        boxMin = boxMax = file.positions.front();
        for (const Vec3& p : file.positions)
        {
            boxMin = {std::min(boxMin.x, p.x), std::min(boxMin.y, p.y), std::min(boxMin.z, p.z)};
            boxMax = {std::max(boxMax.x, p.x), std::max(boxMax.y, p.y), std::max(boxMax.z, p.z)};
        }
    }
    geometry->boxMin = boxMin;
    geometry->boxMax = boxMax;
    // Positions and normals are moved away here, so the box has to be worked out before.
    geometry->BuildBuffers(device, static_cast<std::uint32_t>(file.vertexCount),
                           static_cast<std::uint32_t>(file.triangles.size()), std::move(file.positions),
                           file.texCoords, std::move(file.normals));

    for (std::uint32_t m = 0; m < materialCount; ++m)
    {
        if (!file.materialUsed[m])
            continue;
        const MaterialSettings& settingsOfM = file.materials[m];
        const int segment = geometry->AddSegment(cache, settings, file.triangles, static_cast<int>(m),
                                                 classes[m], settingsOfM.twoSided);
        geometry->SetSegmentMaterial(created[m], segment);
        // A hidden material still gets its segment, only switched off, so it can be enabled later.
        if (!settingsOfM.visible)
            geometry->SetSegmentEnabled(segment, false);
    }
    // Done before the class lists are filled, so they point at the segments as optimisation leaves
    // them.
    geometry->Optimize(device);
    for (const std::unique_ptr<DrawSegment>& segment : geometry->Segments())
        classLists[static_cast<size_t>(segment->renderClass)].push_back(segment.get());

    // Gives back the loader's own references. The segments took theirs above; releasing any
    // earlier could drop a material before a segment held it.
    for (Material* material : created)
        if (material)
            cache.ReleaseTexture(IdOf(material));
    return true;
}

// Scans to the end instead of stopping at the first larger entry, so the last match wins even in
// an unsorted table: {0, 20, 10} with n = 12 gives 2.
std::uint32_t AnimatedMesh::FindSourceFrame(int n) const
{
    std::uint32_t found = 0;
    for (size_t i = 0; i < sourceFrames.size(); ++i)
        if (sourceFrames[i] <= n)
            found = static_cast<std::uint32_t>(i);
    return found;
}

// Names the two classes whose reflection needs a cube map from the caller; EnvironmentPass makes
// the same distinction.
bool AnimatedMesh::UsesEnvironmentMap() const
{
    return !classLists[MorphRenderClass::Reflective].empty() ||
           !classLists[MorphRenderClass::ReflectiveNoDepthWrite].empty();
}

// The index is not checked; it must be below GetTagCount.
void AnimatedMesh::GetTagTransform(Matrix& out, std::uint32_t i, const AnimatedChannelQueue& channels)
{
    tagTracks[i]->GetBlendedTransform(out, channels);
}

void AnimatedMesh::GetTagPosition(Vec3& out, std::uint32_t i, const AnimatedChannelQueue& channels)
{
    tagTracks[i]->GetBlendedPosition(out, channels);
}

// Looks for a segment, so a slot without triangles gives null even if its record named a texture.
Material* AnimatedMesh::GetMaterialTexture(int m) const
{
    if (!geometry)
        return nullptr;
    for (const std::unique_ptr<DrawSegment>& segment : geometry->Segments())
        if (segment->materialIndex == m)
            return segment->GetMaterial();
    return nullptr;
}

// Here i counts segments in the geometry's order, which need not match the material slots.
Material* AnimatedMesh::GetSegmentTexture(int i) const
{
    if (!geometry || i < 0 || static_cast<size_t>(i) >= geometry->Segments().size())
        return nullptr;
    return geometry->Segments()[static_cast<size_t>(i)]->GetMaterial();
}

// Swaps the material only. The class lists are not rebuilt, so the segment is still drawn in the
// pass chosen at load time.
void AnimatedMesh::SetMaterialTexture(int m, Material* material)
{
    if (!geometry)
        return;
    for (const std::unique_ptr<DrawSegment>& segment : geometry->Segments())
    {
        // Skipping a segment that already has this material also avoids releasing the very object
        // about to be set.
        if (segment->materialIndex != m || segment->GetMaterial() == material)
            continue;
        segment->ReleaseMaterial();
        segment->SetMaterial(material);
    }
}
