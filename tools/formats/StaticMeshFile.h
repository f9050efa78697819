#pragma once

#include "tools/formats/MeshRecords.h"

namespace formats
{
// A static mesh (".mdl"). Counts come from the lists; the overrides write other numbers.
struct StaticMeshFile
{
    struct FaceGroup
    {
        std::int16_t slot = 0;
        std::vector<Triangle> triangles; // corner indices within the object
        std::optional<std::int32_t> triangleCountOverride;
    };
    struct TexCoords
    {
        std::vector<std::int32_t> indices; // one per corner
        std::vector<Vec2f> coords;         // as stored; the loader negates v
    };
    struct Normals
    {
        std::vector<std::int32_t> indices; // one per corner
        std::vector<AngleNormal> normals;
    };
    struct Object
    {
        Vec3f origin;
        std::vector<std::int32_t> positionIndices; // one per corner
        std::vector<Vec3f> positions;
        std::optional<TexCoords> texCoords;
        // The flag written when there are no coordinates (anything but 1 means none).
        std::int16_t noTexCoordFlag = 0;
        std::optional<Normals> normals;
        std::vector<Colour16> colours; // the first corners' colours
        std::int32_t ignored = 0;
        std::vector<FaceGroup> groups;
        std::optional<std::int32_t> cornerCountOverride, positionCountOverride, groupCountOverride;
    };

    float scale = 1;
    std::vector<TextureName> textures;
    std::vector<MaterialRecord> materials;
    std::vector<Object> objects;
    PlacedRecords records;

    std::optional<std::int32_t> objectCountOverride, lightCountOverride, markerCountOverride,
        pathCountOverride, materialCountOverride, textureCountOverride;
};

std::vector<std::uint8_t> WriteStaticMesh(const StaticMeshFile& mesh);
} // namespace formats
