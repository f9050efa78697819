/*
 * Writes a skinned mesh as a header with counts, shared textures and materials, tags, segments and
 * finally bones. Most of it is appended in order, but a segment header holds offsets that are
 * known only once its data is out. Those are written as zeros first and patched afterwards, so the
 * steps inside a segment can't be reordered freely.
 */
#include "tools/formats/SkinnedMeshFile.h"

namespace formats
{
namespace
{
constexpr std::int32_t SegmentHeaderSize = 100;
constexpr std::size_t SegmentNameWidth = 72;

// Offsets and size are measured from the segment's own start, not from the start of the file, so a
// segment's bytes do not depend on what precedes it.
void WriteSegment(ByteWriter& out, const SkinnedMeshFile::Segment& segment)
{
    const std::size_t start = out.Size();
    const auto vertexCount = static_cast<std::int32_t>(segment.vertices.size());
    const auto triangleCount = static_cast<std::int32_t>(segment.triangles.size());
    // Keep the terminating zero inside the field.
    out.Padded(segment.name.substr(0, SegmentNameWidth - 1), SegmentNameWidth);
    out.I32(segment.vertexCountOverride.value_or(vertexCount));
    out.I32(segment.triangleCountOverride.value_or(triangleCount));
    // Remembers where the five 32-bit fields lie, so that they can be filled in once the blocks
    // behind them are written.
    const std::size_t offsets = out.Size();
    out.Zeros(5 * 4);
    // This comes to 100: 72 for the name, 8 for the two counts and 20 for the reserved fields. Two
    // triangles of 16 bytes then put the texture coordinates at 132, and three of those at 8 bytes
    // put the skin block at 156.
    const auto triangleOffset = static_cast<std::int32_t>(out.Size() - start);
    for (const SkinnedMeshFile::Triangle4& t : segment.triangles)
        out.I32(t.a).I32(t.b).I32(t.c).I32(t.slot);
    const auto texCoordOffset = static_cast<std::int32_t>(out.Size() - start);
    for (const Vec2f& t : segment.texCoords)
        out.F32(t.u).F32(t.v);
    const auto skinOffset = static_cast<std::int32_t>(out.Size() - start);
    for (const std::vector<SkinnedMeshFile::Influence>& vertex : segment.vertices)
    {
        // Vertices vary in length, so each one starts with its number of influences; a vertex
        // without any is just a 0.
        out.I32(static_cast<std::int32_t>(vertex.size()));
        for (const SkinnedMeshFile::Influence& influence : vertex)
        {
            out.I32(influence.bone);
            WriteVec3(out, influence.position);
            out.U8(influence.normal.a).U8(influence.normal.b).F32(influence.weight);
        }
    }
    const auto size = static_cast<std::int32_t>(out.Size() - start);
    // The second field, at offsets + 4, is left at zero. The size goes last and covers the header
    // as well as the data.
    out.PatchI32(offsets, triangleOffset);
    out.PatchI32(offsets + 8, texCoordOffset);
    out.PatchI32(offsets + 12, skinOffset);
    out.PatchI32(offsets + 16, segment.sizeOverride.value_or(size));
}
} // namespace

std::vector<std::uint8_t> WriteSkinnedMesh(const SkinnedMeshFile& mesh)
{
    static_assert(SegmentHeaderSize == 72 + 7 * 4);
    // Summed from the real vertex lists, so a segment's vertexCountOverride does not change the
    // total in the header.
    std::size_t vertexTotal = 0;
    for (const SkinnedMeshFile::Segment& segment : mesh.segments)
        vertexTotal += segment.vertices.size();

    ByteWriter out;
    out.CString(mesh.versionTag).F32(mesh.scale);
    out.I32(CountOf(mesh.segments.size(), mesh.segmentCountOverride));
    out.I32(CountOf(vertexTotal, mesh.vertexCountOverride));
    out.I32(CountOf(mesh.tags.size(), mesh.tagCountOverride));
    out.I32(CountOf(mesh.materials.size(), mesh.materialCountOverride));
    out.I32(CountOf(mesh.textures.size(), mesh.textureCountOverride));
    WriteTextureNames(out, mesh.textures);
    for (const MaterialRecord& material : mesh.materials)
        WriteMaterialRecord(out, material);
    // The comparison is exact: any other tag, even one differing in case, drops the data flag and
    // the data of the tags.
    const bool version2 = mesh.versionTag == "V2.0";
    for (const SkinnedMeshFile::Tag& tag : mesh.tags)
    {
        out.CString(tag.name);
        if (version2)
        {
            out.I16(tag.data ? 1 : 0);
            if (tag.data)
                out.CString(*tag.data);
        }
    }
    for (const SkinnedMeshFile::Segment& segment : mesh.segments)
        WriteSegment(out, segment);
    out.I32(CountOf(mesh.bones.size(), mesh.boneCountOverride));
    for (const SkinnedMeshFile::Bone& bone : mesh.bones)
    {
        out.CString(bone.name).I32(bone.parent);
        WriteVec3(out, bone.translation);
        for (const std::int16_t r : bone.rotation)
            out.I16(r);
    }
    return out.Take();
}
} // namespace formats
