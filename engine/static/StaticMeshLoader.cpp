// Reading an ".mdl" file. The whole file is parsed and checked first, into the loader's own
// tables; only a file that passed every check asks the cache for materials and becomes the
// mesh's geometry, collision mesh and records.
#include "engine/static/StaticMesh.h"

#include "app/BinaryReader.h"
#include "app/Geometry.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/StringUtils.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/mesh/MeshMaterialRecord.h"
#include "engine/render/SceneLight.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Path.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <bit>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace
{
using Slot = MeshMaterialRecord;
// The static mesh's render groups are the shared kinds.
static_assert(MaterialKind::kCount == MeshMaterialKind::kCount &&
              MaterialKind::kAlphaNoDepthWrite == MeshMaterialKind::kAlphaNoDepthWrite &&
              MaterialKind::kReflectEnvironmentLate == MeshMaterialKind::kReflectEnvironmentLate);

// The fewest bytes each record can take, so a count is refused before anything is made
// for it.
constexpr size_t kMinTextureName = 1 + 4;
constexpr size_t kMinObject = 12 + 4 + 4 + 2 + 2 + 4 + 4 + 4;
constexpr size_t kMinFaceGroup = 2 + 4;
constexpr size_t kMinLight = 1 + 2 + 12 + 24 + 12 + 12 + 4 + 2;
constexpr size_t kMinMarker = 1 + 12 + 36 + 2;
constexpr size_t kMinPath = 1 + 12 + 2 + 2;
constexpr size_t kMinSubPath = 2 + 1;

struct SlotInfo
{
    Material* material = nullptr;
    uint32_t kind = MaterialKind::kPlain;
    bool doubleSided = false;
    bool colourKeyed = false;
    Color keyColour = 0;
    int32_t collide = 0;
    int32_t visible = 0;
    bool used = false;
    int record = -1; // the material record that names the slot
};

struct LightRecord
{
    std::string name;
    int32_t kind = 0;
    Vec3 position, direction, colour;
    float range = 0.0f;
    std::optional<std::string> data;
};

struct MarkerRecord
{
    std::string name;
    Vec3 position;
    Matrix transform;
    std::optional<std::string> data;
};

struct PathRecord
{
    std::string name;
    Vec3 origin;
    bool hasSubPath = false;
    bool closed = false;
    std::vector<Vec3> points;
    std::optional<std::string> data;
};

// Everything a valid file holds, in the loader's own tables.
struct ParsedFile
{
    float scale = 1.0f;
    uint32_t slotCount = 0;
    std::vector<std::string> textureNames;
    std::vector<MeshMaterialRecord> materials;
    std::vector<SlotInfo> slots;
    std::vector<Vec3> positions;
    std::vector<float> texCoords; // u, v pairs
    std::vector<Vec3> normals;
    std::vector<uint32_t> cornerPositions, cornerTexCoords, cornerNormals;
    std::vector<StaticTriangle> triangles;
    std::vector<std::array<uint32_t, 3>> collisionTriangles; // position indices, reversed
    Vec3 boxMin, boxMax;
    uint32_t triangleCount = 0;
    uint32_t faceGroupCount = 0;
    std::vector<LightRecord> lights;
    std::vector<MarkerRecord> markers;
    std::vector<PathRecord> paths;
};

Vec3 ReadVec3(ByteReader& in)
{
    Vec3 v;
    v.x = in.ReadFloat();
    v.y = in.ReadFloat();
    v.z = in.ReadFloat();
    return v;
}

Vec3 Scaled(const Vec3& v, float scale)
{
    return Vec3{v.x * scale, v.y * scale, v.z * scale};
}

std::optional<std::string> ReadDataText(ByteReader& in)
{
    if (in.ReadShort() == 0)
        return std::nullopt;
    return in.ReadCString();
}

bool ReadMaterialRecord(ByteReader& in, const ParsedFile& file, MeshMaterialRecord& m)
{
    ReadMeshMaterialRecord(in, static_cast<int32_t>(file.textureNames.size()), m);
    // A flipbook of no columns or rows would divide by zero when it steps.
    for (const MeshMaterialRecord::Stage& stage : m.stages)
        if (stage.flipbook && (stage.columns <= 0 || stage.rows <= 0))
            return false;
    return in.Ok() && m.slot >= 0 && static_cast<uint32_t>(m.slot) < file.slotCount;
}

bool ReadObject(ByteReader& in, ParsedFile& file, bool ignoreObjectOrigins, bool firstObject)
{
    const auto P = static_cast<uint32_t>(file.positions.size());
    const auto T = static_cast<uint32_t>(file.texCoords.size() / 2);
    const auto N = static_cast<uint32_t>(file.normals.size());
    const auto C = static_cast<uint32_t>(file.cornerPositions.size());

    Vec3 origin = Scaled(ReadVec3(in), file.scale);
    if (ignoreObjectOrigins)
        origin = Vec3{};

    const int32_t n = in.ReadCount(4);
    std::vector<int32_t> positionIndices(static_cast<size_t>(n));
    for (int32_t& i : positionIndices)
        i = in.ReadInt();
    const int32_t p = in.ReadCount(12);
    if (!in.Ok())
        return false;
    Vec3 objectMin{-1.0f, -1.0f, -1.0f}, objectMax{-1.0f, -1.0f, -1.0f};
    for (int32_t k = 0; k < p; ++k)
    {
        const Vec3 raw = Scaled(ReadVec3(in), file.scale);
        const Vec3 position{raw.x + origin.x, raw.y + origin.y, raw.z + origin.z};
        file.positions.push_back(position);
        if (k == 0)
            objectMin = objectMax = position;
        else
            GrowBox(objectMin, objectMax, position);
    }
    for (const int32_t i : positionIndices)
    {
        if (i < 0 || i >= p)
            return false;
        file.cornerPositions.push_back(static_cast<uint32_t>(i) + P);
    }

    if (in.ReadShort() == 1)
    {
        if (!in.CheckCount(n, 4))
            return false;
        std::vector<int32_t> indices(static_cast<size_t>(n));
        for (int32_t& i : indices)
            i = in.ReadInt();
        const int32_t t = in.ReadCount(8);
        for (int32_t k = 0; k < t; ++k)
        {
            const float u = in.ReadFloat();
            const float v = in.ReadFloat();
            file.texCoords.push_back(u);
            file.texCoords.push_back(-v);
        }
        for (const int32_t i : indices)
        {
            if (i < 0 || i >= t)
                return false;
            file.cornerTexCoords.push_back(static_cast<uint32_t>(i) + T);
        }
    }
    else
    {
        file.texCoords.push_back(0.0f);
        file.texCoords.push_back(0.0f);
        file.cornerTexCoords.insert(file.cornerTexCoords.end(), static_cast<size_t>(n), T);
    }

    if (in.ReadShort() > 0)
    {
        if (!in.CheckCount(n, 4))
            return false;
        std::vector<int32_t> indices(static_cast<size_t>(n));
        for (int32_t& i : indices)
            i = in.ReadInt();
        const int32_t m = in.ReadCount(2);
        for (int32_t k = 0; k < m; ++k)
        {
            const int a = in.ReadByte();
            const int b = in.ReadByte();
            file.normals.push_back(
                Vec3{DecodeAngleNormal(a, b, 0), DecodeAngleNormal(a, b, 2), DecodeAngleNormal(a, b, 1)});
        }
        for (const int32_t i : indices)
        {
            if (i < 0 || i >= m)
                return false;
            file.cornerNormals.push_back(static_cast<uint32_t>(i) + N);
        }
    }
    else
    {
        if (file.normals.empty())
            file.normals.push_back(Vec3{0.0f, 1.0f, 0.0f});
        file.cornerNormals.insert(file.cornerNormals.end(), static_cast<size_t>(n),
                                  static_cast<uint32_t>(file.normals.size() - 1));
    }

    // Colours for more corners than the object has would be left in the stream and read as
    // what follows.
    const int32_t colours = in.ReadInt();
    if (colours < 0 || colours > n || !in.Skip(static_cast<size_t>(colours) * 6))
        return false;
    in.ReadInt();

    if (firstObject)
    {
        file.boxMin = objectMin;
        file.boxMax = objectMax;
    }
    GrowBox(file.boxMin, file.boxMax, objectMin);
    GrowBox(file.boxMin, file.boxMax, objectMax);

    const int32_t groups = in.ReadCount(kMinFaceGroup);
    for (int32_t g = 0; g < groups && in.Ok(); ++g)
    {
        auto slot = static_cast<uint32_t>(static_cast<int32_t>(in.ReadShort()));
        if (slot >= file.slotCount)
            slot = file.slotCount - 1;
        const int32_t count = in.ReadCount(12);
        SlotInfo& info = file.slots[slot];
        info.used = true;
        ++file.faceGroupCount;
        file.triangleCount += static_cast<uint32_t>(count);
        for (int32_t t = 0; t < count; ++t)
        {
            const int32_t corners[3] = {in.ReadInt(), in.ReadInt(), in.ReadInt()};
            for (const int32_t corner : corners)
                if (corner < 0 || corner >= n)
                    return false;
            StaticTriangle triangle{static_cast<uint32_t>(corners[0]) + C,
                                    static_cast<uint32_t>(corners[1]) + C,
                                    static_cast<uint32_t>(corners[2]) + C, slot};
            file.triangles.push_back(triangle);
            if (info.collide != 0)
                file.collisionTriangles.push_back({file.cornerPositions[triangle.c],
                                                   file.cornerPositions[triangle.b],
                                                   file.cornerPositions[triangle.a]});
        }
    }
    return in.Ok();
}

bool ReadRecords(ByteReader& in, ParsedFile& file, int32_t lightCount, int32_t markerCount, int32_t pathCount)
{
    if (!in.CheckCount(lightCount, kMinLight))
        return false;
    for (int32_t i = 0; i < lightCount && in.Ok(); ++i)
    {
        LightRecord light;
        light.name = in.ReadCString();
        light.kind = in.ReadShort();
        light.position = Scaled(ReadVec3(in), file.scale);
        in.Skip(6 * 4);
        light.direction = ReadVec3(in);
        light.colour = ReadVec3(in);
        light.range = in.ReadFloat();
        light.data = ReadDataText(in);
        file.lights.push_back(std::move(light));
    }
    if (!in.CheckCount(markerCount, kMinMarker))
        return false;
    for (int32_t i = 0; i < markerCount && in.Ok(); ++i)
    {
        MarkerRecord marker;
        marker.name = in.ReadCString();
        marker.position = Scaled(ReadVec3(in), file.scale);
        marker.transform = MatrixIdentity();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                marker.transform.m[row][column] = in.ReadFloat();
        marker.data = ReadDataText(in);
        file.markers.push_back(std::move(marker));
    }
    if (!in.CheckCount(pathCount, kMinPath))
        return false;
    for (int32_t i = 0; i < pathCount && in.Ok(); ++i)
    {
        PathRecord path;
        path.name = in.ReadCString();
        path.origin = Scaled(ReadVec3(in), file.scale);
        const int32_t subPaths = in.ReadShortCount(kMinSubPath);
        for (int32_t s = 0; s < subPaths && in.Ok(); ++s)
        {
            const int32_t points = in.ReadShortCount(12);
            const bool closed = in.ReadSignedByte() != 0;
            for (int32_t k = 0; k < points; ++k)
            {
                const Vec3 point = Scaled(ReadVec3(in), file.scale);
                if (s == 0)
                    path.points.push_back(point);
            }
            if (s == 0)
            {
                path.hasSubPath = true;
                path.closed = closed;
            }
        }
        path.data = ReadDataText(in);
        file.paths.push_back(std::move(path));
    }
    return in.Ok();
}

bool ParseFile(const std::vector<uint8_t>& bytes, bool ignoreObjectOrigins, ParsedFile& file)
{
    ByteReader in(bytes);
    file.scale = in.ReadFloat();
    const int32_t objectCount = in.ReadInt();
    const int32_t lightCount = in.ReadInt();
    const int32_t markerCount = in.ReadInt();
    const int32_t pathCount = in.ReadInt();
    const int32_t materialCount = in.ReadInt();
    const int32_t textureCount = in.ReadInt();
    if (!in.Ok() || !in.CheckCount(textureCount, kMinTextureName))
        return false;

    file.textureNames.resize(static_cast<size_t>(textureCount));
    for (int32_t i = 0; i < textureCount; ++i)
    {
        std::string name = MeshTextureTableName(in.ReadCString());
        const int32_t position = in.ReadInt();
        if (!in.Ok() || position < 0 || position >= textureCount)
            return false;
        file.textureNames[static_cast<size_t>(position)] = std::move(name);
    }

    if (!in.CheckCount(materialCount, kMeshMaterialRecordMin))
        return false;
    file.slotCount = materialCount == 0 ? 1u : static_cast<uint32_t>(materialCount);
    file.slots.resize(file.slotCount);
    file.materials.resize(static_cast<size_t>(materialCount));
    for (int32_t k = 0; k < materialCount; ++k)
    {
        MeshMaterialRecord& m = file.materials[static_cast<size_t>(k)];
        if (!ReadMaterialRecord(in, file, m))
            return false;
        SlotInfo& slot = file.slots[static_cast<size_t>(m.slot)];
        slot.kind = MeshMaterialKindFromTextures(m);
        slot.colourKeyed = m.colourKeyFlag > 0;
        slot.keyColour = slot.colourKeyed ? m.keyColour : 0;
        slot.doubleSided = m.doubleSided != 0;
        slot.collide = m.collide;
        slot.visible = m.visible;
        slot.record = k;
    }
    if (materialCount == 0)
    {
        file.slots[0].collide = 1;
        file.slots[0].visible = 1;
    }

    if (!in.CheckCount(objectCount, kMinObject))
        return false;
    for (int32_t i = 0; i < objectCount; ++i)
        if (!ReadObject(in, file, ignoreObjectOrigins, i == 0))
            return false;
    return ReadRecords(in, file, lightCount, markerCount, pathCount);
}

// Hands the collision mesh each distinct position once and says where every position went:
// the same merge of exactly equal positions as CollisionMesh::WeldVertices, in one pass
// instead of a comparison of every pair, which took most of the load of a large mesh.
std::vector<uint32_t> WeldPositions(const std::vector<Vec3>& positions, CollisionMesh& collision)
{
    struct Key
    {
        uint32_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            return (size_t{k.x} * 73856093u) ^ (size_t{k.y} * 19349663u) ^ (size_t{k.z} * 83492791u);
        }
    };
    // Adding 0 turns -0 into +0, which compare equal.
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f + 0.0f); };
    std::unordered_map<Key, uint32_t, KeyHash> first;
    first.reserve(positions.size());
    std::vector<uint32_t> welded(positions.size());
    uint32_t count = 0;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const Vec3& p = positions[i];
        // A position that is not a number equals nothing, not even itself.
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
        {
            collision.SetVertex(p, -1);
            welded[i] = count++;
            continue;
        }
        const auto [it, added] = first.try_emplace(Key{bits(p.x), bits(p.y), bits(p.z)}, count);
        if (added)
        {
            collision.SetVertex(p, -1);
            ++count;
        }
        welded[i] = it->second;
    }
    return welded;
}

// An entry no name filled, or a name that would leave the texture folder, loads nothing
// (the folder alone is no picture either).
std::string TexturePath(const std::string& folder, const ParsedFile& file, int32_t index)
{
    if (index < 0)
        return std::string();
    const std::string& name = file.textureNames[static_cast<size_t>(index)];
    return IsSafeDataName(name) ? folder + name : std::string();
}

// Asks the cache for the record's material, gives it to the record's slot and lets what
// loaded refine the slot's kind. Records are resolved in file order, so where two of them
// share one cached material the values of the later one stay; a slot named again gives
// back what the earlier record got. The loader holds the references until the end of the
// load.
void LoadRecordMaterial(RefManager& cache, GraphicsDevice* device, const std::string& folder,
                        const ParsedFile& file, const MeshMaterialRecord& m, SlotInfo& slot)
{
    std::array<std::string, Slot::kTextureSlotCount> paths;
    for (size_t t = 0; t < paths.size(); ++t)
        paths[t] = TexturePath(folder, file, m.textures[t]);
    const MeshMaterialTextures textures = ChooseMeshMaterialTextures(m, paths);
    const ResourceId id =
        m.colourKeyFlag > 0
            ? cache.AddColorKeyedTexture(device, textures.colour, true, m.keyColour, false, true)
            : cache.AddMaterial(device, textures.colour, textures.alpha, textures.second, textures.normal,
                                textures.environment, false, true);
    if (slot.material)
        cache.ReleaseTexture(IdOf(slot.material));
    Material* material = FromId<Material>(id);
    slot.material = material;
    slot.kind = MeshMaterialKindFromTextures(m);
    if (!material)
        return;

    const uint32_t kind = RefineMeshMaterialKind(m, slot.kind, *material);
    ApplyMeshMaterialSettings(m, *material);
    slot.kind = FinishMeshMaterialKind(m, kind, *material);
}
} // namespace

void StaticMesh::Load(GraphicsDevice* device, const std::string& path, const std::string& textureFolder,
                      bool ignoreObjectOrigins, bool loadMaterials)
{
    Clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return;

    ParsedFile file;
    if (!ParseFile(bytes, ignoreObjectOrigins, file))
    {
        LogLine("Static mesh " + path + " is damaged and was not loaded.");
        return;
    }

    std::string folder = textureFolder;
    if (folder.empty())
    {
        const size_t cut = path.find_last_of("/\\");
        if (cut != std::string::npos)
            folder = path.substr(0, cut + 1);
    }

    auto newGeometry = std::make_unique<StaticGeometry>();
    std::vector<uint32_t> cornerToVertex = file.cornerPositions;
    if (!newGeometry->BuildVertices(cornerToVertex, file.positions, file.cornerTexCoords, file.texCoords,
                                    file.cornerNormals, file.normals))
    {
        LogLine("Static mesh " + path + " has more vertices than 16-bit indices reach and was not loaded.");
        return;
    }

    if (loadMaterials && cache)
        for (const MeshMaterialRecord& m : file.materials)
            LoadRecordMaterial(*cache, device, folder, file, m, file.slots[static_cast<size_t>(m.slot)]);

    for (uint32_t s = 0; s < file.slotCount; ++s)
    {
        const SlotInfo& slot = file.slots[s];
        if (!slot.used)
            continue;
        const size_t index = newGeometry->AddSegment(cache, settings, cornerToVertex, file.triangles, s,
                                                     slot.kind, slot.doubleSided);
        newGeometry->SetSegmentMaterial(slot.material, index);
        if (slot.visible == 0)
            newGeometry->SetSegmentVisible(index, false);
    }
    newGeometry->BuildBuffers(device);
    // The segments hold their own references now.
    for (SlotInfo& slot : file.slots)
        if (slot.material && cache)
            cache->ReleaseTexture(IdOf(slot.material));

    auto collision = std::make_unique<CollisionMesh>();
    const std::vector<uint32_t> welded = WeldPositions(file.positions, *collision);
    for (const auto& t : file.collisionTriangles)
        collision->AddDefaultTriangle(welded[t[0]], welded[t[1]], welded[t[2]], -1);
    collision->ComputeBounds();
    collision->ComputeNormals();

    geometry = std::move(newGeometry);
    collisionMesh = std::move(collision);
    slotCount = file.slotCount;
    triangleCount = file.triangleCount;
    faceGroupCount = file.faceGroupCount;
    boxMin = file.boxMin;
    boxMax = file.boxMax;
    materialNames.resize(slotCount);
    if (file.materials.empty())
        materialNames[0] = "NONE";
    for (size_t k = 0; k < file.materials.size(); ++k)
        materialNames[k] = file.materials[k].name;
    for (const auto& segment : geometry->segments)
        renderGroups[segment->kind].push_back(segment.get());

    for (LightRecord& record : file.lights)
    {
        auto light = std::make_unique<SceneLight>(record.name, record.kind, record.range, record.position,
                                                  record.direction, record.colour);
        if (record.data)
            light->dataText = *record.data;
        lights.push_back(std::move(light));
    }
    for (MarkerRecord& record : file.markers)
    {
        auto marker = std::make_unique<Marker>(record.name, record.position, record.transform);
        if (record.data)
            marker->dataText = *record.data;
        markers.push_back(std::move(marker));
    }
    for (PathRecord& record : file.paths)
    {
        if (record.hasSubPath)
        {
            auto newPath = std::make_unique<Path>(record.name, record.closed, record.origin);
            for (const Vec3& point : record.points)
                newPath->AddPoint(point, -60.0f, 60.0f);
            if (record.closed)
                newPath->Close();
            paths.push_back(std::move(newPath));
        }
        // A data text belongs to the newest path, even one made by an earlier record.
        if (record.data && !paths.empty())
            paths.back()->SetDataText(*record.data);
    }
}
