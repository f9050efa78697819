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
#include "engine/static/StaticMeshParse.h"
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

using namespace StaticMeshParse;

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
