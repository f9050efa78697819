/*
 * Serialises an animated mesh into a byte buffer in one forward pass: header and counts, textures,
 * materials, tags, tag frames, then the surfaces. The version decides whether the tagged header
 * fields and source frame table appear and how tags are stored. Each surface is written with blank
 * offsets that are patched once its arrays are in place. Overrides change only the numbers
 * written, never how much data follows, and array lengths are not checked against the frame count.
 */
#include "tools/formats/AnimatedMeshFile.h"

namespace formats
{
namespace
{
constexpr std::size_t SurfaceNameWidth = 64;
constexpr std::size_t TagNameWidth = 64;

// Null for the untagged form, which tells the caller to leave out the scale and divisor along with
// the tag.
const char* VersionTag(AnimatedMeshFile::Version version)
{
    switch (version)
    {
    case AnimatedMeshFile::Version::V2:
        return "V2.0";
    case AnimatedMeshFile::Version::V3:
        return "V3.0";
    case AnimatedMeshFile::Version::V4:
        return "V4.0";
    case AnimatedMeshFile::Version::Untagged:
        break;
    }
    return nullptr;
}

void WriteSurface(ByteWriter& out, const AnimatedMeshFile& mesh, const AnimatedMeshFile::Surface& surface)
{
    // The offsets stored in a surface count from its own first byte, not from the start of the
    // file.
    const std::size_t start = out.Size();
    // Cut to 63 bytes so that at least one byte of the field is left for padding.
    out.Padded(surface.name.substr(0, SurfaceNameWidth - 1), SurfaceNameWidth);
    out.I32(surface.flags);
    out.I32(surface.frameCountOverride.value_or(mesh.frameCount));
    out.I32(0);
    out.I32(CountOf(surface.texCoords.size(), surface.vertexCountOverride));
    out.I32(CountOf(surface.triangles.size(), surface.triangleCountOverride));
    // Five slots to be filled in below; the second is not patched and stays 0. The header is 64 +
    // 5 * 4 + 5 * 4 = 104 bytes, so triangles start at 104. With 2 triangles, 4 vertices and 1
    // frame, texture coordinates start at 136, vertices at 168, and the size is 200.
    const std::size_t offsets = out.Size();
    out.Zeros(5 * 4);
    const auto triangleOffset = static_cast<std::int32_t>(out.Size() - start);
    for (const AnimatedMeshFile::Triangle4& t : surface.triangles)
        out.I32(t.a).I32(t.b).I32(t.c).I32(t.material);
    const auto texCoordOffset = static_cast<std::int32_t>(out.Size() - start);
    for (const Vec2f& t : surface.texCoords)
        out.F32(t.u).F32(t.v);
    const auto vertexOffset = static_cast<std::int32_t>(out.Size() - start);
    for (const AnimatedMeshFile::FrameVertex& v : surface.vertices)
        out.I16(v.x).I16(v.y).I16(v.z).U8(v.normal.a).U8(v.normal.b);
    const auto size = static_cast<std::int32_t>(out.Size() - start);
    out.PatchI32(offsets, triangleOffset);
    out.PatchI32(offsets + 8, texCoordOffset);
    out.PatchI32(offsets + 12, vertexOffset);
    out.PatchI32(offsets + 16, surface.sizeOverride.value_or(size));
}
} // namespace

std::vector<std::uint8_t> WriteAnimatedMesh(const AnimatedMeshFile& mesh)
{
    using Version = AnimatedMeshFile::Version;
    // Counts each vertex once, not once per frame, because texture coordinates are shared by all
    // frames.
    std::size_t vertexTotal = 0;
    for (const AnimatedMeshFile::Surface& surface : mesh.surfaces)
        vertexTotal += surface.texCoords.size();

    ByteWriter out;
    if (const char* tag = VersionTag(mesh.version))
        out.CString(tag).F32(mesh.scale).I32(mesh.stepDivisor);
    out.I32(mesh.frameCount).I32(mesh.reduction);
    out.I32(CountOf(mesh.tags.size(), mesh.tagCountOverride));
    out.I32(CountOf(mesh.surfaces.size(), mesh.surfaceCountOverride));
    out.I32(CountOf(vertexTotal, mesh.vertexCountOverride));
    out.I32(mesh.reserved);
    out.I32(CountOf(mesh.materials.size(), mesh.materialCountOverride));
    out.I32(CountOf(mesh.textures.size(), mesh.textureCountOverride));
    WriteTextureNames(out, mesh.textures);
    for (const MaterialRecord& material : mesh.materials)
        WriteMaterialRecord(out, material);
    for (const AnimatedMeshFile::Tag& tag : mesh.tags)
    {
        // Only this form stores a name of any length and a flag saying whether a text follows; the
        // others drop the tag's data.
        if (mesh.version == Version::V4)
        {
            out.CString(tag.name).I16(tag.data ? 1 : 0);
            if (tag.data)
                out.CString(*tag.data);
        }
        else
            out.Padded(tag.name.substr(0, TagNameWidth - 1), TagNameWidth);
    }
    for (const AnimatedMeshFile::TagFrame& frame : mesh.tagFrames)
    {
        WriteVec3(out, frame.origin);
        for (const float r : frame.rotation)
            out.F32(r);
    }
    // The table has no count of its own, so its length must agree with the frame count in the
    // header.
    if (mesh.version == Version::V3 || mesh.version == Version::V4)
        for (const std::int32_t f : mesh.sourceFrames)
            out.I32(f);
    for (const AnimatedMeshFile::Surface& surface : mesh.surfaces)
        WriteSurface(out, mesh, surface);
    return out.Take();
}
} // namespace formats
