/*
 * Lays out a scene as one sequential byte stream. The counts of the top-level lists sit together
 * near the start, while their entries follow later, with lights, markers and paths at the very
 * end. Overrides change stored counts and leave the entries as they are, so a fixture can make the
 * two disagree.
 */
#include "tools/formats/SceneFile.h"

#include <algorithm>

namespace formats
{
std::vector<std::uint8_t> WriteScene(const SceneFile& scene)
{
    ByteWriter out;
    WriteVec3(out, scene.firstColour);
    WriteVec3(out, scene.secondColour);
    out.F32(scene.scale);
    out.I32(CountOf(scene.meshes.size(), scene.meshCountOverride));
    out.I32(CountOf(scene.records.lights.size(), scene.lightCountOverride));
    out.I32(CountOf(scene.records.markers.size(), scene.markerCountOverride));
    out.I32(CountOf(scene.records.paths.size(), scene.pathCountOverride));
    out.I32(CountOf(scene.materials.size(), scene.materialCountOverride));
    out.I32(CountOf(scene.textures.size(), scene.textureCountOverride));
    WriteTextureNames(out, scene.textures);
    for (const MaterialRecord& material : scene.materials)
        WriteMaterialRecord(out, material);
    for (const SceneFile::Mesh& mesh : scene.meshes)
    {
        WriteVec3(out, mesh.origin);
        // This flag also decides whether the second texture index and the second group material
        // are written further down, so all three must agree.
        out.I16(mesh.twoChannel ? 1 : 0);
        out.I32(CountOf(mesh.cornerPoints.size(), mesh.cornerCountOverride));
        for (const std::int32_t i : mesh.cornerPoints)
            out.I32(i);
        out.I32(CountOf(mesh.points.size(), mesh.pointCountOverride));
        for (const Vec3f& p : mesh.points)
            WriteVec3(out, p);
        out.I16(mesh.texCoords ? 1 : 0);
        if (mesh.texCoords)
        {
            const SceneFile::TexCoords& tex = *mesh.texCoords;
            // No count is written for these indices, so channel0 should have one entry per corner.
            // For two channels the indices alternate, with 0 filling a short channel1: {4, 5} and
            // {7} give 4, 7, 5, 0.
            for (std::size_t i = 0; i < tex.channel0.size(); ++i)
            {
                out.I32(tex.channel0[i]);
                if (mesh.twoChannel)
                    out.I32(i < tex.channel1.size() ? tex.channel1[i] : 0);
            }
            out.I32(static_cast<std::int32_t>(tex.coords.size()));
            for (const Vec2f& t : tex.coords)
                out.F32(t.u).F32(t.v);
        }
        out.I16(mesh.normals ? 1 : 0);
        if (mesh.normals)
        {
            // The indices have no count here either; the number stored after them belongs to the
            // normals.
            for (const std::int32_t i : mesh.normals->indices)
                out.I32(i);
            out.I32(static_cast<std::int32_t>(mesh.normals->normals.size()));
            for (const AngleNormal& n : mesh.normals->normals)
                out.U8(n.a).U8(n.b);
        }
        out.I32(CountOf(mesh.colours.size(), mesh.colourCountOverride));
        // Only the colours of existing corners are in the file, whatever the count says.
        const std::size_t colours = std::min(mesh.colours.size(), mesh.cornerPoints.size());
        // With 5 colours and 3 corners the stored count is 5, yet three colours follow, 18 bytes
        // in all.
        for (std::size_t i = 0; i < colours; ++i)
            out.I16(mesh.colours[i][0]).I16(mesh.colours[i][1]).I16(mesh.colours[i][2]);
        // The total stands before the groups in the stream, so it is summed first. It uses the
        // real list sizes: a group's count override does not change it.
        std::size_t triangles = 0;
        for (const SceneFile::Group& group : mesh.groups)
            triangles += group.triangles.size();
        out.I32(CountOf(triangles, mesh.triangleTotalOverride));
        out.I32(CountOf(mesh.groups.size(), mesh.groupCountOverride));
        for (const SceneFile::Group& group : mesh.groups)
        {
            out.I16(group.material);
            if (mesh.twoChannel)
                out.I16(group.secondMaterial);
            out.I32(CountOf(group.triangles.size(), group.triangleCountOverride));
            for (const Triangle& t : group.triangles)
                out.I32(t[0]).I32(t[1]).I32(t[2]);
        }
    }
    // These records come after the meshes although their counts were written in the header, so
    // both places must use the same lists.
    WritePlacedRecords(out, scene.records);
    return out.Take();
}
} // namespace formats
