#pragma once

#include "tools/formats/MeshRecords.h"

namespace formats
{
// A collision file (".col"): header with the surface names, mesh blocks, then lights,
// markers and paths in the scene's record layout.
struct CollisionFile
{
    struct Group
    {
        std::int16_t surface = 0;
        std::vector<Triangle> triangles; // vertex indices within the block
        std::optional<std::int32_t> triangleCountOverride;
    };
    struct Block
    {
        Vec3f origin;
        std::vector<std::int32_t> vertexPoints; // one point index per vertex
        std::vector<Vec3f> points;
        std::vector<Colour16> colours; // the first vertices' colours
        std::int32_t ignored = 0;
        std::vector<Group> groups;
        std::optional<std::int32_t> vertexCountOverride, pointCountOverride, colourCountOverride,
            groupCountOverride;
    };

    Vec3f firstColour{0.5f, 0.5f, 0.5f};
    Vec3f secondColour{0.5f, 0.5f, 0.5f};
    float scale = 1;
    std::vector<std::string> surfaceNames;
    std::vector<Block> blocks;
    PlacedRecords records;

    std::optional<std::int32_t> blockCountOverride, lightCountOverride, markerCountOverride,
        pathCountOverride, surfaceCountOverride;
};

std::vector<std::uint8_t> WriteCollision(const CollisionFile& collision);
} // namespace formats
