#pragma once

#include "tools/formats/MeshRecords.h"

namespace formats
{
// A skinned mesh (".sms"), version 2 ("V2.0", tags with data) or version 1 (any other tag,
// tags without data). Segment offsets and sizes are computed: each segment is its 100-byte
// header, then triangles, texture coordinates and the skin block, so the bones follow the
// last skin block directly.
struct SkinnedMeshFile
{
    struct Tag
    {
        std::string name;
        std::optional<std::string> data; // version 2 only
    };
    struct Triangle4
    {
        std::int32_t a = 0, b = 0, c = 0, slot = 0;
    };
    struct Influence
    {
        std::int32_t bone = 0;
        Vec3f position;
        AngleNormal normal;
        float weight = 1;
    };
    struct Segment
    {
        std::string name; // cut to 71 bytes in the 72-byte field
        std::vector<Triangle4> triangles;
        std::vector<Vec2f> texCoords;                 // one per vertex
        std::vector<std::vector<Influence>> vertices; // skin records, one per vertex
        std::optional<std::int32_t> vertexCountOverride, triangleCountOverride, sizeOverride;
    };
    struct Bone
    {
        std::string name;
        std::int32_t parent = -1;
        Vec3f translation;
        std::array<std::int16_t, 9> rotation{32767, 0, 0, 0, 32767, 0, 0, 0, 32767};
    };

    std::string versionTag = "V2.0";
    float scale = 1;
    std::vector<TextureName> textures;
    std::vector<MaterialRecord> materials;
    std::vector<Tag> tags;
    std::vector<Segment> segments;
    std::vector<Bone> bones;

    std::optional<std::int32_t> segmentCountOverride, vertexCountOverride, tagCountOverride,
        materialCountOverride, textureCountOverride, boneCountOverride;
};

std::vector<std::uint8_t> WriteSkinnedMesh(const SkinnedMeshFile& mesh);
} // namespace formats
