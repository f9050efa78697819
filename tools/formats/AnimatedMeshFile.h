#pragma once

#include "tools/formats/MeshRecords.h"

namespace formats
{
// An animated (vertex-morph) mesh (".ams") in any of its four forms: untagged, "V2.0",
// "V3.0" (with the source frame table) and "V4.0" (tag names with data texts, and the
// table). Each surface is its 104-byte header, then triangles, texture coordinates and
// frame vertices; offsets and sizes are computed.
struct AnimatedMeshFile
{
    enum class Version
    {
        Untagged,
        V2,
        V3,
        V4
    };
    struct Tag
    {
        std::string name;                // 63 bytes at most in the fixed-width forms
        std::optional<std::string> data; // "V4.0" only
    };
    // Origin and the rows of a 3x3 rotation.
    struct TagFrame
    {
        Vec3f origin;
        std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    };
    struct Triangle4
    {
        std::int32_t a = 0, b = 0, c = 0, material = 0;
    };
    struct FrameVertex
    {
        std::int16_t x = 0, y = 0, z = 0;
        AngleNormal normal;
    };
    struct Surface
    {
        std::string name;
        std::int32_t flags = 0;
        std::vector<Triangle4> triangles;
        std::vector<Vec2f> texCoords;      // one per vertex: gives the vertex count
        std::vector<FrameVertex> vertices; // frame-major, frame count x vertex count
        std::optional<std::int32_t> frameCountOverride, vertexCountOverride, triangleCountOverride,
            sizeOverride;
    };

    Version version = Version::V4;
    // Tagged forms only; untagged files use 1.0 and a divisor of 64.
    float scale = 1;
    std::int32_t stepDivisor = 64;
    std::int32_t frameCount = 1;
    std::int32_t reduction = 0;
    std::int32_t reserved = 0;
    std::vector<TextureName> textures;
    std::vector<MaterialRecord> materials;
    std::vector<Tag> tags;
    std::vector<TagFrame> tagFrames;        // frame-major, frame count x tag count
    std::vector<std::int32_t> sourceFrames; // "V3.0" and "V4.0" only
    std::vector<Surface> surfaces;

    std::optional<std::int32_t> tagCountOverride, surfaceCountOverride, vertexCountOverride,
        materialCountOverride, textureCountOverride;
};

std::vector<std::uint8_t> WriteAnimatedMesh(const AnimatedMeshFile& mesh);
} // namespace formats
