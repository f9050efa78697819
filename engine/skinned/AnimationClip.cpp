/*
 * Reads a clip file into per-frame bone matrices and per-tag key tracks, and evaluates the tag
 * tracks between two keys. Load parses into local variables and fills the clip only once the whole
 * file has been read. Bone frames are handed out as stored, one matrix per track position, so
 * MatchTrackOrder can line those positions up with another clip's. Evaluating a tag writes the
 * answer into the track before copying it out, so even a lookup changes the clip.
 */
#include "engine/skinned/AnimationClip.h"

#include "app/BinaryReader.h"
#include "engine/skinned/SkinnedMesh.h"

#include <algorithm>

namespace
{
// Three floats of position (12 bytes) plus nine 16-bit rotation values (18 bytes), exactly what
// ReadKey consumes.
constexpr std::size_t kKeyRecordSize = 30;
constexpr float kRotationScale = 3.0518509e-05f; // 1 / 32767
constexpr float kMinimumSpeedFactor = 0.1f;
constexpr float kMaximumSpeedFactor = 1.0f;

struct Key
{
    Vec3 position;
    float rotation[9];
};

Key ReadKey(ByteReader& in, float scale)
{
    Key key;
    const float x = in.ReadFloat();
    const float y = in.ReadFloat();
    const float z = in.ReadFloat();
    // Only the position takes the mesh scale; the rotation values are brought to the range of
    // about -1 to 1 by their own factor.
    key.position = {x * scale, y * scale, z * scale};
    for (float& r : key.rotation)
        r = static_cast<float>(in.ReadShort()) * kRotationScale;
    return key;
}

// Tag records keep row 1 negated, then row 3, then row 2.
Quat TagRotation(const Key& key)
{
    // Negating one row and swapping two others each flip the determinant's sign. The flips cancel,
    // so a proper rotation in the record is still one here, as the conversion to a quaternion
    // needs.
    Matrix m = MatrixIdentity();
    for (int c = 0; c < 3; ++c)
    {
        m.m[0][c] = -key.rotation[c];
        m.m[2][c] = key.rotation[3 + c];
        m.m[1][c] = key.rotation[6 + c];
    }
    return QuatRotationMatrix(m);
}

Matrix BoneMatrix(const Key& key)
{
    Matrix m = MatrixIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = key.rotation[r * 3 + c];
    // The translation sits in the fourth row, the layout in which a vector is multiplied from the
    // left and a local matrix comes before its parent's.
    m.m[3][0] = key.position.x;
    m.m[3][1] = key.position.y;
    m.m[3][2] = key.position.z;
    return m;
}
} // namespace

bool AnimationTrack::Interpolate(std::uint32_t key0, std::uint32_t key1, float t, bool withRotation)
{
    const auto count = static_cast<std::uint32_t>(positionKeys.size());
    if (count == 0)
        return false;
    // Past the end the last key is held rather than wrapping to the first: with 10 keys, key 10
    // becomes 9. The empty case has to leave earlier, since count - 1 would wrap round. t itself
    // is not clamped.
    key0 = std::min(key0, count - 1);
    key1 = std::min(key1, count - 1);
    position = positionKeys[key0] + (positionKeys[key1] - positionKeys[key0]) * t;
    if (withRotation && key0 < rotationKeys.size() && key1 < rotationKeys.size())
        rotation = QuatSlerp(rotationKeys[key0], rotationKeys[key1], t);
    return true;
}

Vec3& AnimationTrack::EvaluatePosition(Vec3& out, std::uint32_t key0, std::uint32_t key1, float t)
{
    Interpolate(key0, key1, t, false);
    out = position;
    return out;
}

Quat& AnimationTrack::EvaluateRotation(Quat& out, std::uint32_t key0, std::uint32_t key1, float t)
{
    Interpolate(key0, key1, t, true);
    out = rotation;
    return out;
}

Matrix& AnimationTrack::EvaluateMatrix(Matrix& out, std::uint32_t key0, std::uint32_t key1, float t)
{
    if (Interpolate(key0, key1, t, true))
    {
        transform = MatrixRotationQuaternion(rotation);
        transform.m[3][0] = position.x;
        transform.m[3][1] = position.y;
        transform.m[3][2] = position.z;
        transform.m[3][3] = 1.0f;
    }
    out = transform;
    return out;
}

AnimationClip::AnimationClip(std::string clipName, const std::string& path, const SkinnedMesh* mesh,
                             float framesPerSecondIn)
    : name(std::move(clipName)), framesPerSecond(framesPerSecondIn), baseFramesPerSecond(framesPerSecondIn)
{
    Load(path, mesh);
}

void AnimationClip::Clear()
{
    tagTracks.clear();
    boneFrames.clear();
    boneTrackNames.clear();
    frameValues.clear();
    speedFactor = 1.0f;
    headerValue = 0;
    frameCount = 0;
    boneTrackCount = 0;
    // Returns to the rate given at construction, so a Load that fails does not keep the slowdown
    // of an earlier file.
    framesPerSecond = baseFramesPerSecond;
}

bool AnimationClip::Load(const std::string& path, const SkinnedMesh* mesh)
{
    Clear();
    std::vector<std::uint8_t> bytes;
    if (!mesh || !ReadWholeFile(path, bytes))
        return false;
    const float scale = mesh->scale;
    ByteReader in(bytes);
    // Neither value is kept, but both must be read to bring the reader to the fields that follow.
    in.ReadCString();
    in.ReadFloat();
    const std::int32_t header = in.ReadInt();
    const std::int32_t slowdown = in.ReadInt();
    const std::int32_t tagCount = in.ReadCount(1);
    const std::int32_t frames = in.ReadInt();
    if (!in.CheckCount(frames, 4))
        return false;
    std::vector<std::string> tagNames;
    for (std::int32_t t = 0; t < tagCount && in.Ok(); ++t)
        tagNames.push_back(in.ReadCString());
    // The product is formed in 64 bits so that two large counts cannot overflow before the check,
    // which has to pass before memory is reserved for the keys.
    if (!in.CheckCount(static_cast<std::int64_t>(frames) * tagCount, kKeyRecordSize))
        return false;
    std::vector<Key> tagKeys;
    tagKeys.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(tagCount));
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(frames) * tagCount; ++k)
        tagKeys.push_back(ReadKey(in, scale));
    if (!in.CheckCount(frames, 4))
        return false;
    std::vector<std::int32_t> values;
    for (std::int32_t f = 0; f < frames; ++f)
        values.push_back(in.ReadInt());
    const std::int32_t boneCount = in.ReadCount(1);
    std::vector<std::string> boneNames;
    for (std::int32_t b = 0; b < boneCount && in.Ok(); ++b)
        boneNames.push_back(in.ReadCString());
    if (!in.CheckCount(static_cast<std::int64_t>(frames) * boneCount, kKeyRecordSize))
        return false;
    std::vector<std::vector<Matrix>> bones(static_cast<std::size_t>(frames));
    for (std::vector<Matrix>& frame : bones)
        for (std::int32_t b = 0; b < boneCount; ++b)
            frame.push_back(BoneMatrix(ReadKey(in, scale)));
    if (!in.Ok())
        return false;

    // Up to here the members hold what Clear left; from here on nothing can reject the file, so a
    // clip is never half filled from a damaged one.
    headerValue = header;
    // The slowdown is a percentage taken off the speed: 30 gives 0.7, so a base of 20 frames per
    // second becomes 14. 95 would give 0.05 and is raised to 0.1; a negative value is held at 1.
    speedFactor =
        std::clamp((100.0f - static_cast<float>(slowdown)) * 0.01f, kMinimumSpeedFactor, kMaximumSpeedFactor);
    framesPerSecond = baseFramesPerSecond * speedFactor;
    frameCount = static_cast<std::uint32_t>(frames);
    frameValues = std::move(values);
    boneTrackNames = std::move(boneNames);
    boneFrames = std::move(bones);
    boneTrackCount = static_cast<std::uint32_t>(boneCount);

    // Each file track goes to the slot of the mesh's tag of its name, else to the slot of its
    // own file position. A track whose slot is already taken is skipped rather than written
    // over the first.
    const std::size_t slots = std::max<std::size_t>(static_cast<std::size_t>(tagCount), mesh->GetTagCount());
    // The larger of the two counts leaves room both for a slot found by name and for a track that
    // falls back to its file position.
    tagTracks.resize(slots);
    std::vector<int> slotOfTrack(static_cast<std::size_t>(tagCount), -1);
    for (std::int32_t t = 0; t < tagCount; ++t)
    {
        // Slots are handed out in file order, so a track on its fallback position can take a slot
        // before a later track that matches it by name.
        int slot = mesh->FindTag(tagNames[t]);
        if (slot == -1)
            slot = t;
        if (tagTracks[slot])
            continue;
        tagTracks[slot] = std::make_unique<AnimationTrack>(tagNames[t]);
        slotOfTrack[t] = slot;
    }
    for (std::unique_ptr<AnimationTrack>& track : tagTracks)
        if (!track)
        {
            // One key is enough, because every key number clamps to it. Filling the gaps also
            // leaves no null entry, which the EvaluateTag methods rely on: they check the index
            // but not the pointer.
            track = std::make_unique<AnimationTrack>("EMPTY");
            track->AddPositionKey(Vec3{});
            track->AddRotationKey(Quat{});
        }
    for (std::int32_t t = 0; t < tagCount; ++t)
    {
        if (slotOfTrack[t] == -1)
            continue;
        AnimationTrack& track = *tagTracks[slotOfTrack[t]];
        for (std::int32_t f = 0; f < frames; ++f)
        {
            // Keys are stored frame by frame with all tags together: with 3 tags, tag 1 of frame 2
            // is at 2 * 3 + 1 = 7.
            const Key& key = tagKeys[static_cast<std::size_t>(f) * tagCount + t];
            track.AddPositionKey(key.position);
            track.AddRotationKey(TagRotation(key));
        }
    }
    return true;
}

int AnimationClip::FindTrackByName(const std::string& trackName) const
{
    // The positions MatchTrackOrder leaves unfilled carry an empty name; no bone may bind to them.
    if (trackName.empty())
        return -1;
    for (std::size_t i = 0; i < boneTrackNames.size(); ++i)
        if (boneTrackNames[i] == trackName)
            return static_cast<int>(i);
    return -1;
}

void AnimationClip::MatchTrackOrder(const AnimationClip& reference)
{
    // Built aside, since moving in place would overwrite tracks not yet read. With tracks a, b, c
    // and a reference of c, a, d, the names become c, a and empty: b is dropped and position 2
    // stays the identity. A hierarchy keeps one slot per bone for whichever clip it poses, so
    // slots bound to the old order no longer fit this clip.
    std::vector<std::vector<Matrix>> frames(boneFrames.size(),
                                            std::vector<Matrix>(boneTrackCount, MatrixIdentity()));
    std::vector<std::string> names(boneTrackCount);
    for (std::size_t t = 0; t < boneTrackNames.size(); ++t)
    {
        const int k = reference.FindTrackByName(boneTrackNames[t]);
        if (k == -1 || static_cast<std::uint32_t>(k) >= boneTrackCount)
            continue;
        for (std::size_t f = 0; f < boneFrames.size(); ++f)
            frames[f][k] = boneFrames[f][t];
        names[k] = boneTrackNames[t];
    }
    boneFrames = std::move(frames);
    boneTrackNames = std::move(names);
}

Matrix& AnimationClip::EvaluateTagMatrix(Matrix& out, std::size_t tag, std::uint32_t key0, std::uint32_t key1,
                                         float t)
{
    if (tag >= tagTracks.size())
        return out = MatrixIdentity();
    return tagTracks[tag]->EvaluateMatrix(out, key0, key1, t);
}

Quat& AnimationClip::EvaluateTagRotation(Quat& out, std::size_t tag, std::uint32_t key0, std::uint32_t key1,
                                         float t)
{
    if (tag >= tagTracks.size())
        return out = Quat{};
    return tagTracks[tag]->EvaluateRotation(out, key0, key1, t);
}

Vec3& AnimationClip::EvaluateTagPosition(Vec3& out, std::size_t tag, std::uint32_t key0, std::uint32_t key1,
                                         float t)
{
    if (tag >= tagTracks.size())
        return out = Vec3{};
    return tagTracks[tag]->EvaluatePosition(out, key0, key1, t);
}

float AnimationClip::Length() const
{
    // The rate test prevents a division by zero and a negative length; 28 frames at 14 per second
    // last 2 seconds.
    if (frameCount == 0 || framesPerSecond <= 0.0f)
        return 0.0f;
    return static_cast<float>(frameCount) / framesPerSecond;
}
