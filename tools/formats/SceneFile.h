#pragma once

#include "tools/formats/MeshRecords.h"

namespace formats
{
// A scene (".scn"): header, texture names, materials, meshes, then lights, markers and
// paths. The triangle total of a mesh is computed from its groups.
struct SceneFile
{
    struct Group
    {
        std::int16_t material = 0;
        std::int16_t secondMaterial = 0; // written only for two-channel meshes
        std::vector<Triangle> triangles; // corner indices
        std::optional<std::int32_t> triangleCountOverride;
    };
    struct TexCoords
    {
        std::vector<std::int32_t> channel0; // one per corner
        std::vector<std::int32_t> channel1; // one per corner, two-channel meshes only
        std::vector<Vec2f> coords;
    };
    struct Normals
    {
        std::vector<std::int32_t> indices;
        std::vector<AngleNormal> normals;
    };
    struct Mesh
    {
        Vec3f origin;
        bool twoChannel = false;
        std::vector<std::int32_t> cornerPoints;
        std::vector<Vec3f> points;
        std::optional<TexCoords> texCoords;
        std::optional<Normals> normals;
        std::vector<Colour16> colours; // the first corners' colours
        std::vector<Group> groups;
        std::optional<std::int32_t> cornerCountOverride, pointCountOverride, colourCountOverride,
            triangleTotalOverride, groupCountOverride;
    };

    Vec3f firstColour{0.5f, 0.5f, 0.5f};
    Vec3f secondColour{0.5f, 0.5f, 0.5f};
    float scale = 1;
    std::vector<TextureName> textures;
    std::vector<MaterialRecord> materials;
    std::vector<Mesh> meshes;
    PlacedRecords records;

    std::optional<std::int32_t> meshCountOverride, lightCountOverride, markerCountOverride, pathCountOverride,
        materialCountOverride, textureCountOverride;
};

std::vector<std::uint8_t> WriteScene(const SceneFile& scene);
} // namespace formats
