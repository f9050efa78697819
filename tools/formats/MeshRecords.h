#pragma once

#include "app/ByteWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats
{
// Records that several binary formats share byte for byte. The material record is the
// same in static meshes, skinned meshes, animated meshes and scenes (its fourth field is
// the collide flag in static meshes and scenes and is ignored by the other two). The light,
// marker and path records are the same in static meshes, scenes and collision files.

struct Vec3f
{
    float x = 0, y = 0, z = 0;
};
struct Vec2f
{
    float u = 0, v = 0;
};
// Corner (or vertex) indices of one triangle, as stored.
using Triangle = std::array<std::int32_t, 3>;
// Red, green, blue as int16, 0..255 in well-formed files.
using Colour16 = std::array<std::int16_t, 3>;
// A unit normal as the two angle bytes the loaders decode.
struct AngleNormal
{
    std::uint8_t a = 0, b = 0;
};
// The nearest angle bytes for a unit vector: y = cos A, x = sin A cos B, z = sin A sin B.
AngleNormal EncodeAngleNormal(const Vec3f& normal);
// A float 3x3 matrix (rows) as the int16 values the files store, times 32767.
std::int16_t UnitShort(float value);

// A texture name and the table position it is stored at.
struct TextureName
{
    std::string name;
    std::int32_t slot = 0;
};

struct MaterialRecord
{
    struct Scroll
    {
        float uSpeed = 0, vSpeed = 0;
    };
    struct Flipbook
    {
        std::int16_t columns = 1, rows = 1;
        float frameTime = 0;
    };
    // Index of the texture names, -1 for none.
    enum TextureSlot
    {
        Colour,
        Opacity,
        ReflectionMask,
        AdditiveLayer,
        NormalMap,
        EnvironmentMap,
        MultiplyLayer,
        TextureSlotCount
    };

    std::string name;
    std::int32_t slot = 0;
    std::int32_t doubleSided = 0;
    std::int32_t collide = 1;
    std::int32_t visible = 1;
    std::int32_t materialValue = 100;
    // Non-zero writes the three key shorts; positive makes the slot colour-keyed.
    std::int32_t colourKeyFlag = 0;
    std::array<std::int16_t, 3> keyColour{};
    std::optional<Scroll> stage0Scroll, stage1Scroll;
    std::optional<Flipbook> stage0Flipbook, stage1Flipbook;
    std::int32_t flagL = 0; // no depth write
    std::int32_t flagM = 0; // early blend
    // Diffuse, ambient, specular, emissive; 0..255 each.
    std::array<std::int16_t, 12> colours{255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0};
    float power = 0;
    float specularLevel = 0;
    std::array<std::int32_t, TextureSlotCount> textures{-1, -1, -1, -1, -1, -1, -1};
};

struct LightRecord
{
    std::string name;
    std::int16_t kind = 0;
    Vec3f position;
    std::array<float, 6> ignored{};
    Vec3f direction{0, -1, 0};
    Vec3f colour{1, 1, 1};
    float range = 10;
    std::optional<std::string> data;
};

struct MarkerRecord
{
    std::string name;
    Vec3f position;
    // Rows 1-3 of the rotation.
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::optional<std::string> data;
};

struct PathRecord
{
    struct SubPath
    {
        bool closed = false;
        std::vector<Vec3f> points;
        std::optional<std::int16_t> pointCountOverride;
    };
    std::string name;
    Vec3f origin;
    std::vector<SubPath> subPaths;
    std::optional<std::int16_t> subPathCountOverride;
    std::optional<std::string> data;
};

void WriteVec3(ByteWriter& out, const Vec3f& v);
void WriteTextureNames(ByteWriter& out, const std::vector<TextureName>& names);
void WriteMaterialRecord(ByteWriter& out, const MaterialRecord& material);
void WriteLightRecord(ByteWriter& out, const LightRecord& light);
void WriteMarkerRecord(ByteWriter& out, const MarkerRecord& marker);
void WritePathRecord(ByteWriter& out, const PathRecord& path);

// The records in their file order: lights, markers, paths.
struct PlacedRecords
{
    std::vector<LightRecord> lights;
    std::vector<MarkerRecord> markers;
    std::vector<PathRecord> paths;
};
void WritePlacedRecords(ByteWriter& out, const PlacedRecords& records);

// The count a header carries: the override when given, else the real size.
inline std::int32_t CountOf(std::size_t size, std::optional<std::int32_t> override)
{
    return override ? *override : static_cast<std::int32_t>(size);
}
} // namespace formats
