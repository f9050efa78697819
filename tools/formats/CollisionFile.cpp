/*
 * Serialises a collision description into one byte buffer in a fixed field order. The five header
 * counts come before the surface names, then the blocks, then the light, marker and path records,
 * in the same order as their counts. An override changes only the number written, not how many
 * items follow it.
 */
#include "tools/formats/CollisionFile.h"

#include <algorithm>

namespace formats
{
std::vector<std::uint8_t> WriteCollision(const CollisionFile& collision)
{
    ByteWriter out;
    WriteVec3(out, collision.firstColour);
    WriteVec3(out, collision.secondColour);
    out.F32(collision.scale);
    out.I32(CountOf(collision.blocks.size(), collision.blockCountOverride));
    out.I32(CountOf(collision.records.lights.size(), collision.lightCountOverride));
    out.I32(CountOf(collision.records.markers.size(), collision.markerCountOverride));
    out.I32(CountOf(collision.records.paths.size(), collision.pathCountOverride));
    out.I32(CountOf(collision.surfaceNames.size(), collision.surfaceCountOverride));
    for (const std::string& name : collision.surfaceNames)
        out.CString(name);
    for (const CollisionFile::Block& block : collision.blocks)
    {
        WriteVec3(out, block.origin);
        // Vertices refer to points by index, so they can share them: {0, 1, 0} makes three
        // vertices from two points.
        out.I32(CountOf(block.vertexPoints.size(), block.vertexCountOverride));
        for (const std::int32_t i : block.vertexPoints)
            out.I32(i);
        out.I32(CountOf(block.points.size(), block.pointCountOverride));
        for (const Vec3f& p : block.points)
            WriteVec3(out, p);
        // States the full list size even when fewer colours follow: 5 colours on 3 vertices write
        // 5 and then three triples.
        out.I32(CountOf(block.colours.size(), block.colourCountOverride));
        // The reader takes colours only for existing vertices.
        const std::size_t colours = std::min(block.colours.size(), block.vertexPoints.size());
        for (std::size_t i = 0; i < colours; ++i)
            out.I16(block.colours[i][0]).I16(block.colours[i][1]).I16(block.colours[i][2]);
        out.I32(block.ignored);
        out.I32(CountOf(block.groups.size(), block.groupCountOverride));
        for (const CollisionFile::Group& group : block.groups)
        {
            // The surface is 16 bits wide, the count and the indices 32, so a group with two
            // triangles takes 2 + 4 + 24 bytes.
            out.I16(group.surface).I32(CountOf(group.triangles.size(), group.triangleCountOverride));
            for (const Triangle& t : group.triangles)
                out.I32(t[0]).I32(t[1]).I32(t[2]);
        }
    }
    WritePlacedRecords(out, collision.records);
    return out.Take();
}
} // namespace formats
