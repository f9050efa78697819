/*
 * Lays out a static mesh as one sequential byte stream: scale, counts, texture names, materials,
 * objects and then the placed records. Each object is self-contained, with its corner indices
 * first and the optional blocks after them. The order is the format, since no offsets are stored.
 */
#include "tools/formats/StaticMeshFile.h"

#include <algorithm>

namespace formats
{
std::vector<std::uint8_t> WriteStaticMesh(const StaticMeshFile& mesh)
{
    ByteWriter out;
    out.F32(mesh.scale);
    out.I32(CountOf(mesh.objects.size(), mesh.objectCountOverride));
    out.I32(CountOf(mesh.records.lights.size(), mesh.lightCountOverride));
    out.I32(CountOf(mesh.records.markers.size(), mesh.markerCountOverride));
    out.I32(CountOf(mesh.records.paths.size(), mesh.pathCountOverride));
    out.I32(CountOf(mesh.materials.size(), mesh.materialCountOverride));
    out.I32(CountOf(mesh.textures.size(), mesh.textureCountOverride));
    WriteTextureNames(out, mesh.textures);
    for (const MaterialRecord& material : mesh.materials)
        WriteMaterialRecord(out, material);
    for (const StaticMeshFile::Object& object : mesh.objects)
    {
        WriteVec3(out, object.origin);
        // Corners index into the positions that follow, so the two counts are independent: two
        // triangles sharing an edge can have 6 corners and 4 positions.
        out.I32(CountOf(object.positionIndices.size(), object.cornerCountOverride));
        for (const std::int32_t i : object.positionIndices)
            out.I32(i);
        out.I32(CountOf(object.positions.size(), object.positionCountOverride));
        for (const Vec3f& p : object.positions)
            WriteVec3(out, p);
        // A flag of 1 announces a texture block, so without one a noTexCoordFlag of 1 is stored as
        // 0; otherwise the corner count would be read as texture data. Other values, such as 2,
        // pass through unchanged.
        if (object.texCoords)
        {
            out.I16(1);
            // No count precedes the indices, so their number has to match the corners. The count
            // after them is that of the coordinates.
            for (const std::int32_t i : object.texCoords->indices)
                out.I32(i);
            out.I32(static_cast<std::int32_t>(object.texCoords->coords.size()));
            for (const Vec2f& t : object.texCoords->coords)
                out.F32(t.u).F32(t.v);
        }
        else
            out.I16(object.noTexCoordFlag == 1 ? 0 : object.noTexCoordFlag);
        // Normals follow the same pattern, but their absence is stored as a plain 0, with no other
        // value possible.
        if (object.normals)
        {
            out.I16(1);
            for (const std::int32_t i : object.normals->indices)
                out.I32(i);
            out.I32(static_cast<std::int32_t>(object.normals->normals.size()));
            for (const AngleNormal& n : object.normals->normals)
                out.U8(n.a).U8(n.b);
        }
        else
            out.I16(0);
        // The full list size is stored even when fewer colours follow: 8 colours on 6 corners
        // store 8 and then six triples.
        out.I32(static_cast<std::int32_t>(object.colours.size()));
        // The reader takes colours only for existing corners.
        const std::size_t colours = std::min(object.colours.size(), object.positionIndices.size());
        for (std::size_t i = 0; i < colours; ++i)
            out.I16(object.colours[i][0]).I16(object.colours[i][1]).I16(object.colours[i][2]);
        out.I32(object.ignored);
        // The group count and each group's triangle count can be overridden separately; the loops
        // go by the real lists in either case.
        out.I32(CountOf(object.groups.size(), object.groupCountOverride));
        for (const StaticMeshFile::FaceGroup& group : object.groups)
        {
            out.I16(group.slot).I32(CountOf(group.triangles.size(), group.triangleCountOverride));
            for (const Triangle& t : group.triangles)
                out.I32(t[0]).I32(t[1]).I32(t[2]);
        }
    }
    // The lights, markers and paths end the stream, far from their counts in the header.
    WritePlacedRecords(out, mesh.records);
    return out.Take();
}
} // namespace formats
