/*
 * Turns one static mesh file into a tile's render geometry, materials, collision mesh, lights,
 * markers and paths. Load empties the model, then parses and checks the whole file before it fills
 * anything, so a missing or damaged file leaves an empty model instead of half of one. Materials
 * come from the shared cache as counted references held per slot, and Clear, which the destructor
 * also runs, gives them back. The cache must therefore outlive the model.
 */
#include "world/style/TileModel.h"

#include "app/BinaryReader.h"
#include "app/CacheList.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/mesh/MeshMaterialRecord.h"
#include "engine/render/SceneLight.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Path.h"
#include "engine/static/StaticMeshParse.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace
{
using Slot = MeshMaterialRecord;
using StaticMeshParse::ParsedFile;

// A name that would leave the texture folder loads nothing, as a missing file would.
std::string TextureFile(const std::string& folder, const ParsedFile& file, int32_t index)
{
    // A negative index means the record names no texture. It has to be caught before the cast,
    // which would turn -1 into a huge index.
    if (index < 0)
        return std::string();
    const std::string& name = file.textureNames[static_cast<size_t>(index)];
    return IsSafeDataName(name) ? folder + name : std::string();
}

void ApplyKindFlags(const MeshMaterialRecord& record, uint32_t kind, Material& material)
{
    namespace Kind = MeshMaterialKind;
    if (kind == Kind::kReflectCube)
        material.SetReflective(true);
    if (kind == Kind::kNormalMapped)
        material.AllowNormalMap(true);
    // The blending choices below are for the three reflective kinds only; a plain normal-mapped
    // material leaves here with its flag already set.
    if (kind != Kind::kReflectCube && kind != Kind::kReflectOwnCube && kind != Kind::kReflectEnvironment)
        return;
    if (record.flagL != 0)
        material.depthWriteWhenBlended = false;
    // A video wins over opacity: a record with both becomes additive, and its opacity does not
    // switch on alpha blending here.
    if (material.GetMainVideo() != nullptr)
        material.additive = true;
    else if (record.Given(Slot::kOpacity))
        material.alphaBlended = true;
}
} // namespace

TileModel::TileModel(RefManager* resources) : resources(resources) {}

TileModel::~TileModel()
{
    Clear();
}

void TileModel::Clear()
{
    // The references go back before the list is emptied, since these pointers are the only record
    // of what is owed. A material that fills two slots is released twice, once for each reference
    // Load took.
    if (resources)
        for (Material* material : materials)
            if (material)
                resources->ReleaseTexture(IdOf(material));
    markers.clear();
    paths.clear();
    lights.clear();
    materialUsed.clear();
    materials.clear();
    positions.clear();
    cornerVertices.clear();
    triangles.clear();
    cornerUVs.clear();
    uvs.clear();
    normals.clear();
    cornerNormals.clear();
    cornerColours.clear();
    boundsMax = boundsMin = Vec3{};
    materialCount = triangleCount = groupCount = 0;
    materialNames.clear();
    collision.reset();
}

void TileModel::Load(GraphicsDevice* device, const std::string& fileName, const std::string& textureFolder,
                     bool ignoreOffsets, bool loadMaterials)
{
    // Clearing first returns the references of an earlier load and makes both early returns below
    // leave an empty model.
    Clear();
    materialsLoaded = loadMaterials;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes))
        return;

    ParsedFile file;
    bool valid = StaticMeshParse::ParseFile(bytes, ignoreOffsets, file);
    // One path without a sub-path condemns the whole file. The check stands ahead of the first
    // cache request, so a refusal has nothing to give back.
    for (const StaticMeshParse::PathRecord& path : file.paths)
        valid = valid && path.hasSubPath;
    if (!valid)
    {
        LogLine("Tile model " + fileName + " is damaged and was not loaded.");
        return;
    }

    std::string folder = textureFolder;
    // Without a given folder the textures are sought beside the model: "a/b/wall" gives "a/b/",
    // while a bare file name leaves the folder empty. The separator is kept because TextureFile
    // joins folder and name directly, so a folder passed in must end with one too.
    if (folder.empty())
    {
        const size_t cut = fileName.find_last_of("/\\");
        if (cut != std::string::npos)
            folder = fileName.substr(0, cut + 1);
    }

    materialCount = static_cast<int32_t>(file.slotCount);
    materials.assign(file.slotCount, nullptr);
    materialUsed.assign(file.slotCount, false);
    materialNames.assign(file.slotCount, std::string());
    for (size_t k = 0; k < file.materials.size(); ++k)
    {
        const MeshMaterialRecord& record = file.materials[k];
        materialNames[k] = record.name;
        if (!loadMaterials || !resources)
            continue;
        std::array<std::string, Slot::kTextureSlotCount> paths;
        for (size_t t = 0; t < paths.size(); ++t)
            paths[t] = TextureFile(folder, file, record.textures[t]);
        // Tile files key on any non-zero colour-key flag, where the other mesh files key on a
        // positive one only.
        MeshMaterialRecord keyed = record;
        keyed.colourKeyFlag = record.colourKeyFlag != 0 ? 1 : 0;
        const MeshMaterialTextures textures = ChooseMeshMaterialTextures(keyed, paths);
        // A keyed record asks for its colour texture alone; the alpha, second, normal and
        // environment choices reach the cache only through the other branch.
        const ResourceId id =
            record.colourKeyFlag != 0
                ? resources->AddColorKeyedTexture(device, textures.colour, true, record.keyColour, false,
                                                  true)
                : resources->AddMaterial(device, textures.colour, textures.alpha, textures.second,
                                         textures.normal, textures.environment, false, true);
        // Two records may name one slot; the later one holds it, so the earlier reference goes back.
        Material*& slot = materials[static_cast<size_t>(record.slot)];
        // The new reference is taken before the old one is released, so if both records resolve to
        // the same material its count goes from 1 to 2 and back to 1, never to 0.
        if (slot)
            resources->ReleaseTexture(IdOf(slot));
        slot = FromId<Material>(id);
        if (!slot)
            continue;
        uint32_t kind = textures.kind;
        // The normal map is known only once the material exists, so the kind is corrected here.
        // With the corrected kind ApplyKindFlags calls neither SetReflective nor AllowNormalMap,
        // but still makes the blending choices.
        if (slot->hasNormalMap && record.Given(Slot::kReflectionMask))
            kind = MeshMaterialKind::kReflectOwnCube;
        if (record.Given(Slot::kMultiplyLayer))
            slot->secondLayerKind = static_cast<int32_t>(MeshMaterialKind::kMultiply);
        ApplyMeshMaterialSettings(record, *slot);
        ApplyKindFlags(record, kind, *slot);
    }
    // A file without material records still needs a slot count of at least one, because slot 0
    // gets the placeholder name.
    if (file.materials.empty())
        materialNames[0] = "NONE";

    positions = file.positions;
    cornerVertices.assign(file.cornerPositions.begin(), file.cornerPositions.end());
    triangles = file.triangles;
    cornerUVs.assign(file.cornerTexCoords.begin(), file.cornerTexCoords.end());
    uvs.reserve(file.texCoords.size() / 2);
    // Texture coordinates arrive as a flat run of pairs. Testing i + 1 drops an unpaired last
    // value: five floats give two entries.
    for (size_t i = 0; i + 1 < file.texCoords.size(); i += 2)
        uvs.push_back(Vec3{file.texCoords[i], file.texCoords[i + 1], 0.0f});
    normals = file.normals;
    cornerNormals.assign(file.cornerNormals.begin(), file.cornerNormals.end());
    cornerColours = file.cornerColours;
    for (uint32_t s = 0; s < file.slotCount; ++s)
        materialUsed[s] = file.slots[s].used;
    triangleCount = static_cast<int32_t>(file.triangleCount);
    groupCount = static_cast<int32_t>(file.faceGroupCount);
    boundsMin = file.boxMin;
    boundsMax = file.boxMax;

    collision = std::make_unique<CollisionMesh>();
    // The vertices go in unwelded and in file order, because the collision triangles index them by
    // that order. Welding has to wait until the triangles are in, and bounds and normals are then
    // taken from the welded mesh.
    for (const Vec3& p : file.positions)
        collision->SetVertex(p, -1);
    for (const auto& t : file.collisionTriangles)
        collision->AddDefaultTriangle(t[0], t[1], t[2], -1);
    collision->WeldVertices();
    collision->ComputeBounds();
    collision->ComputeNormals();

    for (StaticMeshParse::LightRecord& record : file.lights)
    {
        auto light = std::make_unique<SceneLight>(record.name, record.kind, record.range, record.position,
                                                  record.direction, record.colour);
        // The data text is optional in the file; without it the light keeps its own default, and
        // markers and paths are treated alike.
        if (record.data)
            light->dataText = *record.data;
        lights.push_back(std::move(light));
    }
    for (StaticMeshParse::MarkerRecord& record : file.markers)
    {
        auto marker = std::make_unique<Marker>(record.name, record.position, record.transform);
        if (record.data)
            marker->dataText = *record.data;
        markers.push_back(std::move(marker));
    }
    for (StaticMeshParse::PathRecord& record : file.paths)
    {
        auto path = std::make_unique<Path>(record.name, record.closed, record.origin);
        for (const Vec3& point : record.points)
            path->AddPoint(point, -60.0f, 60.0f);
        // Closing waits until the last point has been added, so that it works on the complete
        // path.
        if (record.closed)
            path->Close();
        if (record.data)
            path->SetDataText(*record.data);
        paths.push_back(std::move(path));
    }
}
