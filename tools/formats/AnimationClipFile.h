#pragma once

#include "tools/formats/MeshRecords.h"

namespace formats
{
// A skinned model's keyframe clip. Counts come from the lists; the overrides write other
// numbers for files that lie about their contents.
struct AnimationClipFile
{
    // One 30-byte record: a position and nine int16 rotation values in the order stored.
    struct Key
    {
        Vec3f position;
        std::array<std::int16_t, 9> rotation{};
    };
    struct Frame
    {
        std::int32_t value = 0;
        std::vector<Key> tagKeys;  // one per tag track
        std::vector<Key> boneKeys; // one per bone track
    };

    std::string versionTag = "V1.0";
    float unused = 0;
    std::int32_t headerValue = 0;
    std::int32_t slowdown = 0;
    std::vector<std::string> tagNames;
    std::vector<std::string> boneNames;
    std::vector<Frame> frames;

    std::optional<std::int32_t> tagCountOverride, frameCountOverride, boneCountOverride;

    // Keys from a 3x3 rotation given by rows: a bone key stores the rows in order, a tag
    // key stores row 1 negated, then row 3, then row 2.
    static Key BoneKey(const Vec3f& translation, const std::array<float, 9>& rows);
    static Key TagKey(const Vec3f& position, const std::array<float, 9>& rows);
};

std::vector<std::uint8_t> WriteAnimationClip(const AnimationClipFile& clip);
} // namespace formats
