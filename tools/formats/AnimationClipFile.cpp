/*
 * Builds animation keys from rotation matrices and writes a clip as bytes: header, tag names and
 * keys, one value per frame, then bone names and keys. Keys go out frame by frame with no count
 * per frame, so every frame needs as many tag and bone keys as there are names, in the same order.
 */
#include "tools/formats/AnimationClipFile.h"

namespace formats
{
// Keeps the matrix in row order, unlike TagKey.
AnimationClipFile::Key AnimationClipFile::BoneKey(const Vec3f& translation, const std::array<float, 9>& rows)
{
    Key key{translation, {}};
    for (int i = 0; i < 9; ++i)
        key.rotation[i] = UnitShort(rows[i]);
    return key;
}

// Stores row 0 negated, then row 2, then row 1. The identity becomes (-1, 0, 0), (0, 0, 1), (0, 1,
// 0) before conversion to shorts.
AnimationClipFile::Key AnimationClipFile::TagKey(const Vec3f& position, const std::array<float, 9>& rows)
{
    Key key{position, {}};
    for (int c = 0; c < 3; ++c)
    {
        key.rotation[c] = UnitShort(-rows[c]);
        key.rotation[3 + c] = UnitShort(rows[6 + c]);
        key.rotation[6 + c] = UnitShort(rows[3 + c]);
    }
    return key;
}

namespace
{
void WriteKey(ByteWriter& out, const AnimationClipFile::Key& key)
{
    WriteVec3(out, key.position);
    for (const std::int16_t r : key.rotation)
        out.I16(r);
}
} // namespace

std::vector<std::uint8_t> WriteAnimationClip(const AnimationClipFile& clip)
{
    ByteWriter out;
    out.CString(clip.versionTag).F32(clip.unused).I32(clip.headerValue).I32(clip.slowdown);
    out.I32(CountOf(clip.tagNames.size(), clip.tagCountOverride));
    out.I32(CountOf(clip.frames.size(), clip.frameCountOverride));
    for (const std::string& name : clip.tagNames)
        out.CString(name);
    for (const AnimationClipFile::Frame& frame : clip.frames)
        for (const AnimationClipFile::Key& key : frame.tagKeys)
            WriteKey(out, key);
    // The frame values form a block of their own between tag keys and bone data, hence the
    // separate loops.
    for (const AnimationClipFile::Frame& frame : clip.frames)
        out.I32(frame.value);
    out.I32(CountOf(clip.boneNames.size(), clip.boneCountOverride));
    for (const std::string& name : clip.boneNames)
        out.CString(name);
    for (const AnimationClipFile::Frame& frame : clip.frames)
        for (const AnimationClipFile::Key& key : frame.boneKeys)
            WriteKey(out, key);
    return out.Take();
}
} // namespace formats
