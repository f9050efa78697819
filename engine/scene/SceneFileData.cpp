/*
 * Reads a scene's bytes from front to back in one pass: a fixed header of colours, scale and
 * counts, then the texture names, the materials, the meshes and last the placed records.
 * ParseSceneFile owns the single reader, and the order of its calls is the file's layout, so no
 * step can be moved. The earlier parts supply the limits for the later ones: the texture count
 * bounds the slots in materials, and the material count bounds the indices in materials and
 * groups. The helpers return false at the first bad value, which ends the whole parse.
 */
#include "engine/scene/SceneFileData.h"

#include "app/BinaryReader.h"
#include "app/Geometry.h"
#include "app/StringUtils.h"
#include "engine/mesh/MeshMaterialRecord.h"

#include <algorithm>

namespace
{
// Smallest possible entry: the terminator of an empty name and a four-byte slot.
constexpr std::size_t kTextureEntryBytes = 1 + 4;
// A mesh with nothing in it: origin 12, channel flag 2, corner and point counts 4 each, the
// coordinate and normal flags 2 each, then colour count, total triangles and group count 4 each,
// 38 bytes in all. It must follow ReadMesh, or the check on the mesh count refuses good files.
constexpr std::size_t kMeshRecordBytes = 12 + 2 + 4 + 4 + 2 + 2 + 4 + 4 + 4;
constexpr std::size_t kPointBytes = 12;
constexpr std::size_t kTexCoordBytes = 8;
constexpr std::size_t kNormalBytes = 2;
constexpr std::size_t kColourBytes = 6;

// The scene's record is the meshes' record; only the kind rules differ (Scene::LoadMaterials).
bool ReadMaterial(ByteReader& reader, std::int32_t materialCount, std::size_t textureCount,
                  SceneMaterialData& m)
{
    MeshMaterialRecord record;
    ReadMeshMaterialRecord(reader, static_cast<std::int32_t>(textureCount), record);
    m.name = std::move(record.name);
    m.index = record.slot;
    m.twoSided = record.doubleSided != 0;
    m.collidable = record.collide != 0;
    m.visible = record.visible != 0;
    m.opacity = record.value;
    m.colourKeyFlag = record.colourKeyFlag;
    m.colourKey = record.keyColour;
    for (std::size_t k = 0; k < m.stages.size(); ++k)
    {
        const MeshMaterialRecord::Stage& from = record.stages[k];
        SceneMaterialData::StageAnimation& stage = m.stages[k];
        stage.scroll = from.scroll;
        stage.uSpeed = from.scrollU;
        stage.vSpeed = from.scrollV;
        stage.flipbook = from.flipbook;
        stage.columns = from.columns;
        stage.rows = from.rows;
        stage.frameTime = from.frameTime;
    }
    m.noDepthWrite = record.flagL != 0;
    m.earlyAlpha = record.flagM != 0;
    m.colours = record.colours;
    m.glossiness = record.power;
    m.specularLevel = record.specularLevel;
    m.textures = record.textures;
    if (m.index < 0 || m.index >= materialCount)
        reader.Fail();
    return reader.Ok();
}

// Sends an index outside the range on either side to the last material: with three materials both
// -1 and 7 give 2. The count has to be at least 1, which ParseSceneFile ensures by turning 0 into
// 1.
std::int32_t ClampMaterial(std::int32_t index, std::int32_t materialCount)
{
    return index < 0 || index >= materialCount ? materialCount - 1 : index;
}

bool ReadMesh(ByteReader& reader, float scale, std::int32_t materialCount, SceneMeshData& mesh)
{
    mesh.origin = ReadVec3(reader) * scale;
    mesh.twoChannel = reader.ReadShort() != 0;
    const std::int32_t corners = reader.ReadCount(4);
    std::vector<std::int32_t> cornerPoints(static_cast<std::size_t>(corners));
    for (std::int32_t& p : cornerPoints)
        p = reader.ReadInt();
    const std::int32_t points = reader.ReadCount(kPointBytes);
    mesh.points.resize(static_cast<std::size_t>(points));
    // The origin is already scaled, so it is added after the point's own scaling: scale 2, file
    // origin 10 and file point 3 give 6 + 20 = 26.
    for (Vec3& p : mesh.points)
        p = ReadVec3(reader) * scale + mesh.origin;
    if (!reader.Ok())
        return false;
    mesh.cornerPoints.resize(cornerPoints.size());
    for (std::size_t i = 0; i < cornerPoints.size(); ++i)
    {
        if (cornerPoints[i] < 0 || cornerPoints[i] >= points)
            return false;
        mesh.cornerPoints[i] = static_cast<std::uint32_t>(cornerPoints[i]);
    }

    const auto n = static_cast<std::size_t>(corners);
    // Index 0 for every corner is what pairs with the single coordinate set below when the file
    // has none.
    mesh.channel0.assign(n, 0);
    mesh.channel1.assign(n, 0);
    if (reader.ReadShort() == 1)
    {
        // The index list carries no count of its own; it has one entry per corner, or two, so the
        // corner count is checked again at that width before raw is sized.
        if (!reader.CheckCount(corners, mesh.twoChannel ? 8 : 4))
            return false;
        std::vector<std::int32_t> raw(mesh.twoChannel ? 2 * n : n);
        for (std::int32_t& t : raw)
            t = reader.ReadInt();
        const std::int32_t count = reader.ReadCount(kTexCoordBytes);
        mesh.texCoords.resize(static_cast<std::size_t>(count));
        for (Vec2& t : mesh.texCoords)
        {
            t.x = reader.ReadFloat();
            t.y = -reader.ReadFloat();
        }
        if (!reader.Ok())
            return false;
        const std::size_t per = mesh.twoChannel ? 2 : 1;
        for (std::size_t i = 0; i < n; ++i)
        {
            // Two-channel indices lie in pairs: corner 3 takes raw[6] and raw[7]; with one channel
            // it takes raw[3].
            const std::int32_t first = raw[i * per];
            const std::int32_t second = mesh.twoChannel ? raw[i * per + 1] : 0;
            if (first < 0 || first >= count || second < 0 || (mesh.twoChannel && second >= count))
                return false;
            mesh.channel0[i] = static_cast<std::uint32_t>(first);
            mesh.channel1[i] = static_cast<std::uint32_t>(second);
        }
    }
    else
    {
        mesh.texCoords.assign(1, Vec2{});
    }

    mesh.hasNormals = reader.ReadShort() > 0;
    mesh.normalIndices.assign(n, 0);
    if (mesh.hasNormals)
    {
        if (!reader.CheckCount(corners, 4))
            return false;
        std::vector<std::int32_t> raw(n);
        for (std::int32_t& t : raw)
            t = reader.ReadInt();
        const std::int32_t count = reader.ReadCount(kNormalBytes);
        mesh.normals.resize(static_cast<std::size_t>(count));
        for (Vec3& normal : mesh.normals)
        {
            const int a = reader.ReadByte();
            const int b = reader.ReadByte();
            // The second and third components trade places: y comes from component 2 and z from
            // component 1.
            normal = {DecodeAngleNormal(a, b, 0), DecodeAngleNormal(a, b, 2), DecodeAngleNormal(a, b, 1)};
        }
        for (std::size_t i = 0; i < n; ++i)
        {
            if (raw[i] < 0 || raw[i] >= count)
                return false;
            mesh.normalIndices[i] = static_cast<std::uint32_t>(raw[i]);
        }
    }

    // May exceed the corner count, so it is read as a plain number and cut down: 10 colours for 6
    // corners read 6 triples, and with 4 colours the last two corners have none.
    const std::int32_t colourCount = reader.ReadInt();
    if (colourCount < 0)
        return false;
    const std::int32_t coloured = std::min(colourCount, corners);
    if (!reader.CheckCount(coloured, kColourBytes))
        return false;
    mesh.colours.resize(static_cast<std::size_t>(coloured));
    for (auto& colour : mesh.colours)
        for (std::int16_t& c : colour)
            c = reader.ReadShort();

    mesh.totalTriangles = reader.ReadInt();
    // Smallest group: one or two material shorts and a four-byte triangle count.
    const std::int32_t groups = reader.ReadCount(mesh.twoChannel ? 8 : 6);
    mesh.groups.resize(static_cast<std::size_t>(groups));
    for (SceneGroupData& group : mesh.groups)
    {
        group.material = ClampMaterial(reader.ReadShort(), materialCount);
        group.secondMaterial = mesh.twoChannel ? ClampMaterial(reader.ReadShort(), materialCount) : 0;
        ReadTriangleList(reader, corners, group.triangles);
        if (!reader.Ok())
            return false;
    }
    return reader.Ok();
}
} // namespace

bool ParseSceneFile(const std::vector<std::uint8_t>& bytes, SceneFileData& out)
{
    ByteReader reader(bytes);
    out.firstColour = ReadVec3(reader);
    out.secondColour = ReadVec3(reader);
    out.scale = reader.ReadFloat();
    const std::int32_t meshCount = reader.ReadInt();
    const std::int32_t lightCount = reader.ReadInt();
    const std::int32_t markerCount = reader.ReadInt();
    const std::int32_t pathCount = reader.ReadInt();
    const std::int32_t materialCount = reader.ReadInt();
    const std::int32_t textureCount = reader.ReadInt();
    if (!reader.Ok() || meshCount < 0 || lightCount < 0 || markerCount < 0 || pathCount < 0 ||
        materialCount < 0 || textureCount < 0)
        return false;
    out.materialRecords = materialCount;
    out.materialCount = materialCount == 0 ? 1 : materialCount;

    if (!reader.CheckCount(textureCount, kTextureEntryBytes))
        return false;
    // The entries may come in any slot order; a slot named twice keeps the later name and one
    // never named stays empty.
    out.textureNames.assign(static_cast<std::size_t>(textureCount), std::string());
    for (std::int32_t i = 0; i < textureCount; ++i)
    {
        const std::string name = reader.ReadCString();
        const std::int32_t slot = reader.ReadInt();
        if (!reader.Ok() || slot < 0 || slot >= textureCount)
            return false;
        out.textureNames[static_cast<std::size_t>(slot)] = MeshTextureTableName(name);
    }

    if (!reader.CheckCount(materialCount, kMeshMaterialRecordMin))
        return false;
    out.materials.resize(static_cast<std::size_t>(materialCount));
    for (SceneMaterialData& material : out.materials)
        if (!ReadMaterial(reader, out.materialCount, out.textureNames.size(), material))
            return false;

    if (!reader.CheckCount(meshCount, kMeshRecordBytes))
        return false;
    out.meshes.resize(static_cast<std::size_t>(meshCount));
    for (SceneMeshData& mesh : out.meshes)
        if (!ReadMesh(reader, out.scale, out.materialCount, mesh))
            return false;

    return ReadPlacedRecords(reader, out.scale, lightCount, markerCount, pathCount, out.records);
}
