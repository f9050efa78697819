/*
 * Encodes the records that mesh, scene and collision files share and appends them to the caller's
 * ByteWriter. Fields go out in the exact order of the calls, so moving or widening one shifts all
 * that follows it. Optional parts are led by a flag that says whether their fields follow, and the
 * lists inside a path by a count. The loops over texture names and placed records write no count,
 * which leaves that to the caller.
 */
#include "tools/formats/MeshRecords.h"

#include <algorithm>
#include <cmath>

namespace formats
{
AngleNormal EncodeAngleNormal(const Vec3f& n)
{
    // The decoder's step is 6.28318 / 255; the same step here keeps a round trip exact.
    const double k = 0.02463992156862745;
    // Rounding can push y of a unit vector just past 1, where acos would give NaN.
    const double a = std::acos(std::clamp(static_cast<double>(n.y), -1.0, 1.0));
    // atan2 gives -pi to pi; a negative angle is moved up a full turn to fit the byte. For (0, 0,
    // -1), A is 1.5708, or 63.75 steps, and B is 4.7124, or 191.25 steps, so the bytes are 64 and
    // 191.
    double b = std::atan2(static_cast<double>(n.z), static_cast<double>(n.x));
    if (b < 0)
        b += 6.28318;
    const auto toByte = [k](double angle)
    { return static_cast<std::uint8_t>(std::clamp(std::lround(angle / k), 0L, 255L)); };
    return {toByte(a), toByte(b)};
}

std::int16_t UnitShort(float value)
{
    // The limits are symmetric, so -32768 never comes out: 0.5 gives 16384, 1 gives 32767 and 1.2
    // is held at 32767.
    return static_cast<std::int16_t>(std::clamp(std::lround(value * 32767.0f), -32767L, 32767L));
}

void WriteVec3(ByteWriter& out, const Vec3f& v)
{
    out.F32(v.x).F32(v.y).F32(v.z);
}

void WriteTextureNames(ByteWriter& out, const std::vector<TextureName>& names)
{
    // The slot comes from the record and not from its place in the list, so names may be listed in
    // another order than their slots.
    for (const TextureName& texture : names)
        out.CString(texture.name).I32(texture.slot);
}

namespace
{
void WriteScroll(ByteWriter& out, const std::optional<MaterialRecord::Scroll>& scroll)
{
    out.I32(scroll ? 1 : 0);
    if (scroll)
        out.F32(scroll->uSpeed).F32(scroll->vSpeed);
}

void WriteFlipbook(ByteWriter& out, const std::optional<MaterialRecord::Flipbook>& flipbook)
{
    out.I32(flipbook ? 1 : 0);
    if (flipbook)
        out.I16(flipbook->columns).I16(flipbook->rows).F32(flipbook->frameTime);
}

void WriteData(ByteWriter& out, const std::optional<std::string>& data)
{
    // This flag is 16 bits wide, while those of the scroll and flipbook parts are 32.
    out.I16(data ? 1 : 0);
    if (data)
        out.CString(*data);
}
} // namespace

void WriteMaterialRecord(ByteWriter& out, const MaterialRecord& m)
{
    out.CString(m.name).I32(m.slot).I32(m.doubleSided).I32(m.collide).I32(m.visible).I32(m.materialValue);
    out.I32(m.colourKeyFlag);
    // A negative flag brings the three shorts too; with 0 they are absent from the record, not
    // written as zeros.
    if (m.colourKeyFlag != 0)
        out.I16(m.keyColour[0]).I16(m.keyColour[1]).I16(m.keyColour[2]);
    WriteScroll(out, m.stage0Scroll);
    WriteFlipbook(out, m.stage0Flipbook);
    WriteScroll(out, m.stage1Scroll);
    WriteFlipbook(out, m.stage1Flipbook);
    out.I32(m.flagL).I32(m.flagM);
    for (const std::int16_t c : m.colours)
        out.I16(c);
    out.F32(m.power).F32(m.specularLevel);
    for (const std::int32_t t : m.textures)
        out.I32(t);
}

void WriteLightRecord(ByteWriter& out, const LightRecord& light)
{
    out.CString(light.name).I16(light.kind);
    WriteVec3(out, light.position);
    // These floats hold their place: without them the direction, colour and range would be read
    // from the wrong offsets.
    for (const float f : light.ignored)
        out.F32(f);
    WriteVec3(out, light.direction);
    WriteVec3(out, light.colour);
    out.F32(light.range);
    WriteData(out, light.data);
}

void WriteMarkerRecord(ByteWriter& out, const MarkerRecord& marker)
{
    out.CString(marker.name);
    WriteVec3(out, marker.position);
    for (const float f : marker.rotation)
        out.F32(f);
    WriteData(out, marker.data);
}

void WritePathRecord(ByteWriter& out, const PathRecord& path)
{
    out.CString(path.name);
    WriteVec3(out, path.origin);
    // The count is 16 bits wide, unlike the 32-bit ones from CountOf, so it can state at most
    // 32767 sub-paths.
    out.I16(path.subPathCountOverride ? *path.subPathCountOverride
                                      : static_cast<std::int16_t>(path.subPaths.size()));
    for (const PathRecord::SubPath& sub : path.subPaths)
    {
        out.I16(sub.pointCountOverride ? *sub.pointCountOverride
                                       : static_cast<std::int16_t>(sub.points.size()));
        // One byte, between the point count and the points.
        out.I8(sub.closed ? 1 : 0);
        for (const Vec3f& p : sub.points)
            WriteVec3(out, p);
    }
    WriteData(out, path.data);
}

void WritePlacedRecords(ByteWriter& out, const PlacedRecords& records)
{
    // Nothing marks where one kind ends and the next begins, so a reader has to split the three
    // runs by counts stored elsewhere, as the collision header does.
    for (const LightRecord& light : records.lights)
        WriteLightRecord(out, light);
    for (const MarkerRecord& marker : records.markers)
        WriteMarkerRecord(out, marker);
    for (const PathRecord& path : records.paths)
        WritePathRecord(out, path);
}
} // namespace formats
